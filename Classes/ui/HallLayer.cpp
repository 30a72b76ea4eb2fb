/*
 * Builds the lobby scene and routes its button presses, notifications and back key. Popups become
 * tagged children through one table of factories, and m_nOpenPopup holds the marker that tells the
 * back key what to close next. Requests go out through MsgDispatch; replies arrive as
 * notifications, whose handlers refresh the labels or the open exchange box. Children are found
 * again by tag rather than by kept pointers, so the handlers test for a missing one. The lobby is
 * left by replacing the scene, with the table or with the start screen.
 */
#include "ui/HallLayer.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/BuildSettings.h"
#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/ScreenHelpers.h"
#include "core/StoredSettings.h"
#include "engine/ActionComposite.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TextFieldTTF.h"
#include "entity/RoomFrame.h"
#include "entity/SessionConnect.h"
#include "entity/UserItem.h"
#include "foundation/FixedText.h"
#include "msgDispatch/MsgDispatch.h"
#include "protocol/LoginProtocol.h"
#include "ui/ChargeBox.h"
#include "ui/ExchangeBox.h"
#include "ui/FreeReward.h"
#include "ui/LobbyPopups.h"
#include "ui/RegisterGetGift.h"
#include "ui/StartLayer.h"
#include "ui/Widgets.h"

// A one-shot request to the next lobby: init clears it and opens the exchange box shortly after.
bool HallLayer::s_bOpenExchangeBox = false;

namespace {

const engine::Color3B kLabelColour(255, 233, 0);
constexpr float kLabelSize = 20;
// The player's name is written on a slot of the background this wide, centred on the name, and
// keeps clear of its rounded ends; a long name is drawn smaller, down to the last size.
constexpr float kNameSlotWidth = 110;
constexpr float kNameSlotEnd = 12;
constexpr float kSmallestNameSize = 12;
// Above the lobby's own children, which are added at depth 0 or the default, and below the
// phone-binding band and text.
constexpr int kPopupDepth = 2;
constexpr float kOpenExchangeBoxDelay = 0.5f;
constexpr char kLobbyMusic[] = "roomback.ogg";

// The looping glow under the start button: these frames in this order, for ever.
constexpr int kAnimationFrames[] = {6, 5, 4, 3, 2, 1};
// Six frames of 0.15 seconds make one round of the glow last 0.9 seconds.
constexpr float kAnimationFrameSeconds = 0.15f;

// The phone-binding message: a dark band behind a line of text that fades in and out.
constexpr int kBindMessageDepth = 500;
constexpr int kBindShadeDepth = 400;
constexpr std::uint8_t kBindShadeOpacity = 178;
constexpr float kBindFadeSeconds = 0.6f;
// The band and the text vanish together: the band waits 2.6 and fades for 0.6 seconds, the text
// takes 0.6 in, 2.0 waiting and 0.6 out, 3.2 seconds in both cases. Change one of these times and
// the other has to follow.
constexpr float kBindShadeWaitSeconds = 2.6f;
constexpr float kBindTextWaitSeconds = 2.0f;

// The popups of this module, by the tag each has under the lobby (which is also the marker
// while it is open). A popup's factory goes into its line when the popup is built; a test's
// factory stands in for it while one is set.
struct PopupLine {
    HallLayer::Popup popup;
    int tag;
    const char* name;
    // Its pages take touches: the popup's touch handling is on before it is added.
    bool takesTouches;
    HallLayer::PopupFactory builtIn;
    HallLayer::PopupFactory factory;

    // An empty factory tests false, so clearing the override brings the built-in one back.
    const HallLayer::PopupFactory& current() const { return factory ? factory : builtIn; }
};

// Held in a function-local static, so the set exists from the first call on, whichever code asks
// first. Members may be empty functions; callers test them before the call.
HallLayer::TableScreens& tableScreens()
{
    static HallLayer::TableScreens screens;
    return screens;
}

// Hands out a reference into one shared table, so a factory stored by setPopupFactory stays in
// force for later lobbies too. A value without a line of its own gets the first line.
PopupLine& popupLine(HallLayer::Popup popup)
{
    static PopupLine lines[] = {
        {HallLayer::Popup::FreeReward,
         HallLayer::kFreeReward,
         "free-reward panel",
         false,
         [] { return FreeReward::createFreeReward(); },
         {}},
        {HallLayer::Popup::ChargeBox,
         HallLayer::kChargeBox,
         "charge box",
         true,
         [] { return ChargeBox::intWith(); },
         {}},
        {HallLayer::Popup::ExchangeBox,
         HallLayer::kExchangeBox,
         "exchange box",
         true,
         [] { return ExchangeBox::intWith(); },
         {}},
        {HallLayer::Popup::NewPlayerChest,
         HallLayer::kNewPlayerChest,
         "new-player chest",
         false,
         [] { return RegisterGetGift::DialogBoxWith(REGISTER_GIFT_CHEST); },
         {}},
        {HallLayer::Popup::RecentHands,
         HallLayer::kRecentHands,
         "list of recent hands",
         false,
         [] { return tableScreens().createRecentHands ? tableScreens().createRecentHands() : nullptr; },
         {}},
    };
    for (PopupLine& line : lines)
        if (line.popup == popup) return line;
    return lines[0];
}

engine::NotificationCenter& notifications() { return engine::NotificationCenter::instance(); }
engine::AudioEngine& audio() { return engine::AudioEngine::instance(); }
MsgDispatch* dispatch() { return EntityMgr::instance()->getMsgDispatch(); }
tagGlobalUserData* playerRecord() { return g_GlobalUnits.getGolbalUserData(); }

// Null while there is no room frame or the frame has no item for the player; callers then work
// from the record alone.
IUserItem* ownUserItem()
{
    RoomFrame* room = EntityMgr::instance()->getRoomFrame();
    return room ? room->getMeUserItem() : nullptr;
}

// Without a dispatcher the answer is 0, the level at which EnterGame shows the level-change screen
// instead of the table.
int levelOf(std::int32_t gold)
{
    MsgDispatch* dispatcher = dispatch();
    return dispatcher ? dispatcher->getLevelbyScore(gold) : 0;
}

// The player as the lobby shows him: his own user item, or, when the room frame has let it
// go, his record; nothing at all before the first login.
struct ShownPlayer {
    std::uint16_t face = 0;
    std::uint8_t gender = 0;
    std::string name;
    std::int32_t gold = 0;
    std::int32_t coupon = 0;
};

ShownPlayer shownPlayer()
{
    ShownPlayer shown;
    if (IUserItem* item = ownUserItem()) {
        const tagUserData& user = *item->getUserData();
        shown = {user.wFaceID, user.cbGender, fixedFieldText(user.szName), user.lGold, user.lCoupon};
    } else if (const tagGlobalUserData* record = playerRecord()) {
        shown = {record->wFaceID, record->cbGender, fixedFieldText(record->szName), record->lGold, record->lCoupon};
    }
    return shown;
}

// The number in the file name is the level, not the gold: gold that ranks as level 3 gives
// "userinfo_level3.png".
std::string levelPictureName(std::int32_t gold)
{
    char name[32];
    std::snprintf(name, sizeof name, "userinfo_level%d.png", levelOf(gold));
    return name;
}

engine::LabelTTF* lobbyLabel(const std::string& text) { return ui::labelWithText(text, kLabelSize, kLabelColour); }

// Closing a popup of the lobby: it is hidden and leaves the tree with its actions.
void closeNode(engine::Node* node)
{
    node->setVisible(false);
    node->removeFromParent(true);
}

void stopMusic() { audio().stopBackgroundMusic(true); }

}  // namespace

// --- the seams -----------------------------------------------------------------------------

void HallLayer::setPopupFactory(Popup popup, PopupFactory factory) { popupLine(popup).factory = std::move(factory); }

// Replaces the whole set at once, so a caller has to fill in all the screens it wants, not just
// the one it changes.
void HallLayer::setTableScreens(TableScreens screens) { tableScreens() = std::move(screens); }

// --- building ------------------------------------------------------------------------------

HallLayer* HallLayer::create() { return finishCreate(new HallLayer()); }

// Returns null and leaves the running scene alone when either object can't be made. The source is
// set before the scene is replaced, because onEnterTransitionDidFinish reads it once the lobby is
// in.
HallLayer* HallLayer::replaceRunningScene(int fromSource)
{
    engine::Scene* scene = engine::Scene::create();
    HallLayer* hall = create();
    if (!scene || !hall) return nullptr;
    hall->setFromSource(fromSource);
    scene->addChild(hall);
    engine::Director::instance().replaceScene(scene);
    return hall;
}

// The centre was given this object as the target of its callbacks; left registered, a later
// notification would call into a destroyed lobby.
HallLayer::~HallLayer() { notifications().removeAllObservers(this); }

bool HallLayer::init()
{
    if (!engine::Layer::init()) return false;
    // A new account's lobby shows no gold until the new-player chest has handed out the
    // first; the flag is the lobby's to clear.
    MsgDispatch* dispatcher = dispatch();
    // Read before the next line clears it, and kept for the rest of init, where it decides on the
    // zero labels, the chest and the game-kind request.
    const bool registering = dispatcher && dispatcher->isRegistering();
    if (dispatcher) dispatcher->setRegistering(false);
    if (!buildScreen(registering)) return false;

    // Has to come before the chest is added, since addPopup writes the chest's own marker here and
    // a later reset would hide it from the back key.
    m_nOpenPopup = kNoPopup;
    if (registering) addPopup(Popup::NewPlayerChest);
    observeNotifications();
    setBackKeyEnabled(true);
    if (registering) SendRegistGameKindMsg();
    if (s_bOpenExchangeBox) {
        // Cleared before the box opens, so a lobby built after this one doesn't open it again.
        s_bOpenExchangeBox = false;
        scheduleOnce([this](float) { OpenExchangeBox(); }, "open-exchange-box", kOpenExchangeBoxDelay);
    }
    return true;
}

// The background goes in first, so that the parts added after it at the same depth are drawn over
// it. A failure in one part stops the building and makes init fail.
bool HallLayer::buildScreen(bool registering)
{
    const engine::Size window = engine::Director::instance().getWinSize();
    engine::Sprite* background = ui::pictureNamed("dating.jpg");
    if (!background) return false;
    background->setPosition(window.width * 0.5f, window.height * 0.5f);
    addChild(background);
    return buildMenu() && buildAnimation() && buildPlayerPanel(registering);
}

bool HallLayer::buildMenu()
{
    const engine::Size window = engine::Director::instance().getWinSize();
    struct ButtonLine {
        Button tag;
        const char* normal;
        const char* pressed;
        // Fractions of the window size: on a window of 800 by 480 the start button's 0.5 and 0.36
        // give 400 and 172.8.
        float x, y;
    };
    // The two sound buttons share one spot on purpose; showSoundButtons keeps just one of them
    // visible.
    static const ButtonLine kButtons[] = {
        {kStartButton, "mashangkaizhan.png", "mashangkaizhan.png", 0.5f, 0.36f},
        {kRewardButton, "jiangli1.png", "jiangli2.png", 0.95f, 0.91f},
        {kShopButton, "chongzhi1.png", "chongzhi2.png", 0.13f, 0.13f},
        {kExchangeButton, "hallduijiang1.png", "hallduijiang2.png", 0.87f, 0.13f},
        {kSoundOnButton, "bt_shengyk0.png", "bt_shengyk0.png", 0.96f, 0.74f},
        {kSoundOffButton, "bt_shengyg0.png", "bt_shengyg0.png", 0.96f, 0.74f},
        {kRecentHandsButton, "hall_replay1.png", "hall_replay2.png", 0.96f, 0.59f},
    };
    std::vector<engine::MenuItem*> items;
    for (const ButtonLine& line : kButtons) {
        engine::MenuItemSprite* item =
            ui::buttonNamed(line.normal, line.pressed, [this](engine::Ref* sender) { hallMenuSelect(sender); });
        if (!item) return false;
        item->setTag(line.tag);
        item->setPosition(window.width * line.x, window.height * line.y);
        items.push_back(item);
    }
    engine::Menu* menu = engine::Menu::createWithArray(items);
    if (!menu) return false;
    // With the menu at the origin, the items' positions count from the lobby's corner, as the
    // fractions above expect.
    menu->setPosition(0, 0);
    addChild(menu, 0, kMenuTag);
    // Needs the menu to be a child already, because the buttons are looked up through its tag.
    showSoundButtons(EntityMgr::instance()->m_bSoundOn);
    return true;
}

// The sprite starts with the picture of frame 1 and the action then swaps frames on it. Both are
// made before anything is added, so a failure leaves no still glow behind.
bool HallLayer::buildAnimation()
{
    const engine::Size window = engine::Director::instance().getWinSize();
    engine::Sprite* glow = ui::pictureNamed("donghua1.png");
    std::vector<engine::SpriteFrame*> frames;
    for (int number : kAnimationFrames) frames.push_back(spriteFrame("donghua" + std::to_string(number) + ".png"));
    engine::Animation* animation = engine::Animation::create(frames, kAnimationFrameSeconds, UINT_MAX);
    engine::Animate* animate = animation ? engine::Animate::create(animation) : nullptr;
    if (!glow || !animate) return false;
    glow->setPosition(window.width * 0.51f, window.height * 0.28f);
    addChild(glow);
    glow->runAction(animate);
    return true;
}

// Gold and coupons are written as 0 for a registering player, while the level picture still
// follows his real gold. The two number labels and the picture get tags because UpdateUsreGold has
// to find them again; the face and the name stay as built.
bool HallLayer::buildPlayerPanel(bool registering)
{
    const engine::Size window = engine::Director::instance().getWinSize();
    const ShownPlayer player = shownPlayer();
    engine::Sprite* face = ui::pictureNamed(CGlobalMath::getUserFace(player.face, player.gender));
    engine::LabelTTF* name = lobbyLabel(player.name);
    engine::LabelTTF* gold = lobbyLabel(registering ? "0" : std::to_string(player.gold));
    engine::LabelTTF* coupon = lobbyLabel(registering ? "0" : std::to_string(player.coupon));
    if (!face || !name || !gold || !coupon) return false;
    face->setPosition(window.width * 0.045f, window.height * 0.93f);
    addChild(face);
    // The rounded ends are taken off both sides of the slot: 110 less twice 12 leaves 86 for the
    // name.
    ui::fitInWidth(name, kNameSlotWidth - 2 * kNameSlotEnd, kSmallestNameSize);
    name->setPosition(window.width * 0.15f, window.height * 0.96f);
    addChild(name);
    gold->setPosition(window.width * 0.35f, window.height * 0.96f);
    addChild(gold, 0, kGoldLabelTag);
    coupon->setPosition(window.width * 0.68f, window.height * 0.96f);
    addChild(coupon, 0, kCouponLabelTag);
    placeLevelPicture(player.gold);
    // placeLevelPicture reports nothing, so its success is read from whether the tagged child is
    // there.
    return getChildByTag(kLevelPictureTag) != nullptr;
}

// Also used to change the level later, hence the removal first: two children under one tag would
// leave the old picture showing.
void HallLayer::placeLevelPicture(std::int32_t gold)
{
    const engine::Size window = engine::Director::instance().getWinSize();
    removeChildByTag(kLevelPictureTag);
    if (engine::Sprite* level = ui::pictureNamed(levelPictureName(gold))) {
        level->setPosition(window.width * 0.045f, window.height * 0.85f);
        addChild(level, 0, kLevelPictureTag);
    }
}

// The handlers take a plain Ref, so those that need a payload cast it and drop a notification
// carrying another type. The destructor undoes all these registrations.
void HallLayer::observeNotifications()
{
    engine::NotificationCenter& centre = notifications();
    centre.addObserver(this, &HallLayer::onLoadDebrisList, notice::MSG_UI_ANS_LOADDEBRIS);
    centre.addObserver(this, &HallLayer::onExchangeDebrisRet, notice::MSG_UI_ANS_EXCHAGEDEBRIS);
    centre.addObserver(this, &HallLayer::onExchangeCouponRet, notice::MSG_UI_ANS_CHARGE);
    centre.addObserver(this, &HallLayer::onExchangeHistoryRet, notice::MSG_UI_ANS_EXCHAGEHISTORY);
    centre.addObserver(this, &HallLayer::startGame, notice::MSG_UI_ANS_STARTGAME);
    centre.addObserver(this, &HallLayer::UpdateUsreGold, notice::MSG_UI_UPDATE_USER_SCORE);
    centre.addObserver(this, &HallLayer::onBindCellPhoneRet, notice::MSG_UI_BIND_CELLPHONE);
}

// --- entering the scene --------------------------------------------------------------------

void HallLayer::onEnter()
{
    engine::Layer::onEnter();
    // Started on entry and not in init, so a lobby that is built but not shown makes no sound.
    if (EntityMgr::instance()->m_bSoundOn) startLobbyMusic();
}

void HallLayer::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    // A lobby entered from another source shows no level change of its own accord.
    if (m_nFromSource != 1) return;
    const tagGlobalUserData* record = playerRecord();
    // A missing record counts as level 0, which leads to the level-change screen as well.
    const int level = record ? levelOf(record->lGold) : 0;
    if (g_GlobalUnits.m_nLevelNoticeKind == 7 || level == 0) showLevelChange();
}

void HallLayer::startLobbyMusic()
{
    stopMusic();
    audio().preloadBackgroundMusic(kLobbyMusic);
    audio().playBackgroundMusic(kLobbyMusic, true);
}

void HallLayer::showLevelChange()
{
    if (!tableScreens().showLevelChange) {
        engine::log("HallLayer: the level-change screen is not built yet");
        return;
    }
    tableScreens().showLevelChange(*this);
}

// --- the buttons ---------------------------------------------------------------------------

void HallLayer::hallMenuSelect(engine::Ref* sender)
{
    // The tags are those buildMenu gave the items, so a new button needs a line in both places.
    // The sender must be a Node, as the cast isn't checked.
    switch (static_cast<engine::Node*>(sender)->getTag()) {
        case kStartButton: EnterGame(); break;
        case kRewardButton: OpenFreeReward(); break;
        case kShopButton: OpenChargeBox(); break;
        case kExchangeButton: OpenExchangeBox(); break;
        // The buttons are named for what they do, not for the present state: this one is visible
        // while the sound is off.
        case kSoundOnButton: SwitchVoice(true); break;
        case kSoundOffButton: SwitchVoice(false); break;
        case kRecentHandsButton: OpenRecentHands(); break;
        default: break;
    }
}

void HallLayer::startGame(engine::Ref*) { EnterGame(); }

void HallLayer::EnterGame()
{
    const tagGlobalUserData* record = playerRecord();
    if (!record) {
        engine::log("HallLayer::EnterGame: no player is logged in");
        return;
    }
    // A player at level 0 doesn't get to a table; he is shown the level-change screen and stays in
    // the lobby.
    if (levelOf(record->lGold) == 0) {
        showLevelChange();
        return;
    }
    // A second press before the table scene has taken over would connect twice, the second
    // connect closing the first one's login.
    if (m_bLeaving) return;
    engine::Scene* table = tableScreens().createTableScene ? tableScreens().createTableScene() : nullptr;
    if (!table) {
        engine::log("HallLayer: the table scene is not built yet");
        return;
    }
    // Set only once the table scene exists, so that a failed attempt leaves the start button and
    // the back key working.
    m_bLeaving = true;
    stopMusic();
    engine::Director::instance().replaceScene(table);
    connectServer();
}

// Adds the popup with its opening animation; init calls addPopup directly, so the new-player chest
// appears without it.
engine::Layer* HallLayer::openPopup(Popup popup)
{
    engine::Layer* layer = addPopup(popup);
    if (layer) ui::popIn(layer);
    return layer;
}

// The new layer is made before the old one under the same tag is removed, so when the factory
// fails, the popup already open and its marker stay as they were. Popups under other tags aren't
// closed here; the marker just moves to the newest.
engine::Layer* HallLayer::addPopup(Popup popup)
{
    const PopupLine& line = popupLine(popup);
    engine::Layer* layer = line.current()();
    if (!layer) {
        engine::log("HallLayer: the %s could not be built", line.name);
        return nullptr;
    }
    removeChildByTag(line.tag);
    if (line.takesTouches) layer->setTouchEnabled(true);
    addChild(layer, kPopupDepth, line.tag);
    m_nOpenPopup = line.tag;
    // Runs after the layer has joined the tree and only for popups that implement this interface;
    // for the others the cast gives null.
    if (auto* pages = dynamic_cast<LobbyTouchPopup*>(layer)) pages->ResetTouchLel();
    return layer;
}

void HallLayer::OpenFreeReward() { openPopup(Popup::FreeReward); }

void HallLayer::OpenChargeBox()
{
    if (!openPopup(Popup::ChargeBox)) return;
    // The box's purchases are credited through the game server, which must know the player.
    if (MsgDispatch* dispatcher = dispatch()) dispatcher->ensureGameConnection();
}

void HallLayer::OpenExchangeBox()
{
    // The list is asked for only when the box is really there; the reply comes later through
    // onLoadDebrisList, which finds the box by its tag.
    if (openPopup(Popup::ExchangeBox)) SendDebirsListMsg();
}

void HallLayer::OpenRecentHands() { openPopup(Popup::RecentHands); }

void HallLayer::SwitchVoice(bool on)
{
    // The choice is kept twice: in the stored settings, and in EntityMgr's m_bSoundOn, which the
    // next lobby reads for its music and its buttons.
    stored_settings::setSoundOn(on);
    engine::log("music %s", on ? "1" : "0");
    EntityMgr::instance()->m_bSoundOn = on;
    if (on)
        startLobbyMusic();
    else
        stopMusic();
    showSoundButtons(on);
}

// Shows the button for the opposite state: with the sound on, the one that turns it off.
void HallLayer::showSoundButtons(bool soundOn)
{
    engine::Node* menu = getChildByTag(kMenuTag);
    if (!menu) return;
    if (engine::Node* turnOn = menu->getChildByTag(kSoundOnButton)) turnOn->setVisible(!soundOn);
    if (engine::Node* turnOff = menu->getChildByTag(kSoundOffButton)) turnOff->setVisible(soundOn);
}

// The record is the source here: its gold and coupons go to the labels and into the player's user
// item. shownPlayer prefers that item, so without the copy the next lobby could show old numbers.
// Before login there is no record and nothing changes.
void HallLayer::UpdateUsreGold(engine::Ref*)
{
    const tagGlobalUserData* record = playerRecord();
    if (!record) return;
    IUserItem* item = ownUserItem();
    if (auto* gold = dynamic_cast<engine::LabelTTF*>(getChildByTag(kGoldLabelTag))) {
        gold->setString(std::to_string(record->lGold));
        if (item) item->getUserData()->lGold = record->lGold;
    }
    if (auto* coupon = dynamic_cast<engine::LabelTTF*>(getChildByTag(kCouponLabelTag))) {
        coupon->setString(std::to_string(record->lCoupon));
        if (item) item->getUserData()->lCoupon = record->lCoupon;
    }
    if (getChildByTag(kLevelPictureTag)) placeLevelPicture(record->lGold);
}

// --- requests to the login server ----------------------------------------------------------

namespace {

// False means the request wasn't handed over; a true result still leaves the sending itself to be
// reported through the outcome, when one is given.
bool sendToLoginServer(std::uint16_t subCmdId, std::vector<std::uint8_t> bytes, MsgDispatch::Outcome outcome = {})
{
    MsgDispatch* dispatcher = dispatch();
    return dispatcher &&
        dispatcher->sendToLoginServer(protocol::MDM_GP_USER, subCmdId, std::move(bytes), std::move(outcome));
}

bool sendExchangeRecordRequest(MsgDispatch::Outcome outcome)
{
    const tagGlobalUserData* record = playerRecord();
    if (!record) return false;
    protocol::CMD_GP_UserIDRequest request;
    request.dwUserID = record->dwUserID;
    return sendToLoginServer(protocol::SUB_GP_EXCHANGE_RECORD_REQ, request.encode(), std::move(outcome));
}

// The once-per-login fragment request between its hand-over and its outcome: a second ask
// waits for it instead of going out twice. Kept in the record, so a new login starts over.
constexpr std::uint8_t kDebrisRequestInFlight = 2;
// Numbers the fragment requests, so a late outcome settles only the latest one.
unsigned g_debrisRequest = 0;

}  // namespace

bool HallLayer::SendDataToLoginServer(std::uint16_t mainCmdId, std::uint16_t subCmdId, const void* data,
                                      std::uint32_t length)
{
    MsgDispatch* dispatcher = dispatch();
    // A request without a body passes null and 0. Null with a length is refused, as the bytes are
    // copied out of the buffer below.
    if (!dispatcher || (!data && length != 0)) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return dispatcher->sendToLoginServer(mainCmdId, subCmdId, std::vector<std::uint8_t>(bytes, bytes + length), {});
}

bool HallLayer::SendRegistGameKindMsg()
{
    const tagGlobalUserData* record = playerRecord();
    if (!record) return false;
    protocol::CMD_GP_RegistGameKind request;
    request.dwUserID = record->dwUserID;
    request.wKindID = build_settings::GAME_KIND_ID;
    return sendToLoginServer(protocol::SUB_GP_REGIST_GAME_KIND, request.encode());
}

// Leaves the once-per-login mark alone and so can be repeated, which exchangeAnswered relies on
// after a successful exchange.
bool HallLayer::SendExchangeRecordReq() { return sendExchangeRecordRequest({}); }

// Moves cbDebrisRequested from 0 (not asked) to 2 (under way), then to 1 when the request was sent
// or back to 0 when it wasn't. Values 1 and 2 both stop a second request.
void HallLayer::SendDebirsListMsg()
{
    tagGlobalUserData* record = playerRecord();
    if (!record || record->cbDebrisRequested != 0) return;
    // The mark and the number are set before the send, because the outcome is ignored unless it
    // finds both in place.
    record->cbDebrisRequested = kDebrisRequestInFlight;
    const unsigned request = ++g_debrisRequest;
    // Marked as asked only once the request went out; a request that did not is asked again
    // the next time the exchange box opens.
    const bool handedOver = sendExchangeRecordRequest([request](bool sent) {
        // The record is fetched again instead of captured, since a new login may have come
        // between.
        tagGlobalUserData* current = playerRecord();
        // If request 4 reports back after request 5 has gone out, the numbers differ and 5 keeps
        // its mark. A mark already set to 1 by the reply is left alone too.
        if (request != g_debrisRequest || !current || current->cbDebrisRequested != kDebrisRequestInFlight) return;
        current->cbDebrisRequested = sent ? 1 : 0;
    });
    if (!handedOver) record->cbDebrisRequested = 0;
}

bool HallLayer::connectServer() { return session_connect::enterGameServer(); }

// --- replies -------------------------------------------------------------------------------

LobbyExchangeBox* HallLayer::exchangeBox(bool mustBeVisible) const
{
    engine::Node* node = getChildByTag(kExchangeBox);
    if (!node || (mustBeVisible && !node->isVisible())) return nullptr;
    // Null as well when the layer under this tag doesn't implement the interface, as a factory set
    // from outside may return another kind.
    return dynamic_cast<LobbyExchangeBox*>(node);
}

void HallLayer::onLoadDebrisList(engine::Ref*)
{
    // The reply proves the request arrived, so it settles the mark without waiting for the send's
    // outcome.
    if (tagGlobalUserData* record = playerRecord()) record->cbDebrisRequested = 1;
    if (LobbyExchangeBox* box = exchangeBox(true)) box->UpdateTableView(0);
}

void HallLayer::onExchangeHistoryRet(engine::Ref*)
{
    if (LobbyExchangeBox* box = exchangeBox(true)) box->UpdateExchangeRecord();
}

void HallLayer::onExchangeDebrisRet(engine::Ref* payload)
{
    auto* result = dynamic_cast<tagExchangeDebrisObj*>(payload);
    if (!result) return;
    if (result->cbResult == 0) {
        tagGlobalUserData* record = playerRecord();
        // The kind comes from the server; the record has one count per kind and no more.
        if (result->cbValue1 >= tagGlobalUserData::kDebrisKinds)
            engine::log("HallLayer: fragment exchange of unknown kind %u ignored", unsigned(result->cbValue1));
        else if (record)
            record->lDebris[result->cbValue1] -= 10 * result->cbValue2;
    }
    exchangeAnswered(result->cbResult == 0);
    // Unlike the other replies, this one is passed on even while the box is hidden.
    if (LobbyExchangeBox* box = exchangeBox(false)) box->DisplayExchangeResult(result);
}

void HallLayer::onExchangeCouponRet(engine::Ref* payload)
{
    auto* result = dynamic_cast<tagChargeObj*>(payload);
    if (!result) return;
    if (result->dwResult == 0) {
        if (IUserItem* item = ownUserItem()) {
            item->getUserData()->lGold = result->lGold;
            item->getUserData()->lCoupon = result->lCoupon;
        }
        UpdateUsreGold(nullptr);
    }
    exchangeAnswered(result->dwResult == 0);
    if (LobbyExchangeBox* box = exchangeBox(true)) box->DisplayCouponMsg(result);
}

void HallLayer::exchangeAnswered(bool exchanged)
{
    // What the exchange changed on the server's side (counts, history) is asked for afresh.
    if (exchanged) SendExchangeRecordReq();
    // Cleared after a refused exchange too, or the process flag would stay set. Being static, it
    // needs no open box.
    LobbyExchangeBox::m_bProcessFlag = false;
}

void HallLayer::onBindCellPhoneRet(engine::Ref* payload)
{
    auto* result = dynamic_cast<tagBindCellphone*>(payload);
    if (!result) return;
    if (result->dwResult == 0) UpdateUsreGold(nullptr);
    // The old text and band are only hidden when their actions end, not removed, so they are taken
    // out here before new ones get the same tags.
    removeChildByTag(kBindMessageTag);
    removeChildByTag(kBindShadeTag);
    showBindMessage(result->szMessage);
}

void HallLayer::showBindMessage(const char* text)
{
    const engine::Size window = engine::Director::instance().getWinSize();
    // The length is capped at the size of szMessage, so a field filled to its end without a
    // terminating zero isn't read past. The text passed in must therefore point to such a field.
    engine::TextFieldTTF* message = engine::TextFieldTTF::textFieldWithPlaceHolder(
        std::string(text, strnlen(text, sizeof tagBindCellphone::szMessage)), ui::kFontName, kLabelSize);
    if (!message) return;
    message->setColorSpaceHolder(kLabelColour);
    message->setPosition(window.width * 0.5f, window.height * 0.5f);
    addChild(message, kBindMessageDepth, kBindMessageTag);

    const engine::Size textSize = message->getContentSize();
    // The band is sized from the text: on a window 800 wide, a text of 300 by 20 gets a band of
    // 380 by 30, whose left edge is at 210.
    const float width = textSize.width + window.width * 0.1f;
    const float height = textSize.height * 1.5f;
    engine::LayerColor* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, kBindShadeOpacity), width, height);
    if (shade) {
        shade->setPosition((window.width - width) * 0.5f, (window.height - height) * 0.5f);
        addChild(shade, kBindShadeDepth, kBindShadeTag);
        shade->runAction(engine::Sequence::create(engine::DelayTime::create(kBindShadeWaitSeconds),
                                                  engine::FadeOut::create(kBindFadeSeconds), engine::Hide::create()));
    }
    // Starts transparent, so the text isn't seen at full strength before the fade-in begins.
    message->setOpacity(0);
    message->runAction(engine::Sequence::create(engine::FadeIn::create(kBindFadeSeconds),
                                                engine::DelayTime::create(kBindTextWaitSeconds),
                                                engine::FadeOut::create(kBindFadeSeconds), engine::Hide::create()));
}

// --- the back key --------------------------------------------------------------------------

struct HallLayer::BackKeyRow {
    // The value of m_nOpenPopup this row answers to.
    int marker;
    // Returns true when it closed nothing and the same key press should be looked up again under
    // the marker it has just set.
    bool (HallLayer::*handle)();
};

// One row per marker the back key acts on; on any other marker it does nothing.
const HallLayer::BackKeyRow HallLayer::kBackKeyRows[] = {
    {kNoPopup, &HallLayer::backToStartScreen},
    {kLevelPromotion, &HallLayer::backToStartScreen},
    {kLevelDemotion, &HallLayer::backClosesMarkedPopup},
    {kBankruptcy, &HallLayer::backAsksForRelief},
    {kExchangeBox, &HallLayer::backClosesMarkedPopup},
    {kExchangeInput, &HallLayer::backClosesExchangeInput},
    {kFreeReward, &HallLayer::backClosesFreeReward},
    {kBankruptcyFromFreeReward, &HallLayer::backAsksForReliefOnce},
    {kReliefAskedByBackKey, &HallLayer::backClosesReliefScreen},
    {kPhoneBinding, &HallLayer::backClosesPhoneBinding},
    {kChargeBox, &HallLayer::backClosesMarkedPopup},
    {kNewPlayerChest, &HallLayer::backOpensChest},
    {kNewPlayerReward, &HallLayer::backClosesMarkedPopup},
    {kRecentHands, &HallLayer::backClosesMarkedPopup},
};

// Looks up the handler for the present marker and runs it. When the marker says kFreeReward but
// the panel has gone, the first round sets kNoPopup and asks again, and the second round goes to
// the start screen, so the press isn't wasted.
void HallLayer::keyBackClicked()
{
    engine::log("HallLayer::keyBackClicked");
    // Once the table scene is on its way in, the lobby has nothing left to close.
    if (m_bLeaving) return;
    // A handler asks again only after moving the marker towards "none", so this ends.
    for (bool again = true; again;) {
        again = false;
        for (const BackKeyRow& row : kBackKeyRows)
            if (row.marker == m_nOpenPopup) {
                again = (this->*row.handle)();
                // The handler may have moved the marker, so the scan stops here and a further
                // round begins at the first row.
                break;
            }
    }
    UpdateUsreGold(nullptr);
}

// The end of the chain: with no popup marked, the key leaves the lobby. It returns false because
// there is nothing further to close.
bool HallLayer::backToStartScreen()
{
    stopMusic();
    engine::Scene* scene = engine::Scene::create();
    StartLayer* start = StartLayer::create();
    if (!scene || !start) return false;
    scene->addChild(start);
    engine::Director::instance().replaceScene(scene);
    return false;
}

// Works for markers that are also the tag of a lobby child. If that child has already gone, only
// the marker is cleared, and the next press leaves the lobby.
bool HallLayer::backClosesMarkedPopup()
{
    if (engine::Node* popup = getChildByTag(m_nOpenPopup)) closeNode(popup);
    m_nOpenPopup = kNoPopup;
    return false;
}

// Leaves the marker as it is, so a further press asks again; backAsksForReliefOnce is the variant
// that moves on.
bool HallLayer::backAsksForRelief()
{
    engine::Node* screen = getChildByTag(kBankruptcy);
    if (screen && tableScreens().askForReliefGold) tableScreens().askForReliefGold(*screen, false);
    return false;
}

// The input is a child of the exchange box, not of the lobby, so one press closes the input and
// the next the box. Without a box, the input is looked for directly under the lobby.
bool HallLayer::backClosesExchangeInput()
{
    engine::Node* box = getChildByTag(kExchangeBox);
    if (!box) return closeVisibleChildOrLeave(kExchangeInput);
    if (engine::Node* input = box->getChildByTag(kExchangeInput)) closeNode(input);
    m_nOpenPopup = kExchangeBox;
    return false;
}

bool HallLayer::backClosesFreeReward() { return closeVisibleChildOrLeave(kFreeReward); }

bool HallLayer::closeVisibleChildOrLeave(int tag)
{
    engine::Node* popup = getChildByTag(tag);
    // Cleared before the test, so that when true is returned the second round finds kNoPopup and
    // goes to the start screen.
    m_nOpenPopup = kNoPopup;
    if (!popup || !popup->isVisible()) return true;
    closeNode(popup);
    return false;
}

bool HallLayer::backAsksForReliefOnce()
{
    engine::Node* screen = getChildByTag(kBankruptcy);
    if (screen && tableScreens().askForReliefGold) tableScreens().askForReliefGold(*screen, true);
    // With the marker moved, the next press closes the relief screen instead of asking a second
    // time.
    m_nOpenPopup = kReliefAskedByBackKey;
    return false;
}

bool HallLayer::backClosesReliefScreen()
{
    engine::Node* screen = getChildByTag(kBankruptcy);
    // Closed before the marker moves on: a level-change screen leaving the lobby writes the
    // marker it leaves behind.
    if (screen) closeNode(screen);
    m_nOpenPopup = kFreeReward;
    // When the screen had already gone, the same press carries on and closes the free-reward
    // panel.
    return !screen;
}

// The binding panel sits inside the free-reward panel. While it is visible, the key closes it
// alone and goes back to the panel; once it is hidden, the key closes the whole panel.
bool HallLayer::backClosesPhoneBinding()
{
    engine::Node* panel = getChildByTag(kFreeReward);
    engine::Node* binding = panel ? panel->getChildByTag(kPhoneBinding) : nullptr;
    if (!binding) return false;
    if (binding->isVisible()) {
        closeNode(binding);
        m_nOpenPopup = kFreeReward;
    } else {
        closeNode(panel);
        m_nOpenPopup = kNoPopup;
    }
    return false;
}

bool HallLayer::backOpensChest()
{
    if (auto* chest = dynamic_cast<LobbyGiftChest*>(getChildByTag(kNewPlayerChest))) chest->openGiftBox(nullptr);
    // No row has this marker, so further presses close nothing until another step changes it; the
    // opened chest can't be dismissed by pressing twice.
    m_nOpenPopup = kChestOpenedByBackKey;
    return false;
}
