#include "app/FirstLayer.h"

#include "engine/Layer.h"

engine::Layer* createFirstLayer() { return engine::Layer::create(); }
