#include "tov/BigWinnerView.h"

#include "core/ScreenHelpers.h"
#include "engine/ActionComposite.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/LabelAtlas.h"
#include "engine/Sprite.h"

namespace {

constexpr float kCouponScale = 0.6f;
// The two small coupons stand this far either side of the middle one.
constexpr float kCouponSpread = 60.5f;
// Everything drops from this far above the top of the window.
constexpr float kAboveTop = 85;
constexpr float kDropSeconds = 0.7f;
constexpr float kFirstCouponDelay = 0.5f;
constexpr float kSecondCouponDelay = 1.0f;
constexpr float kBounceSeconds = 0.5f;
constexpr float kRewardDelay = 1.0f;
// The reward number's glyph strip: digits 18 × 22, starting at "0".
constexpr int kDigitWidth = 18;
constexpr int kDigitHeight = 22;
// Room left between the stacked parts of the award.
constexpr float kStackGap = 4;
// The small coupons end this much higher than the big one, and the light stands this far
// above the big one so that its rays meet behind it.
constexpr float kSmallCouponsRaise = 3;
constexpr float kLightRaise = 70;

engine::Sprite* picture(const char* name) { return engine::Sprite::createWithSpriteFrame(spriteFrame(name)); }

engine::FiniteTimeAction* dropTo(float delay, const engine::Vec2& end)
{
    return engine::Sequence::create(engine::DelayTime::create(delay),
                                    engine::EaseBounceOut::create(engine::MoveTo::create(kDropSeconds, end)));
}

engine::FiniteTimeAction* bounceIn(float delay)
{
    return engine::Sequence::create(engine::DelayTime::create(delay),
                                    engine::EaseBounceOut::create(engine::ScaleTo::create(kBounceSeconds, 1)));
}

}  // namespace

// The award reads top down as one column centred on the window: the ribbon, the coupons under
// it, the amount under them. Heights come from the pictures, so no part covers another.
BigWinnerView::Places BigWinnerView::places() const
{
    const engine::Size window = engine::Director::instance().getWinSize();
    const float coupon = m_pThirdCoupon->getContentSize().height;
    const float banner = m_pBanner->getContentSize().height;
    const float column = banner + kStackGap + coupon + kStackGap + kDigitHeight;
    const float bottom = (window.height - column) / 2;
    Places at;
    at.middle = window.width / 2;
    at.dropStart = window.height + kAboveTop;
    at.reward = bottom + kDigitHeight / 2.0f;
    at.coupon = bottom + kDigitHeight + kStackGap + coupon / 2;
    at.smallCoupons = at.coupon + kSmallCouponsRaise;
    at.banner = at.coupon + coupon / 2 + kStackGap + banner / 2;
    at.light = at.coupon + kLightRaise;
    return at;
}

BigWinnerView* BigWinnerView::createWithReward(const std::string& text)
{
    auto* view = new BigWinnerView();
    if (!view->initWithReward(text)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool BigWinnerView::initWithReward(const std::string& text)
{
    if (!engine::Layer::init()) return false;
    m_pThirdCoupon = picture("bwjiangquan.png");
    m_pFirstCoupon = picture("bwjiangquan.png");
    m_pSecondCoupon = picture("bwjiangquan.png");
    m_pBanner = picture("bwBanner.png");
    m_pLight = picture("bwguangshu.png");
    m_pRewardNumber = engine::LabelAtlas::create(text, "bwshuzi.png", kDigitWidth, kDigitHeight, '0');
    if (!m_pThirdCoupon || !m_pFirstCoupon || !m_pSecondCoupon || !m_pBanner || !m_pLight || !m_pRewardNumber)
        return false;

    const Places at = places();
    m_pLight->setPosition(at.middle, at.light);
    m_pLight->setVisible(false);
    addChild(m_pLight, 0);
    m_pFirstCoupon->setScale(kCouponScale);
    m_pFirstCoupon->setPosition(at.middle - kCouponSpread, at.dropStart);
    addChild(m_pFirstCoupon, 1);
    m_pSecondCoupon->setScale(kCouponScale);
    m_pSecondCoupon->setPosition(at.middle + kCouponSpread, at.dropStart);
    addChild(m_pSecondCoupon, 1);
    m_pThirdCoupon->setPosition(at.middle, at.dropStart);
    addChild(m_pThirdCoupon, 2);
    m_pBanner->setScale(0);
    m_pBanner->setPosition(at.middle, at.banner);
    addChild(m_pBanner, 3);
    m_pRewardNumber->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_pRewardNumber->setScale(0);
    m_pRewardNumber->setPosition(at.middle, at.reward);
    addChild(m_pRewardNumber, 4);
    return true;
}

void BigWinnerView::show()
{
    const Places at = places();
    m_pFirstCoupon->runAction(dropTo(kFirstCouponDelay, engine::Vec2(at.middle - kCouponSpread, at.smallCoupons)));
    m_pSecondCoupon->runAction(dropTo(kSecondCouponDelay, engine::Vec2(at.middle + kCouponSpread, at.smallCoupons)));
    m_pThirdCoupon->runAction(dropTo(0, engine::Vec2(at.middle, at.coupon)));
    m_pLight->runAction(engine::Show::create());
    m_pBanner->runAction(bounceIn(0));
    m_pRewardNumber->runAction(bounceIn(kRewardDelay));
}

const std::string& BigWinnerView::rewardText() const { return m_pRewardNumber->getString(); }
