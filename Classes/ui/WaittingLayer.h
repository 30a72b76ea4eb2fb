#pragma once
// The full-screen spinner shown while a connect worker runs. It is asked before anything
// else about every touch and swallows them all, so nothing can be tapped twice meanwhile;
// "MSG_UI_DISMASS_WAITTING" takes it away.

#include <climits>

#include "engine/Layer.h"

class WaittingLayer : public engine::Layer {
public:
    static constexpr int kTouchPriority = INT_MIN;

    static WaittingLayer* create();
    ~WaittingLayer() override;
    bool init() override;

    void dismassWaittingDialog(engine::Ref* sender);

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch) override;

protected:
    WaittingLayer() = default;
};
