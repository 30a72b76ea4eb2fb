#pragma once
// The gold page of the exchange box: all the player's coupons into gold, ten gold a coupon,
// in one request.

#include "engine/Layer.h"

class GoldLayer : public engine::Layer {
public:
    static constexpr int kLabelTag = 100;
    static constexpr int kButtonTag = 101;

    static GoldLayer* create();
    bool init() override;

    // Shows the player's coupons and what they are worth; the button only while he has some.
    void refresh();
    void onExchangeBtClicked(engine::Ref* sender);

protected:
    GoldLayer() = default;

private:
    void addExchangeFigure(const engine::Size& window);
};
