/*
 * Keeps one frame picture as a child and refills it for whichever target is due. ShowChangeLevel
 * picks the target from the global notice kind and the player's level; initTarget then empties the
 * frame and adds the text or pictures, the purchase kind and the buttons. The relief gold is asked
 * for through the dispatcher and answered by a notification, which NotifyGetGlod accepts only
 * while a request is pending. The closing buttons and the back key hide the screen for reuse; a
 * relief reply with a non-zero cbValue1 removes it from its parent.
 */
#include "tov/LevelChange.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/HostBridge.h"
#include "core/LobbyPopupHost.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/ScreenHelpers.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "entity/RoomFrame.h"
#include "entity/UserItem.h"
#include "foundation/ConfigMgr.h"
#include "foundation/TextFormat.h"
#include "msgDispatch/MsgDispatch.h"

std::intptr_t LevelChange::m_fromView = 0;

namespace {

// Indexed by the recharge level.
constexpr std::int32_t kRechargePrices[LevelChange::kMaxRechargeLevel + 1] = {5, 10, 30};
constexpr int kLevelPictures = 7;
constexpr float kLevelPictureSpacing = 5;
// The frame pictures keep a band at their top for the title ribbon across the middle of their
// width; the close button sits level with the ribbon, in the frame's right-hand corner.
constexpr float kRibbonMiddleBelowTop = 38;
constexpr float kCloseButtonScale = 0.8f;
constexpr float kCloseButtonClearOfEdge = 16;
const engine::Color3B kTextColour(106, 84, 63);
constexpr float kTextSize = 18;
constexpr char kFontName[] = "HelveticaNeue-Bold";
constexpr char kReliefTimeout[] = "relief-unanswered";

std::string text(const char* key)
{
    const char* found = ConfigMgr::instance()->text(key);
    return found ? found : "";
}

engine::Sprite* picture(const std::string& name) { return engine::Sprite::createWithSpriteFrame(spriteFrame(name)); }

std::string numbered(const char* format, int number)
{
    // The longest name built here, from bigleveltitle%d.png, has 17 fixed characters and at most
    // 11 for an int; with the terminator that is 29, so 32 is enough.
    char name[32];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

engine::MenuItemSprite* button(const char* normal, const char* pressed, engine::MenuItem::Callback callback)
{
    return engine::MenuItemSprite::create(picture(normal), picture(pressed), std::move(callback));
}

// Gives 0 for gold that reaches no room and also when the record or the dispatcher is missing, so
// ShowChangeLevel treats both as bankruptcy. It is worked out from the current gold at each call
// and can differ from the level at the notice.
int playerLevel()
{
    const tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData();
    MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch();
    return record && dispatch ? dispatch->getLevelbyScore(record->lGold) : 0;
}

}  // namespace

LevelChange* LevelChange::create() { return finishCreate(new LevelChange()); }

bool LevelChange::init()
{
    if (!engine::Layer::init()) return false;
    m_nRechargeLevel = 0;
    GetChargeInfo(m_RechargeItem);
    m_pFrame = picture("levelchangebg1.png");
    if (!m_pFrame) return false;
    const engine::Size window = engine::Director::instance().getWinSize();
    m_pFrame->setPosition(window.width * 0.5f, window.height * 0.5f);
    addChild(m_pFrame, -1);
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setBackKeyEnabled(true);
    return true;
}

void LevelChange::GetChargeInfo(tagRechargeItem& item)
{
    // The cap is the last index of kRechargePrices. Level 0, set by init, gives a price of 5 and
    // 50 in nPriceTimesTen.
    m_nRechargeLevel = std::min(m_nRechargeLevel, kMaxRechargeLevel);
    item.nPrice = kRechargePrices[m_nRechargeLevel];
    item.nPriceTimesTen = item.nPrice * 10;
    item.nReserved = 0;
}

// --- deciding and building -----------------------------------------------------------------

void LevelChange::ShowChangeLevel()
{
    // Bankruptcy is what remains when neither notice is set and the level is 0. The notices are
    // tested first, so a player demoted to level 0 sees the demotion.
    int target = TARGET_BANKRUPTCY;
    const char* framePicture = "levelchangebg3.png";
    int mark = LobbyPopupHost::kBankruptcy;
    if (g_GlobalUnits.m_nLevelNoticeKind == 6) {
        target = TARGET_PROMOTION;
        framePicture = "levelchangebg1.png";
        mark = LobbyPopupHost::kLevelPromotion;
    } else if (g_GlobalUnits.m_nLevelNoticeKind == 7) {
        target = TARGET_DEMOTION;
        framePicture = "levelchangebg2.png";
        mark = LobbyPopupHost::kLevelDemotion;
    } else if (playerLevel() > 0) {
        // Nothing to tell: a screen without buttons must not hold every touch.
        setVisible(false);
        return;
    }
    setVisible(true);
    showFrame(framePicture);
    setTag(mark);
    if (LobbyPopupHost* lobby = LobbyPopupHost::of(this)) lobby->setOpenPopup(mark);
    initTarget(target);
}

void LevelChange::showFrame(const char* framePicture) { m_pFrame->setDisplayFrame(spriteFrame(framePicture)); }

void LevelChange::initTarget(int target)
{
    m_pFrame->removeAllChildren();
    // The labels were children of the frame and went with the line above; the pointers must not
    // outlast them.
    m_pFirstLabel = m_pSecondLabel = nullptr;
    m_FrameSize = m_pFrame->getContentSize();
    m_nPayKind = kNoPurchase;
    m_nTarget = target;
    switch (target) {
        case TARGET_DEMOTION:
            addTextLines("t213", text("t214"));
            m_nPayKind = kDemotionPurchase;
            addButtons(&LevelChange::OpenChargeBox, &LevelChange::closeMe);
            break;
        case TARGET_PROMOTION:
            addLevelPictures();
            addButtons(&LevelChange::closeMe, &LevelChange::closeMe);
            break;
        case TARGET_BANKRUPTCY:
            addTextLines("t213", text("t215"));
            m_nPayKind = kBankruptcyPurchase;
            // Here the cross asks for the relief gold instead of closing, and the back key does
            // nothing at level 0, so a bankrupt player cannot simply dismiss the screen.
            addButtons(&LevelChange::OpenChargeBox, &LevelChange::SendDayGlodGet);
            break;
        case TARGET_RELIEF_GRANTED:
            addTextLines("t216", formatText(text("t217"), {std::to_string(m_nReliefCount)}));
            addButtons(&LevelChange::closeMeFromPool, &LevelChange::closeMeFromPool);
            break;
        default:
            assert(false && "initTarget fail");
            engine::log("initTarget fail");
            // Without asserts an unknown target ends here with an empty frame, and target 0 makes
            // SendDayGlodGet refuse.
            m_nTarget = 0;
            break;
    }
}

void LevelChange::addTextLines(const char* firstKey, const std::string& second)
{
    m_pFirstLabel = engine::LabelTTF::create(text(firstKey), kFontName, kTextSize);
    m_pSecondLabel = engine::LabelTTF::create(second, kFontName, kTextSize);
    const float heights[] = {0.57f, 0.49f};
    int row = 0;
    for (engine::LabelTTF* label : {m_pFirstLabel, m_pSecondLabel}) {
        if (!label) continue;
        label->setColor(kTextColour);
        // row moves on only for a label that exists, so a lone second label takes the upper
        // height, 0.57.
        label->setPosition(m_FrameSize.width * 0.5f, m_FrameSize.height * heights[row++]);
        m_pFrame->addChild(label);
    }
}

void LevelChange::addLevelPictures()
{
    std::vector<engine::MenuItem*> items;
    for (int level = 0; level < kLevelPictures; ++level) {
        engine::Sprite* title = picture(numbered("leveltitle%d.png", level));
        engine::MenuItemSprite* item = title ? engine::MenuItemSprite::create(title, nullptr) : nullptr;
        if (!item) continue;
        item->setTag(level);
        items.push_back(item);
    }
    engine::Menu* titles = engine::Menu::createWithArray(items);
    if (!titles) return;
    titles->alignItemsHorizontallyWithPadding(kLevelPictureSpacing);
    titles->setPosition(m_FrameSize.width * 0.5f, m_FrameSize.height * 0.5f);
    m_pFrame->addChild(titles);

    // A level of 0 (the gold fell again since the notice) still marks the first title.
    const int reached = std::max(playerLevel() - 1, 0);
    // Levels count from 1, pictures from 0: at level 3 reached is 2, the item tagged 2 gets
    // bigleveltitle2.png at 0.7 over its middle, and the same picture stands larger above the row.
    // A level above 7 finds no item and marks none.
    if (engine::Node* item = titles->getChildByTag(reached)) {
        if (engine::Sprite* mark = picture(numbered("bigleveltitle%d.png", reached))) {
            mark->setScale(0.7f);
            mark->setPosition(item->getContentSize().width * 0.5f, item->getContentSize().height * 0.5f);
            item->addChild(mark);
        }
    }
    if (engine::Sprite* big = picture(numbered("bigleveltitle%d.png", reached))) {
        big->setScale(1.2f);
        big->setPosition(m_FrameSize.width * 0.5f, m_FrameSize.height * 0.65f);
        m_pFrame->addChild(big);
    }
}

void LevelChange::addButtons(void (LevelChange::*ok)(engine::Ref*), void (LevelChange::*close)(engine::Ref*))
{
    engine::MenuItemSprite* okButton =
        button("queding1.png", "queding2.png", [this, ok](engine::Ref* sender) { (this->*ok)(sender); });
    engine::MenuItemSprite* closeButton = button("levelchangebt1.png", "levelchangebt2.png",
                                                 [this, close](engine::Ref* sender) { (this->*close)(sender); });
    if (!okButton || !closeButton) return;
    okButton->setPosition(m_FrameSize.width * 0.5f, m_FrameSize.height * 0.23f);
    closeButton->setScale(kCloseButtonScale);
    // Half the width as drawn: a 50-wide picture scales to 40, so the centre lies 16 + 20 = 36 in
    // from the frame's right side and the button's edge stays 16 clear.
    const float closeHalfWidth = closeButton->getContentSize().width * kCloseButtonScale / 2;
    closeButton->setPosition(m_FrameSize.width - kCloseButtonClearOfEdge - closeHalfWidth,
                             m_FrameSize.height - kRibbonMiddleBelowTop);
    engine::Menu* menu = engine::Menu::create({okButton, closeButton});
    if (!menu) return;
    // At the frame's origin the menu adds no offset, so the item positions above are frame
    // coordinates.
    menu->setPosition(0, 0);
    // Must come ahead of the layer's own priority, because onTouchBegan takes every touch that
    // reaches it.
    menu->setTouchPriority(kButtonPriority);
    m_pFrame->addChild(menu, 1);
}

// --- the buttons ---------------------------------------------------------------------------

void LevelChange::OpenChargeBox(engine::Ref*)
{
    RoomFrame* room = EntityMgr::instance()->getRoomFrame();
    IUserItem* me = room ? room->getMeUserItem() : nullptr;
    if (!me) {
        engine::log("LevelChange: no player to buy for");
        return;
    }
    char buyer[64] = {};
    std::snprintf(buyer, sizeof buyer, "%u", static_cast<unsigned>(me->getUserID()));
    // initTarget set the kind together with this button: 1 after a demotion, 3 when bankrupt. The
    // screen stays open, as the purchase is not waited for here.
    pay(buyer, m_RechargeItem.nPrice, m_nPayKind);
}

void LevelChange::SendDayGlodGet(engine::Ref*)
{
    // Only the bankruptcy screen offers the relief gold, and only one request is out at a time:
    // a repeated back key asks nothing more.
    if (m_nTarget != TARGET_BANKRUPTCY || m_bAskingForRelief) return;
    MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch();
    if (!dispatch) return;
    // Raised before the request goes, because NotifyGetGlod drops a reply that finds it down.
    m_bAskingForRelief = true;
    scheduleOnce(&LevelChange::reliefUnanswered, kReliefAnswerSeconds);
    // The screen outlives its holder until the worker has answered, even when the job is dropped.
    retain();
    // The deleter gives back the reference taken above when the last copy of the callback is
    // destroyed, whether or not it ever ran. Copies share that one reference.
    std::shared_ptr<LevelChange> keep(this, [](LevelChange* screen) { screen->release(); });
    dispatch->requestReliefGold([keep](bool sent) {
        if (!sent) keep->stopAskingForRelief();
    });
}

void LevelChange::reliefUnanswered(float)
{
    engine::log("LevelChange: the relief gold went unanswered");
    // A reply that comes after this is ignored unless the player has asked again.
    m_bAskingForRelief = false;
}

void LevelChange::stopAskingForRelief()
{
    // Left running, an old timer would cut a later request short: a send that fails after 2
    // seconds and is repeated after 5 would lose its flag at 10, halfway through its wait.
    unschedule(&LevelChange::reliefUnanswered);
    m_bAskingForRelief = false;
}

void LevelChange::NotifyGetGlod(engine::Ref* reply)
{
    auto* grant = dynamic_cast<tagDayGetGlod*>(reply);
    // Another screen's answer: its gold is counted there.
    if (!grant || !m_bAskingForRelief) return;
    stopAskingForRelief();
    // Any non-zero value ends the screen without a grant; leaving the scene runs onExit, which
    // updates the lobby's marker.
    if (grant->cbValue1 != 0) {
        setVisible(false);
        removeFromParent(true);
        return;
    }
    // Set before initTarget, which formats the count into the second text line.
    m_nReliefCount = grant->cbValue2;
    initTarget(TARGET_RELIEF_GRANTED);
    showFrame("levelchangebg4.png");
    if (tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData()) record->lGold += grant->lGold;
}

void LevelChange::closeMe(engine::Ref*)
{
    if (g_GlobalUnits.m_nLevelNoticeKind == 6 && m_bHuangOver) {
        if (m_resetTable) m_resetTable();
        setVisible(false);
    } else if (isVisible()) {
        setVisible(false);
    }
    closedOverLobby();
}

void LevelChange::closeMeFromPool(engine::Ref*)
{
    if (isVisible()) setVisible(false);
    closedOverLobby();
    // Otherwise onExit would report kReliefAskedByBackKey although the grant has been seen and
    // closed.
    m_fromView = 0;
}

void LevelChange::closedOverLobby()
{
    LobbyPopupHost* lobby = LobbyPopupHost::of(this);
    if (!lobby) return;
    lobby->UpdateUsreGold(nullptr);
    lobby->setOpenPopup(LobbyPopupHost::kNoPopup);
}

// --- life, touch and the back key ----------------------------------------------------------

void LevelChange::setVisible(bool visible)
{
    engine::Layer::setVisible(visible);
    // A hidden layer that still took touches would block everything beneath it, since onTouchBegan
    // accepts them all.
    setTouchEnabled(visible);
}

void LevelChange::onEnter()
{
    engine::Layer::onEnter();
    engine::NotificationCenter::instance().addObserver(this, &LevelChange::NotifyGetGlod, notice::MSG_UI_DAY_GLOD_GET);
}

void LevelChange::onExit()
{
    // A pending request may keep the screen alive after it leaves the scene; without this it would
    // still receive replies there.
    engine::NotificationCenter::instance().removeObserver(this, notice::MSG_UI_DAY_GLOD_GET);
    if (LobbyPopupHost* lobby = LobbyPopupHost::of(this))
        lobby->setOpenPopup(m_fromView == kFromBackKey ? LobbyPopupHost::kReliefAskedByBackKey
                                                       : LobbyPopupHost::kNoPopup);
    engine::Layer::onExit();
}

void LevelChange::keyBackClicked()
{
    // Bankrupt, the player has to choose; a hidden screen has nothing to close. Closing keeps
    // the frame, which a later showing builds on, and tells the lobby, whose back key would
    // otherwise keep asking a closed screen.
    if (!isVisible() || playerLevel() == 0) return;
    setVisible(false);
    closedOverLobby();
}

bool LevelChange::onTouchBegan(engine::Touch*) { return true; }
