/*
 * Makes LoadingLayer the first layer, so AppDelegate needn't know that class.
 */
#include "app/FirstLayer.h"

#include "app/LoadingLayer.h"

engine::Layer* createFirstLayer() { return LoadingLayer::create(); }
