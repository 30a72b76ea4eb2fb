#pragma once
// The customer-service dialog: the contact texts and two ways to close it. Closing only
// hides it; the start screen removes the old one by its tag before opening a new one.

#include "engine/Layer.h"

class KFDialogBox : public engine::Layer {
public:
    static constexpr int kTouchPriority = -128;

    static KFDialogBox* create();
    bool init() override;

    void kfServiceClose(engine::Ref* sender);

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch) override;

protected:
    KFDialogBox() = default;
};
