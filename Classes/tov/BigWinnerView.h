#pragma once
// The popup of a completed table task: three coupons drop in, a banner and the reward number
// bounce in under a light. It has no button and takes no touch; the table builds it hidden
// when the task completes, shows it before the settlement, and it stays until the table
// scene ends.

#include <string>

#include "engine/Layer.h"

namespace engine {
class LabelAtlas;
class Sprite;
}  // namespace engine

class BigWinnerView : public engine::Layer {
public:
    // The digits of the reward, as the table took them from the task's message.
    static BigWinnerView* createWithReward(const std::string& text);
    bool initWithReward(const std::string& text);
    // The entrance; each element starts where initWithReward left it.
    void show();

    const std::string& rewardText() const;

protected:
    BigWinnerView() = default;

private:
    // Where the parts stand once they are in: heights, and the common middle.
    struct Places {
        float middle = 0, dropStart = 0, light = 0, coupon = 0, smallCoupons = 0, banner = 0, reward = 0;
    };
    Places places() const;

    engine::Sprite* m_pThirdCoupon = nullptr;
    engine::Sprite* m_pFirstCoupon = nullptr;
    engine::Sprite* m_pSecondCoupon = nullptr;
    engine::Sprite* m_pBanner = nullptr;
    engine::Sprite* m_pLight = nullptr;
    engine::LabelAtlas* m_pRewardNumber = nullptr;
};
