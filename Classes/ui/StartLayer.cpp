/*
 * Runs the login screen: a menu for quick start, account login and customer service, with its
 * dialogs and failure prompts. Quick start logs in with the stored account or registers a new
 * guest, and the outcome comes back as notifications, which switch to the lobby or put up a
 * prompt. m_nDialogState records what lies on top and drives the back key; its values double as
 * child tags, so the two must stay in step. A lost connection is only noted in m_nNetState and
 * dealt with in update().
 */
#include "ui/StartLayer.h"

#include <climits>
#include <cstring>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/StoredSettings.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "entity/SessionConnect.h"
#include "ui/GuestAccount.h"
#include "ui/HallLayer.h"
#include "ui/KFDialogBox.h"
#include "ui/PromptBox.h"
#include "ui/UserLoginDialog.h"
#include "ui/WaittingLayer.h"
#include "ui/Widgets.h"

namespace {

const engine::Color3B kLabelColour(255, 201, 14);
// A long notice is drawn smaller to stay inside its panel, but no smaller than this.
constexpr float kSmallestNoticeSize = 11;
// The lines of the notice keep this clear of the top and bottom of its box, so that they stay
// off the board's border painted around it.
constexpr float kNoticeMargin = 6;
constexpr int kTopmost = INT_MAX;
// Guests are always registered as women.
constexpr std::uint8_t kGuestGender = 2;

engine::NotificationCenter& notifications() { return engine::NotificationCenter::instance(); }

// The version fills a 50-byte buffer in the label's format; longer versions are cut at a
// character boundary.
std::string versionText(const std::string& version)
{
    // One byte of the buffer is kept for the terminator: with 50 bytes, a plain ASCII version of
    // 60 characters keeps its first 49.
    std::string cut = version.substr(0, StartLayer::kVersionBytes - 1);
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
    if (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0x80)) cut.pop_back();
    // Only the format's placeholder is replaced: the version is never read as a format.
    std::string format = ui::text("t200");
    const std::size_t slot = format.find("%s");
    // A format without the placeholder still shows the version, appended at its end.
    if (slot == std::string::npos) return format + cut;
    return format.replace(slot, 2, cut);
}

}  // namespace

StartLayer* StartLayer::create() { return finishCreate(new StartLayer()); }

// Observers are registered here rather than in init(), and the destructor takes them off, so a
// layer whose init() fails is unregistered as well.
StartLayer::StartLayer()
{
    engine::NotificationCenter& centre = notifications();
    centre.addObserver(this, &StartLayer::onSwitchToHall, notice::MSG_UI_ANS_REGSUCC);
    centre.addObserver(this, &StartLayer::onSwitchToHall, notice::MSG_UI_ANS_LOGINFINISH);
    centre.addObserver(this, &StartLayer::onLoginFaild, notice::MSG_UI_ANS_LOGINFAIL);
    centre.addObserver(this, &StartLayer::onConnectServerFaild, notice::MSG_UI_ANS_NETWORKSHUT);
    centre.addObserver(this, &StartLayer::showWaittingLayer, notice::MSG_UI_SHOW_WAITTING);
    centre.addObserver(this, &StartLayer::onRegisterFaild, notice::MSG_UI_ANS_REGNFAIL);
}

// A registration left behind would have the centre call a destroyed layer.
StartLayer::~StartLayer() { notifications().removeAllObservers(this); }

bool StartLayer::init()
{
    if (!engine::Layer::init()) return false;
    const engine::Size window = engine::Director::instance().getWinSize();

    engine::Sprite* background = ui::pictureNamed("denglujiemian.jpg");
    // All three buttons share this handler; loginMenuSelect() tells them apart by the tags set
    // below.
    auto select = [this](engine::Ref* sender) { loginMenuSelect(sender); };
    engine::MenuItemSprite* account = ui::buttonNamed("zhanghaodenglu1.png", "zhanghaodenglu2.png", select);
    engine::MenuItemSprite* quick = ui::buttonNamed("kuaisukaishi1.png", "kuaisukaishi2.png", select);
    engine::MenuItemSprite* service = ui::buttonNamed("lianxikefu1.png", "lianxikefu2.png", select);
    engine::Menu* menu = engine::Menu::create({account, quick, service});
    // The buttons are checked here, after the menu was made from them and before they are first
    // used.
    if (!background || !account || !quick || !service || !menu) return false;

    background->setPosition(window.width * 0.5f, window.height * 0.5f);
    addChild(background);
    account->setTag(kAccountLogin);
    account->setPosition(window.width * 0.74f, window.height * 0.4f);
    quick->setTag(kQuickStart);
    quick->setPosition(window.width * 0.74f, window.height * 0.68f);
    service->setTag(kCustomerService);
    service->setPosition(window.width * 0.94f, window.height * 0.08f);
    menu->setPosition(0, 0);
    addChild(menu, 1);
    if (!buildLabels()) return false;

    setBackKeyEnabled(true);
    // 0 means no loss seen, 2 a loss not yet shown, 1 a loss already handled by update().
    m_nNetState = 0;
    scheduleUpdate();
    m_nDialogState = kBare;
    return true;
}

bool StartLayer::buildLabels()
{
    const engine::Size window = engine::Director::instance().getWinSize();
    engine::LabelTTF* version = ui::labelWithText(versionText(EntityMgr::instance()->m_strVersion), 16, kLabelColour);
    const char* noticeText = g_GlobalUnits.m_szNoticeText;
    // The length is bounded by the array, so a notice that fills it without a terminator is not
    // read past its end.
    engine::LabelTTF* noticeLabel =
        ui::boxedLabel(std::string(noticeText, strnlen(noticeText, sizeof g_GlobalUnits.m_szNoticeText)), 18,
                       engine::Size(170, 60), engine::TextHAlignment::Left, engine::TextVAlignment::Center);
    if (!version || !noticeLabel) return false;
    ui::fitInBox(noticeLabel, kSmallestNoticeSize, kNoticeMargin);
    version->setAnchorPoint(engine::Vec2(0, 0));
    version->setPosition(window.width * 0.02f, window.height * 0.02f);
    addChild(version, 1);
    noticeLabel->setColor(kLabelColour);
    noticeLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    noticeLabel->setPosition(window.width * 0.127f, window.height * 0.93f);
    addChild(noticeLabel, 1);
    return true;
}

void StartLayer::loginMenuSelect(engine::Ref* sender)
{
    switch (static_cast<engine::Node*>(sender)->getTag()) {
        case kQuickStart: quickStart(); break;
        case kCustomerService: openServiceDialog(); break;
        case kAccountLogin: openLoginDialog(); break;
        default: break;
    }
}

void StartLayer::quickStart()
{
    // Posted before the request starts; this layer observes it too and puts up the spinner in
    // showWaittingLayer().
    notifications().postNotification(notice::MSG_UI_SHOW_WAITTING);
    const std::string account = stored_settings::account();
    const std::string password = stored_settings::password();
    // Both parts are needed: a stored account without a password leads to a new guest
    // registration, not to a login.
    if (!account.empty() && !password.empty()) {
        m_vecLoginArgs = {account, password};
        connectServerLogin(m_vecLoginArgs);
    } else {
        connectServer();
    }
}

// Expects the account in args[0] and the password in args[1]; neither index is checked.
void StartLayer::connectServerLogin(std::vector<std::string> args)
{
    session_connect::logInAccount(args[0], args[1], false);
}

// Makes up a guest account and registers it. Name, password and face draw on the same random
// generator.
void StartLayer::connectServer()
{
    std::mt19937& random = accountRandom();
    const GuestAccount guest = makeGuestAccount(random);
    const std::uint16_t face = randomFace(random, false);
    session_connect::registerAccount(guest.account, guest.password, face, kGuestGender, false);
}

void StartLayer::openServiceDialog()
{
    KFDialogBox* dialog = KFDialogBox::create();
    if (!dialog) return;
    // The new dialog already exists at this point, so a failed build leaves the old one standing;
    // removing the old one keeps the tag unique.
    removeOwnDialog(kServiceDialog);
    addChild(dialog, 2, kServiceDialog);
    ui::popIn(dialog);
    m_nDialogState = kServiceDialog;
}

void StartLayer::openLoginDialog()
{
    UserLoginDialog* dialog = UserLoginDialog::DialogBoxWith(DIALOG_LOGIN);
    if (!dialog) return;
    removeOwnDialog(kLoginDialog);
    addChild(dialog, 2, kLoginDialog);
    ui::popIn(dialog);
    m_nDialogState = kLoginDialog;
}

void StartLayer::removeOwnDialog(int tag)
{
    if (engine::Node* dialog = getChildByTag(tag)) dialog->removeFromParent(true);
}

// Failure prompts hang on the parent, not on this layer, so removeOwnDialog() would not find them.
void StartLayer::removeScenePrompt(int tag)
{
    if (engine::Node* parent = getParent())
        if (engine::Node* prompt = parent->getChildByTag(tag)) prompt->removeFromParent(true);
}

// Takes back one step per press. From a failed registration, the first press removes the prompt,
// the second the registration dialog, the third the login dialog, and the fourth ends the program.
void StartLayer::keyBackClicked()
{
    switch (m_nDialogState) {
        case kBare: engine::Director::instance().end(); break;
        case kLoginDialog:
            removeOwnDialog(kLoginDialog);
            m_nDialogState = kBare;
            break;
        case kLoginFailedPrompt:
            removeScenePrompt(kLoginFailedPrompt);
            m_nDialogState = kLoginDialog;
            break;
        case kRegisterDialog:
            removeOwnDialog(kRegisterDialog);
            m_nDialogState = kLoginDialog;
            break;
        case kRegisterFailedPrompt:
            removeScenePrompt(kRegisterFailedPrompt);
            m_nDialogState = kRegisterDialog;
            break;
        case kRecoveryResult:
            removeOwnDialog(kRecoveryResult);
            // The login dialog is built anew and replaces the one under the result; if it cannot
            // be built, the old one stays.
            if (UserLoginDialog* login = UserLoginDialog::DialogBoxWith(DIALOG_LOGIN)) {
                removeOwnDialog(kLoginDialog);
                addChild(login, 100, kLoginDialog);
            }
            m_nDialogState = kLoginDialog;
            break;
        case kServiceDialog:
            removeOwnDialog(kServiceDialog);
            m_nDialogState = kBare;
            break;
        default: break;
    }
}

void StartLayer::onSwitchToHall(engine::Ref*) { HallLayer::replaceRunningScene(0); }

// Puts the prompt beside this layer under its parent. The tag is also stored as the dialog state,
// so the next back key removes this very prompt.
void StartLayer::showFailurePrompt(int tag, engine::Ref* payload)
{
    engine::log("login faied");
    engine::Node* parent = getParent();
    const engine::Size window = engine::Director::instance().getWinSize();
    PromptBox* prompt =
        PromptBox::PromptBoxWith(engine::Vec2(window.width * 0.5f, window.height * 0.5f), PromptBox::kFailure);
    if (!parent || !prompt) return;
    // An earlier prompt with the same tag goes first; otherwise two would pile up and the back key
    // would remove just one.
    parent->removeChildByTag(tag);
    parent->addChild(prompt, 2, tag);
    m_nDialogState = tag;
    // A null payload or one of another type fails the cast, and the prompt keeps the standard text
    // of its type.
    if (auto* reason = dynamic_cast<tagRegBuffer*>(payload))
        prompt->setPromptText(std::string(reason->szMessage, strnlen(reason->szMessage, sizeof reason->szMessage)));
}

void StartLayer::onLoginFaild(engine::Ref* payload) { showFailurePrompt(kLoginFailedPrompt, payload); }

void StartLayer::onRegisterFaild(engine::Ref* payload) { showFailurePrompt(kRegisterFailedPrompt, payload); }

void StartLayer::onConnectServerFaild(engine::Ref*)
{
    engine::log("onConnectServerFaild");
    // Only sets the flag; the prompt is put up by the next update(), outside the notification.
    m_nNetState = 2;
}

void StartLayer::showWaittingLayer(engine::Ref*)
{
    if (WaittingLayer* waiting = WaittingLayer::create()) addChild(waiting, kTopmost);
}

void StartLayer::update(float)
{
    if (m_nNetState != 2) return;
    // Reset before the prompt is built, so one loss gives one prompt instead of one per frame. A
    // later loss sets 2 again and is shown anew.
    m_nNetState = 1;
    // A connection lost while the spinner waits for a reply would leave the prompt under the
    // spinner's touch barrier, where its button cannot be reached.
    notifications().postNotification(notice::MSG_UI_DISMASS_WAITTING);
    const engine::Size window = engine::Director::instance().getWinSize();
    if (PromptBox* prompt = PromptBox::PromptBoxWith(engine::Vec2(window.width * 0.5f, window.height * 0.5f),
                                                     PromptBox::kNetworkFailure))
        addChild(prompt, kTopmost);
}
