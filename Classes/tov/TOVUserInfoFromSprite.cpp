/*
 * Builds a player's panel as a face sprite with its frame, level bar, coin and three labels as
 * children, all placed from the face's lower left corner. The factory stores the seat and loads
 * the face before the layout runs, because the layout depends on both. Later setUserInfo replaces
 * the texts and the level picture, and runLevelLabelAction sweeps the bar open with a sparkle
 * towards each end. On the local seat a coupon button opens a short tip, which a timer takes away
 * again.
 */
#include "tov/TOVUserInfoFromSprite.h"

#include <algorithm>

#include "core/ScreenHelpers.h"
#include "engine/ActionComposite.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "foundation/FixedText.h"
#include "tov/PictureOrBlank.h"
#include "tov/SceneData.h"
#include "tov/TablePictures.h"

namespace {

using engine::Vec2;

constexpr float kLocalFontSize = 18;
constexpr float kOtherFontSize = 14;
constexpr float kOtherCoinScale = 0.6f;
// The coupon button's pictures are this much larger than the coupon, so that a finger finds it.
constexpr float kCouponExtraWidth = 80;
constexpr float kCouponExtraHeight = 20;
constexpr char kSparkleEffect[] = "dengji.plist";
constexpr char kIntroductionKey[] = "t186";
constexpr float kIntroductionFontSize = 18;
constexpr engine::Size kIntroductionBox(160, 60);

const Vec2 kLeftMiddle(0, 0.5f);
const Vec2 kRightMiddle(1, 0.5f);
const Vec2 kCentre(0.5f, 0.5f);

std::string levelPictureName(int level) { return "userinfo_level" + std::to_string(level) + ".png"; }

// Makes a new sprite on every call, because the button needs separate nodes for its normal and its
// pressed picture.
engine::Sprite* widenedCoupon()
{
    engine::Sprite* coupon = pictureOrBlank("jiangquan.png");
    const engine::Size size = coupon->getContentSize();
    coupon->setContentSize(engine::Size(size.width + kCouponExtraWidth, size.height + kCouponExtraHeight));
    return coupon;
}

}  // namespace

TOVUserInfoFromSprite* TOVUserInfoFromSprite::TOVUserInfoFromSpriteWith(int seat, const Vec2& point,
                                                                        const std::string& pictureName)
{
    engine::SpriteFrame* face = spriteFrame(pictureName);
    auto* sprite = new TOVUserInfoFromSprite();
    sprite->m_cbSeat = seat;
    // The order matters: the face picture must be in place before the layout measures it. A failed
    // sprite is deleted directly, since it has not been handed to the autorelease pool yet; a
    // finished one is, so the caller has to add it to a parent or retain it.
    if (!face || !sprite->init() || !sprite->initWithSpriteFrame(face) || !sprite->initTOVUserInfoFromSprite(point)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool TOVUserInfoFromSprite::initTOVUserInfoFromSprite(const Vec2& point)
{
    setAnchorPoint(kCentre);
    setPosition(point);
    // The face's size, kept as the base for placing the bar, the frame and the other seats'
    // labels.
    m_Size = getContentSize();

    m_pLevelPicture = pictureOrBlank(levelPictureName(m_nLevel));
    m_pLevelBar = engine::ProgressTimer::create(m_pLevelPicture);
    engine::Sprite* frame = pictureOrBlank("touxiangkuang.png");
    const float fontSize = m_cbSeat == VIEW_SEAT_ME ? kLocalFontSize : kOtherFontSize;
    m_pNameLabel = table_picture::label("", fontSize, engine::Color3B(255, 255, 255));
    m_pGoldLabel = table_picture::label("", fontSize, engine::Color3B(255, 255, 255));
    m_pThirdLineLabel = table_picture::label("", fontSize, engine::Color3B(255, 255, 255));
    m_pCoin = pictureOrBlank("jinbi.png");
    engine::MenuItemSprite* coupon = engine::MenuItemSprite::create(widenedCoupon(), widenedCoupon(), nullptr, this,
                                                                    &TOVUserInfoFromSprite::showJQIntroduction);
    m_pCouponMenu = coupon ? engine::Menu::create({coupon}) : nullptr;
    if (!m_pLevelBar || !m_pNameLabel || !m_pGoldLabel || !m_pThirdLineLabel || !m_pCouponMenu) return false;

    // The bar hangs just under the face: with a level picture 20 points high, y is -6.
    m_pLevelBar->setPosition(m_Size.width / 2, -0.3f * m_pLevelPicture->getContentSize().height);
    addChild(m_pLevelBar);
    frame->setPosition(m_Size.width / 2, 0.42f * m_Size.height);
    // The negative order draws the frame behind the face.
    addChild(frame, -1);
    // Only the local seat gets the coupon button as a child, and only its branch of setLabelPos
    // touches the menu. The other seats get a smaller coin instead.
    if (m_cbSeat == VIEW_SEAT_ME)
        addChild(m_pCouponMenu);
    else
        m_pCoin->setScale(kOtherCoinScale);
    // Comes after the coin is scaled, because the right seat's gold is placed by the coin's scaled
    // width.
    setLabelPos(m_cbSeat);
    for (engine::Node* child : {static_cast<engine::Node*>(m_pNameLabel), static_cast<engine::Node*>(m_pGoldLabel),
                                static_cast<engine::Node*>(m_pThirdLineLabel), static_cast<engine::Node*>(m_pCoin)})
        addChild(child);
    return true;
}

void TOVUserInfoFromSprite::setUserInfo(const std::string& name, int32_t gold, const std::string& thirdLine, int level,
                                        int seat)
{
    m_strThirdLine = thirdLine;
    m_lGold = gold;
    // Keeps the level within 0 to kLevels - 1, as it becomes part of a picture's file name.
    m_nLevel = std::clamp(level, 0, kLevels - 1);
    // The local player's name stays whole; the others' names are shortened, having less room
    // beside the face.
    m_strName = seat == VIEW_SEAT_ME ? name : shortenedText(name, kLongestName, kLongestName);
    m_pNameLabel->setString(m_strName);
    m_pGoldLabel->setString(addCommaToNumber(gold));
    m_pThirdLineLabel->setString(thirdLine);

    table_picture::show(*m_pLevelPicture, levelPictureName(m_nLevel));
    m_pLevelBar->setSprite(m_pLevelPicture);
    // Growth starts from the middle, so together with the change rate (1, 0) the local bar widens
    // to both sides at once, as the two sparkles do.
    m_pLevelBar->setMidpoint(kCentre);
    if (seat == VIEW_SEAT_ME) {
        // The bar keeps what it shows, so that a new panel starts empty and the sweep fills it.
        m_pLevelBar->setBarChangeRate(Vec2(1, 0));
    } else {
        // The other seats' bars are full from the start and need no sweep.
        m_pLevelBar->setPercentage(100);
    }
}

void TOVUserInfoFromSprite::setLabelPos(int seat)
{
    const float w = engine::Director::instance().getWinSize().width;
    const float fh = m_Size.height;
    struct Places {
        Vec2 name, coin, gold, thirdLine;
    };
    Places places;
    switch (seat) {
        case VIEW_SEAT_ME:
            // The local labels form one row along the window, just under the face's lower edge. In
            // a window 800 wide the name starts at 80, the coin is centred at 264, the gold starts
            // at 284 and the coupons at 548, with the button at 568.
            places = {Vec2(0.1f * w, -5), Vec2(0.33f * w, -5), Vec2(0.33f * w + 20, -5), Vec2(0.66f * w + 20, -5)};
            m_pCouponMenu->setPosition(0.66f * w + 40, 5);
            break;
        case VIEW_SEAT_LEFT:
            // The left seat's labels form a column to the right of the face. For a face 100 high
            // the name is at y 75, coin and gold at 53 and the third line at 30.
            places = {Vec2(80, 0.75f * fh), Vec2(85, 0.7f * fh - 17), Vec2(95, 0.7f * fh - 17),
                      Vec2(80, 0.7f * fh - 40)};
            break;
        default: {
            // The mirror of the left seat's column: the frame and the turn ring reach past the
            // face on both sides, and a column ending 5 points left of the face ran under them.
            // The gold stands as close to its coin as on the left.
            const float column = m_Size.width - 80;
            // The gold's right edge: the column less the coin's drawn width and a gap of 4. With a
            // face 90 wide and a coin 30 wide at scale 0.6, the column is 10 and the gold ends at
            // 10 - 18 - 4 = -12.
            const float gold = column - m_pCoin->getContentSize().width * m_pCoin->getScale() - 4;
            places = {Vec2(column, 0.75f * fh), Vec2(column, 0.7f * fh - 17), Vec2(gold, 0.7f * fh - 17),
                      Vec2(column, 0.7f * fh - 40)};
            break;
        }
    }
    const bool right = seat == VIEW_SEAT_RIGHT;
    // Labels on the right seat are held by their right end, so a longer name or sum grows towards
    // the middle of the window and not over its edge.
    const Vec2 labelAnchor = right ? kRightMiddle : kLeftMiddle;
    m_pNameLabel->setAnchorPoint(labelAnchor);
    m_pGoldLabel->setAnchorPoint(labelAnchor);
    m_pThirdLineLabel->setAnchorPoint(labelAnchor);
    m_pCoin->setAnchorPoint(right ? kRightMiddle : kCentre);
    m_pNameLabel->setPosition(places.name);
    m_pCoin->setPosition(places.coin);
    m_pGoldLabel->setPosition(places.gold);
    m_pThirdLineLabel->setPosition(places.thirdLine);
}

void TOVUserInfoFromSprite::setLabelColor(const engine::Color3B& name, const engine::Color3B& gold,
                                          const engine::Color3B& thirdLine)
{
    m_pNameLabel->setColor(name);
    m_pGoldLabel->setColor(gold);
    m_pThirdLineLabel->setColor(thirdLine);
}

// Call it after setUserInfo, since the sparkles' ends are measured from the current level picture.
// With a face 90 wide and a picture 60 wide they run from 45 to 15 and to 75. Bar and sparkles
// share kSweepSeconds, so on a bar that starts empty they travel with its growing edges.
void TOVUserInfoFromSprite::runLevelLabelAction()
{
    m_pLevelBar->runAction(engine::ProgressTo::create(kSweepSeconds, 100));
    const float halfWidth = m_pLevelPicture->getContentSize().width / 2;
    addSparkle(m_Size.width / 2 - halfWidth);
    addSparkle(m_Size.width / 2 + halfWidth);
}

void TOVUserInfoFromSprite::addSparkle(float endX)
{
    engine::ParticleSystem* sparkle = engine::ParticleSystem::create(kSparkleEffect);
    // Without the effect the bar still sweeps, only with no sparkle on this side.
    if (!sparkle) return;
    // Once stopped and died out, the sparkle leaves the panel.
    sparkle->setAutoRemoveOnFinish(true);
    const float y = -0.2f * m_pLevelPicture->getContentSize().height;
    const Vec2 start(m_Size.width / 2, y);
    addChild(sparkle);
    // The sparkle is moved to the middle before it is restarted, so that its particles begin
    // there. The start point is captured by value because the action runs on after this method has
    // returned. The casts hold because the action's target is the particle system itself.
    sparkle->runAction(engine::Sequence::create(engine::CallFuncN::create([start](engine::Node* node) {
                                                    node->setPosition(start);
                                                    static_cast<engine::ParticleSystem*>(node)->resetSystem();
                                                }),
                                                engine::MoveTo::create(kSweepSeconds, Vec2(endX, y)),
                                                engine::CallFuncN::create([](engine::Node* node) {
                                                    static_cast<engine::ParticleSystem*>(node)->stopSystem();
                                                })));
}

void TOVUserInfoFromSprite::showJQIntroduction(engine::Ref*)
{
    // A tap while the tip is open does nothing: it neither stacks a second tip nor prolongs the
    // first.
    if (getChildByTag(kIntroductionTag)) return;
    scheduleOnce(&TOVUserInfoFromSprite::closeJQIntroduction, kIntroductionSeconds);
    engine::Sprite* tip = pictureOrBlank("jiangjuantishi.png");
    tip->setAnchorPoint(Vec2(0, 0));
    // The tip starts 80 points left of the button, so a button at x 568 puts its left edge at 488.
    tip->setPosition(m_pCouponMenu->getPositionX() - 80, m_pCouponMenu->getPositionY());
    addChild(tip, 0, kIntroductionTag);
    engine::LabelTTF* text =
        engine::LabelTTF::create(table_picture::text(kIntroductionKey), table_picture::kFontName, kIntroductionFontSize,
                                 kIntroductionBox, engine::TextHAlignment::Left);
    // Without its text the tip still shows as a bare picture, and the timer already set closes it
    // as usual.
    if (!text) return;
    text->setAnchorPoint(Vec2(0, 0));
    text->setPosition(13, 22);
    tip->addChild(text);
}

// The text is a child of the tip and goes with it; with the tag free again, the next tap can open
// a new one.
void TOVUserInfoFromSprite::closeJQIntroduction(float) { removeChildByTag(kIntroductionTag); }
