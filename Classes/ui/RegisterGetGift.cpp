/*
 * Shows the new-player gift as two dialogs of one class, a chest and then a reward. Opening the
 * chest runs a timed chain on its sprite: shaking, the opened picture, a pause, and then the
 * reward dialog is added to the same parent and the chest dialog removes itself. The lobby's popup
 * marker is moved along at the start and at the end of that chain. The reward reads its amounts
 * once, while it is being built, and its button only posts a notification.
 */
#include "ui/RegisterGetGift.h"

#include <string>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/LobbyPopupHost.h"
#include "core/Notifications.h"
#include "core/ScreenHelpers.h"
#include "engine/ActionComposite.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "entity/RoomFrame.h"
#include "entity/UserItem.h"
#include "ui/OpenGiftBox.h"
#include "ui/Widgets.h"

namespace {

const engine::Color3B kAmountColour(255, 233, 0);
constexpr float kAmountSize = 20;
constexpr int kShakes = 3;
constexpr float kOpenedPause = 0.5f;

void playEffect(const char* name)
{
    if (EntityMgr::instance()->m_bSoundOn) engine::AudioEngine::instance().playEffect(name);
}

// What the new account starts with: its own user item, or its record while the room frame
// holds none.
void startingBalance(std::int32_t& gold, std::int32_t& coupons)
{
    // The item is preferred over the record. With neither, the arguments are left untouched, so
    // the caller must set them beforehand.
    RoomFrame* room = EntityMgr::instance()->getRoomFrame();
    if (IUserItem* me = room ? room->getMeUserItem() : nullptr) {
        gold = me->getUserData()->lGold;
        coupons = me->getUserData()->lCoupon;
    } else if (const tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData()) {
        gold = record->lGold;
        coupons = record->lCoupon;
    }
}

}  // namespace

RegisterGetGift* RegisterGetGift::DialogBoxWith(int type)
{
    auto* dialog = new RegisterGetGift();
    if (!dialog->initDialogBox(type)) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool RegisterGetGift::initDialogBox(int type)
{
    // An unknown type is refused before anything is built; the choice between chest and reward
    // below depends on it.
    if ((type != REGISTER_GIFT_CHEST && type != REGISTER_GIFT_REWARD) || !engine::Layer::init()) return false;
    m_eDialogType = type;
    m_WindowSize = engine::Director::instance().getWinSize();
    auto* shade = engine::LayerColor::create(engine::Color4B(66, 66, 66, 100), m_WindowSize.width, m_WindowSize.height);
    if (!shade) return false;
    addChild(shade);
    if (!addPicture("xiaodikuang.png", 0.5f, 0.5f)) return false;
    if (!(type == REGISTER_GIFT_CHEST ? buildChest() : buildReward())) return false;
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    return true;
}

bool RegisterGetGift::addPicture(const char* name, float x, float y, int depth)
{
    engine::Sprite* picture = ui::pictureNamed(name);
    if (!picture) return false;
    picture->setPosition(m_WindowSize.width * x, m_WindowSize.height * y);
    addChild(picture, depth);
    return true;
}

// The chest is there twice at the same spot: a button in a menu at depth 0 takes the tap, and a
// sprite at depth 1 above it is animated. The sprite can therefore go on shaking after the menu is
// gone.
bool RegisterGetGift::buildChest()
{
    engine::MenuItemSprite* button =
        ui::buttonNamed("baoxiang0.png", "baoxiang0.png", [this](engine::Ref* sender) { openGiftBox(sender); });
    m_pChestSprite = ui::pictureNamed("baoxiang0.png");
    if (!button || !m_pChestSprite || !addPicture("xinyunjianglin.png", 0.5f, 0.82f)) return false;
    engine::Menu* menu = engine::Menu::create({button});
    if (!menu) return false;
    button->setPosition(m_WindowSize.width * 0.5f, m_WindowSize.height * 0.5f);
    menu->setPosition(0, 0);
    addChild(menu, 0, kChestMenuTag);
    m_pChestSprite->setPosition(m_WindowSize.width * 0.5f, m_WindowSize.height * 0.5f);
    addChild(m_pChestSprite, 1);
    OpenGiftBox::animateChest(m_pChestSprite);
    return addPicture("getgift.png", 0.5f, 0.25f);
}

bool RegisterGetGift::buildReward()
{
    // These zeros are shown when there is neither a user item nor a record.
    std::int32_t gold = 0;
    std::int32_t coupons = 0;
    startingBalance(gold, coupons);
    engine::LabelTTF* goldLabel =
        ui::labelWithText(std::to_string(gold) + " " + ui::text("t56"), kAmountSize, kAmountColour);
    engine::LabelTTF* couponLabel =
        ui::labelWithText(std::to_string(coupons) + " " + ui::text("t57"), kAmountSize, kAmountColour);
    engine::MenuItemSprite* ok = ui::buttonNamed("haodebukeqi.png", "haodebukeqi2.png",
                                                 [this](engine::Ref* sender) { openMoreGiftList(sender); });
    if (!goldLabel || !couponLabel || !ok) return false;
    engine::Menu* menu = engine::Menu::create({ok});
    if (!menu) return false;
    if (!addPicture("ningxinyundehuodele.png", 0.5f, 0.82f) || !addPicture("jinbidi.png", 0.35f, 0.63f) ||
        !addPicture("jiangjuandi.png", 0.65f, 0.63f) || !addPicture("jiangjuankeduihuang.png", 0.55f, 0.4f))
        return false;
    goldLabel->setPosition(m_WindowSize.width * 0.35f, m_WindowSize.height * 0.5f);
    addChild(goldLabel);
    couponLabel->setPosition(m_WindowSize.width * 0.65f, m_WindowSize.height * 0.5f);
    addChild(couponLabel);
    ok->setPosition(m_WindowSize.width * 0.5f, m_WindowSize.height * 0.255f);
    menu->setPosition(0, 0);
    addChild(menu);
    // Played only once all parts exist, so a dialog that fails to build makes no sound.
    playEffect("sound_coin.OGG");
    return true;
}

// --- opening the chest ----------------------------------------------------------------------

void RegisterGetGift::openGiftBox(engine::Ref* sender)
{
    // The flag is set at once and never cleared, so a second call during the shaking cannot start
    // another chain and bring up a second reward.
    if (m_eDialogType != REGISTER_GIFT_CHEST || m_bOpening) return;
    m_bOpening = true;
    if (LobbyPopupHost* lobby = LobbyPopupHost::of(this))
        lobby->setOpenPopup(LobbyPopupHost::kChestOpenedByBackKey);
    // A tap comes from the button, whose parent is the menu; the back key passes null, so the menu
    // is then found by its tag. Removing it leaves nothing more to tap.
    engine::Node* menu = sender ? static_cast<engine::Node*>(sender)->getParent() : getChildByTag(kChestMenuTag);
    if (menu) menu->removeFromParent(true);

    // The shimmer has to stop first, or it would run on together with the shaking; the closed
    // picture is then set whatever frame the shimmer had reached.
    m_pChestSprite->stopAllActions();
    m_pChestSprite->setDisplayFrame(spriteFrame("baoxiang0.png"));
    // The turns add up to zero, 10 - 20 + 10, so each shake ends upright. One takes 0.8 s, three
    // take 2.4 s, and with the 0.5 s pause the reward comes after about 2.9 s.
    auto* shake = engine::Sequence::create(engine::RotateBy::create(0.2f, 10), engine::RotateBy::create(0.4f, -20),
                                           engine::RotateBy::create(0.2f, 10));
    m_pChestSprite->runAction(engine::Sequence::create(
        engine::Repeat::create(shake, kShakes), engine::CallFunc::create([this] { onShowOpenGiftBox(); }),
        engine::DelayTime::create(kOpenedPause), engine::CallFunc::create([this] { onOpenGiftBoxAnimatieOver(); })));
}

void RegisterGetGift::onShowOpenGiftBox()
{
    // The opened picture is placed a little right of and above the closed chest's spot.
    m_pChestSprite->setPosition(m_WindowSize.width * 0.52f, m_WindowSize.height * 0.6f);
    m_pChestSprite->setDisplayFrame(spriteFrame("baoxiangdakai.png"));
    playEffect("openBox.OGG");
    // Tells the observers to refresh the score at the moment the chest is seen to open.
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_UPDATE_USER_SCORE);
}

void RegisterGetGift::onOpenGiftBoxAnimatieOver()
{
    // Without a parent there is nowhere to put the reward, so the dialog stays as it is.
    engine::Node* parent = getParent();
    if (!parent) return;
    if (RegisterGetGift* reward = DialogBoxWith(REGISTER_GIFT_REWARD))
        parent->addChild(reward, kRewardDepth, LobbyPopupHost::kNewPlayerReward);
    if (LobbyPopupHost* lobby = LobbyPopupHost::of(this)) lobby->setOpenPopup(LobbyPopupHost::kNewPlayerReward);
    // Comes last because it may free this dialog; no member may be used after it.
    removeFromParent(true);
}

void RegisterGetGift::openMoreGiftList(engine::Ref*)
{
    // The dialog does not remove itself here; what happens next is up to the observers.
    engine::NotificationCenter::instance().postNotification(notice::MSG_UI_ANS_STARTGAME);
}

bool RegisterGetGift::onTouchBegan(engine::Touch*) { return true; }
