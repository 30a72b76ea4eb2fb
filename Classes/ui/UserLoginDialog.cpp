/*
 * Shows one of three dialogs, login, registration or recovered password, chosen once when the
 * object is made. Moving between login and the recovery result swaps in a new object through
 * replaceWith, while registration is laid over the login dialog. Button callbacks read the fields,
 * post the notice that raises the waiting layer and then start a session call. The recovery reply
 * comes back as a notification that the login dialog observes. The parent StartLayer keeps a
 * record of the dialog on top, which these callbacks update. Only the members of the chosen form
 * are filled in, so each handler has to be reached from its own form.
 */
#include "ui/UserLoginDialog.h"

#include <algorithm>
#include <cstring>

#include "core/EntityMgr.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/StoredSettings.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/TextFieldTTF.h"
#include "entity/Login.h"
#include "entity/SessionConnect.h"
#include "msgDispatch/MsgDispatch.h"
#include "protocol/LoginProtocol.h"
#include "ui/GuestAccount.h"
#include "ui/QMEditBox.h"
#include "ui/StartLayer.h"
#include "ui/Widgets.h"

namespace {

const engine::Color3B kFieldColour(220, 220, 220);
const engine::Color3B kNoticeColour(254, 214, 34);
const engine::Size kFieldBox(270, 32);
constexpr float kFieldFontSize = 24;
constexpr char kMaleMarker[] = "man";

void post(const char* name) { engine::NotificationCenter::instance().postNotification(name); }

// Explicit ranges do not depend on the locale and also work for bytes above 127, which may be
// negative as char.
bool isAsciiLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Counts bytes, not characters. The two agree for any text that also passes isValidUserName, which
// lets only ASCII through.
bool lengthFitsRegistration(const std::string& text)
{
    return text.size() >= UserLoginDialog::kMinRegisterBytes && text.size() <= UserLoginDialog::kMaxRegisterBytes;
}

// A fixed text field of a reply: up to its first NUL, never past its end.
template <std::size_t N>
std::string fieldText(const char (&field)[N])
{
    // A field filled to its last byte has no NUL, so the scan stops at N: four letters in a
    // char[4] give a four-letter string.
    return std::string(field, strnlen(field, N));
}

engine::TextFieldTTF* makeField(const char* placeholderKey)
{
    engine::TextFieldTTF* field = engine::TextFieldTTF::textFieldWithPlaceHolder(
        ui::text(placeholderKey), kFieldBox, engine::TextHAlignment::Left, ui::kFontName, kFieldFontSize);
    if (field) {
        field->setColor(kFieldColour);
        field->setVerticalAlignment(engine::TextVAlignment::Center);
    }
    return field;
}

}  // namespace

// Returns an autoreleased dialog, so the caller has to add it to a parent or retain it before the
// pool drains. When any part cannot be built the half-made dialog is deleted and the result is
// null.
UserLoginDialog* UserLoginDialog::DialogBoxWith(eDialogType type)
{
    auto* dialog = new UserLoginDialog();
    if (!dialog->initWithType(type)) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

// The notification centre holds a plain pointer to the observer, so the entry has to go before the
// object does. Only the login form registers one, but the call covers all three.
UserLoginDialog::~UserLoginDialog() { engine::NotificationCenter::instance().removeAllObservers(this); }

bool UserLoginDialog::initWithType(eDialogType type)
{
    if (!engine::Layer::init()) return false;
    const engine::Size window = engine::Director::instance().getWinSize();
    m_fWidth = window.width;
    m_fHeight = window.height;
    // Set before buildCommon, which reads the type to decide what the close button does.
    m_eDialogType = type;
    if (!buildCommon()) return false;
    // Stays false for a type outside the switch, so such a dialog is never handed out.
    bool built = false;
    switch (type) {
        case DIALOG_LOGIN: built = buildLogin(); break;
        case DIALOG_REGISTER: built = buildRegistration(); break;
        case DIALOG_FIND_PASSWORD_RESULT: built = buildRecoveryResult(); break;
    }
    if (!built) return false;
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchEnabled(true);
    return true;
}

bool UserLoginDialog::buildCommon()
{
    auto* shade = engine::LayerColor::create(engine::Color4B(66, 66, 66, 100), m_fWidth, m_fHeight);
    engine::Sprite* frame = ui::pictureNamed("kuang.png");
    // On the recovery result the close button leads back to the login dialog, as the form's own
    // button does; on the other two it closes the dialog.
    const bool result = m_eDialogType == DIALOG_FIND_PASSWORD_RESULT;
    engine::MenuItemSprite* close = ui::buttonNamed("chacha1.png", "chacha2.png", [this, result](engine::Ref* sender) {
        if (result) {
            findPasswordMenuSelect(sender);
        } else {
            closeDialogBox(sender);
        }
    });
    engine::Menu* closeMenu = engine::Menu::create({close});
    if (!shade || !frame || !close || !closeMenu) return false;
    addChild(shade);
    frame->setPosition(m_fWidth * 0.5f, m_fHeight * 0.5f);
    addChild(frame);
    // With the menu at the origin, the positions of its items are plain coordinates of the dialog.
    closeMenu->setPosition(0, 0);
    close->setPosition(m_fWidth * 0.82f, m_fHeight * 0.78f);
    if (result) closeMenu->setTouchPriority(kResultMenuPriority);
    addChild(closeMenu, 2, kCloseMenuTag);
    return true;
}

// Builds one caption, box and field. The box is a button whose tag tells inputMenuSelect which
// field gets the keyboard, and the field is drawn above it. False when any part is null, which
// also covers a field the caller failed to make.
bool UserLoginDialog::addInputRow(const char* caption, float y, int tag, engine::Node* field)
{
    engine::Sprite* label = ui::pictureNamed(caption);
    engine::MenuItemSprite* input =
        ui::buttonNamed("shurukuang.png", "shurukuang.png", [this](engine::Ref* sender) { inputMenuSelect(sender); });
    engine::Menu* menu = engine::Menu::create({input});
    if (!label || !input || !menu || !field) return false;
    const float x = m_fWidth * 0.45f;
    input->setTag(tag);
    input->setPosition(x, y);
    menu->setPosition(0, 0);
    addChild(menu, 1);
    // Positions are centres, so half of both widths is taken off and a gap of 8 left. With x =
    // 360, a box 300 wide and a caption 60 wide, the caption's centre is 360 - 150 - 30 - 8 = 172;
    // it ends at 202 and the box begins at 210.
    label->setPosition(x - input->getContentSize().width / 2 - label->getContentSize().width / 2 - 8, y);
    addChild(label, 1);
    field->setPosition(x, y);
    addChild(field, 2);
    return true;
}

bool UserLoginDialog::buildLogin()
{
    engine::Sprite* title = ui::pictureNamed("denglu.png");
    m_pAccountField = makeField("t53");
    m_pPasswordBox = QMEditBox::create(ui::text("t54"), kFieldBox, ui::kFontName, kFieldFontSize);
    if (!title || !m_pAccountField || !m_pPasswordBox) return false;
    m_pPasswordBox->setColor(kFieldColour);
    title->setPosition(m_fWidth * 0.5f, m_fHeight * 0.78f);
    addChild(title, 1);
    if (!addInputRow("zhanghao.png", m_fHeight * 0.6f, kAccountInput, m_pAccountField)) return false;
    if (!addInputRow("mima.png", m_fHeight * 0.45f, kLoginPasswordInput, m_pPasswordBox)) return false;
    // Fills in the saved account and password. After a recovery this is how the new password
    // reaches the login form, since onFindPwdRet stores it before the user comes back here.
    m_pAccountField->setString(stored_settings::account());
    m_pPasswordBox->setInputString(stored_settings::password());

    // All three buttons share this callback; the tags set below tell them apart in
    // loginMenuSelect.
    auto select = [this](engine::Ref* sender) { loginMenuSelect(sender); };
    engine::MenuItemSprite* login = ui::buttonNamed("denglu1.png", "denglu2.png", select);
    engine::MenuItemSprite* recover = ui::buttonNamed("zhaohuimima1.png", "zhaohuimima2.png", select);
    engine::MenuItemSprite* registration = ui::buttonNamed("mianfeizhuce1.png", "mianfeizhuce2.png", select);
    engine::Menu* menu = engine::Menu::create({login, recover, registration});
    if (!login || !recover || !registration || !menu) return false;
    login->setTag(kLoginButton);
    login->setPosition(m_fWidth * 0.75f, m_fHeight * 0.52f);
    recover->setTag(kRecoverButton);
    recover->setPosition(m_fWidth * 0.36f, m_fHeight * 0.29f);
    registration->setTag(kRegistrationButton);
    registration->setPosition(m_fWidth * 0.56f, m_fHeight * 0.29f);
    menu->setPosition(0, 0);
    addChild(menu, 1);

    // Registered only once everything else has been built. The login form alone listens, because
    // it is the one that sends the recovery request.
    engine::NotificationCenter::instance().addObserver(this, &UserLoginDialog::onFindPwdRet,
                                                       notice::MSG_UI_ANS_FINDPASS);
    return true;
}

bool UserLoginDialog::buildRegistration()
{
    engine::Sprite* title = ui::pictureNamed("zhuce.png");
    m_pAccountField = makeField("t122");
    m_pPasswordField = makeField("t123");
    engine::LabelTTF* genderLabel = ui::labelWithText(ui::text("t124"), 28, ui::kPanelTextColour);
    if (!title || !m_pAccountField || !m_pPasswordField || !genderLabel) return false;
    title->setPosition(m_fWidth * 0.5f, m_fHeight * 0.78f);
    addChild(title, 1);
    if (!addInputRow("zhanghao.png", m_fHeight * 0.6f, kAccountInput, m_pAccountField)) return false;
    if (!addInputRow("mima.png", m_fHeight * 0.47f, kRegisterPasswordInput, m_pPasswordField)) return false;

    const float row = m_fHeight * 0.33f;
    genderLabel->setPosition(m_fWidth * 0.3f, row);
    addChild(genderLabel, 1);
    auto select = [this](engine::Ref* sender) { registerMenuSelect(sender); };
    engine::MenuItemSprite* registerItem = ui::buttonNamed("zhuce1.png", "zhuce2.png", select);
    // These two pictures are the ones chooseGender(false) sets, so the starting look agrees with
    // m_bMale = 0 below.
    m_pMaleItem = ui::buttonNamed("nanwanjia2.png", "nanwanjia2.png", select);
    m_pFemaleItem = ui::buttonNamed("nvwanjia1.png", "nvwanjia1.png", select);
    engine::Menu* menu = engine::Menu::create({registerItem, m_pMaleItem, m_pFemaleItem});
    if (!registerItem || !m_pMaleItem || !m_pFemaleItem || !menu) return false;
    registerItem->setTag(kRegisterButton);
    registerItem->setPosition(m_fWidth * 0.74f, row);
    m_pMaleItem->setTag(kMaleButton);
    m_pMaleItem->setPosition(m_fWidth * 0.445f, row);
    m_pFemaleItem->setTag(kFemaleButton);
    m_pFemaleItem->setPosition(m_fWidth * 0.57f, row);
    menu->setPosition(0, 0);
    addChild(menu, 1);
    m_bMale = 0;
    return true;
}

bool UserLoginDialog::buildRecoveryResult()
{
    engine::Sprite* title = ui::pictureNamed("zhaohuimima.png");
    // Both lines carry placeholder text until onFindPwdRet finds them by tag and writes the
    // outcome into them.
    engine::LabelTTF* line = ui::labelWithText(ui::text("t120"), 24, kNoticeColour);
    engine::LabelTTF* detail = ui::labelWithText(ui::text("t121"), 24, kNoticeColour);
    engine::MenuItemSprite* back = ui::buttonNamed("fanhuideglu1.png", "fanhuideglu2.png",
                                                   [this](engine::Ref* sender) { findPasswordMenuSelect(sender); });
    engine::Menu* menu = engine::Menu::create({back});
    if (!title || !line || !detail || !back || !menu) return false;
    title->setPosition(m_fWidth * 0.5f, m_fHeight * 0.78f);
    addChild(title, 1);
    line->setPosition(m_fWidth * 0.5f, m_fHeight * 0.6f);
    addChild(line, 1, kResultLineTag);
    detail->setPosition(m_fWidth * 0.5f, m_fHeight * 0.5f);
    addChild(detail, 1, kResultDetailTag);
    back->setPosition(m_fWidth * 0.5f, m_fHeight * 0.23f);
    menu->setPosition(0, 0);
    menu->setTouchPriority(kResultMenuPriority);
    addChild(menu, 1);
    return true;
}

void UserLoginDialog::inputMenuSelect(engine::Ref* sender)
{
    switch (static_cast<engine::Node*>(sender)->getTag()) {
        // Both forms with input rows create the account field, so it needs no check; each password
        // field belongs to just one form.
        case kAccountInput: m_pAccountField->attachWithIME(); break;
        case kRegisterPasswordInput:
            if (m_pPasswordField) m_pPasswordField->attachWithIME();
            break;
        case kLoginPasswordInput:
            if (m_pPasswordBox) m_pPasswordBox->attachWithIME();
            break;
        default: break;
    }
}

void UserLoginDialog::closeKeyboard()
{
    // The cast gives all list entries one type, which the braced list needs. Fields the current
    // form does not have are skipped, and only the one holding the keyboard is detached.
    for (engine::TextFieldTTF* field :
         {m_pAccountField, m_pPasswordField, static_cast<engine::TextFieldTTF*>(m_pPasswordBox)})
        if (field && field->isAttachedWithIME()) field->detachWithIME();
}

void UserLoginDialog::loginMenuSelect(engine::Ref* sender)
{
    closeKeyboard();
    switch (static_cast<engine::Node*>(sender)->getTag()) {
        case kLoginButton:
            removeErrorLine();
            post(notice::MSG_UI_SHOW_WAITTING);
            m_vecArgs = {m_pAccountField->getString(), m_pPasswordBox->getInputString()};
            connectServerLogin(m_vecArgs);
            break;
        case kRecoverButton:
            // The state moves on as soon as the request has been started; onFindPwdRet later puts
            // up the result without setting it.
            if (connectServerFindPwd()) setParentDialogState(StartLayer::kRecoveryResult);
            break;
        case kRegistrationButton:
            if (engine::Node* parent = getParent()) {
                // The new dialog is made before the old one is touched, so a failed build leaves
                // the screen and the parent's state as they were.
                if (UserLoginDialog* registration = DialogBoxWith(DIALOG_REGISTER)) {
                    // Keeps at most one registration dialog under this tag. The login dialog
                    // itself stays in place beneath the new one.
                    parent->removeChildByTag(StartLayer::kRegisterDialog);
                    parent->addChild(registration, 2, StartLayer::kRegisterDialog);
                    setParentDialogState(StartLayer::kRegisterDialog);
                }
            }
            break;
        default: break;
    }
}

void UserLoginDialog::connectServerLogin(std::vector<std::string> args)
{
    session_connect::logInAccount(args[0], args[1], true);
}

// The gender travels as the length of the list: two entries register a female player with gender
// 2, a third entry a male one with gender 1. The text of the third entry is not read. The random
// face is drawn to suit the same gender.
void UserLoginDialog::connectServerRegister(std::vector<std::string> args)
{
    const bool male = args.size() == 3;
    const std::uint16_t face = randomFace(accountRandom(), male);
    const std::uint8_t gender = male ? 1 : 2;
    session_connect::registerAccount(args[0], args[1], face, gender, true);
}

bool UserLoginDialog::connectServerFindPwd()
{
    const std::string account = m_pAccountField->getString();
    // An account name this short is dropped without a message; returning false keeps the caller
    // from changing the parent's state.
    if (account.size() <= kMaxIgnoredRecoveryBytes) return false;
    EntityMgr* entities = EntityMgr::instance();
    MsgDispatch* dispatch = entities->getMsgDispatch();
    if (!dispatch) return false;
    entities->getLogin()->setDialogFlag(true);
    // The connect no longer holds the screen still, so the waiting layer keeps taps away
    // while it runs.
    post(notice::MSG_UI_SHOW_WAITTING);
    // The server answers only the device the account was registered from.
    dispatch->recoverPassword(account, entities->m_strDeviceId.substr(0, protocol::MACHINE_ID_FIELD),
                              [account](bool sent) {
                                  // The callback captures a copy of the account and not the
                                  // dialog, so it does not depend on the dialog still existing.
                                  // The account is saved only once the request has gone out.
                                  if (sent) {
                                      stored_settings::setAccount(account);
                                      return;
                                  }
                                  engine::log("network faild...");
                                  // The waiting layer is taken down before the network failure is
                                  // announced.
                                  post(notice::MSG_UI_DISMASS_WAITTING);
                                  post(notice::MSG_UI_ANS_NETWORKSHUT);
                              });
    return true;
}

void UserLoginDialog::onFindPwdRet(engine::Ref* payload)
{
    auto* reply = dynamic_cast<tagGetPassObj*>(payload);
    // A payload of another type is ignored before anything on the screen changes.
    if (!reply) return;
    post(notice::MSG_UI_DISMASS_WAITTING);
    // From here on this dialog has left its parent; replaceWith keeps the object alive until the
    // callback has returned.
    UserLoginDialog* result = replaceWith(DIALOG_FIND_PASSWORD_RESULT, StartLayer::kRecoveryResult);
    if (!result) return;
    // The plain casts rely on buildRecoveryResult, which succeeds only after adding both labels
    // under these tags.
    auto* line = static_cast<engine::LabelTTF*>(result->getChildByTag(kResultLineTag));
    auto* detail = static_cast<engine::LabelTTF*>(result->getChildByTag(kResultDetailTag));
    // A nonzero result carries a message from the server, which takes the first line; the second
    // line is hidden because there is no password to show.
    if (reply->dwResult != 0) {
        line->setString(fieldText(reply->szMessage));
        detail->setVisible(false);
        return;
    }
    const std::string password = fieldText(reply->szPassword);
    stored_settings::setPassword(password);
    line->setString(ui::text("t125"));
    detail->setString(password);
}

void UserLoginDialog::findPasswordMenuSelect(engine::Ref*)
{
    // Read before the swap, since this dialog has no parent afterwards. The state changes only
    // when the login dialog really took its place.
    engine::Node* parent = getParent();
    if (!replaceWith(DIALOG_LOGIN, StartLayer::kLoginDialog)) return;
    if (auto* start = dynamic_cast<StartLayer*>(parent)) start->setDialogState(StartLayer::kLoginDialog);
}

// Puts a new dialog of the given type in this one's place under the same parent. Without a parent,
// or when the new dialog cannot be built, it returns null and leaves everything as it was.
UserLoginDialog* UserLoginDialog::replaceWith(eDialogType type, int tag)
{
    engine::Node* parent = getParent();
    UserLoginDialog* next = parent ? DialogBoxWith(type) : nullptr;
    if (!next) return nullptr;
    // Called from this dialog's own callbacks: it must outlive them.
    retain();
    // Balances the retain when the pool next drains, so removeFromParent below does not destroy
    // the object while its own code is running.
    autorelease();
    parent->addChild(next, 2, tag);
    removeFromParent(true);
    return next;
}

void UserLoginDialog::registerMenuSelect(engine::Ref* sender)
{
    setParentDialogState(StartLayer::kRegisterDialog);
    switch (static_cast<engine::Node*>(sender)->getTag()) {
        case kRegisterButton: {
            // Clears the message of an earlier attempt, so that error lines do not pile up.
            removeErrorLine();
            closeKeyboard();
            if (!checkRegisterInput()) break;
            post(notice::MSG_UI_SHOW_WAITTING);
            // Spaces are stripped just as in checkRegisterInput, so the text sent is the text that
            // was checked.
            m_vecArgs = {withoutSpaces(m_pAccountField->getString()), withoutSpaces(m_pPasswordField->getString())};
            // The added entry is what connectServerRegister takes as male.
            if (m_bMale) m_vecArgs.push_back(kMaleMarker);
            connectServerRegister(m_vecArgs);
            break;
        }
        case kMaleButton: chooseGender(true); break;
        case kFemaleButton: chooseGender(false); break;
        default: break;
    }
}

// Records the choice and swaps the pictures of both buttons together, so they show opposite
// states.
void UserLoginDialog::chooseGender(bool male)
{
    m_bMale = male ? 1 : 0;
    const char* maleFrame = male ? "nanwanjia1.png" : "nanwanjia2.png";
    const char* femaleFrame = male ? "nvwanjia2.png" : "nvwanjia1.png";
    // Each setter gets a newly made sprite, since a node can have only one parent.
    m_pMaleItem->setNormalImage(ui::pictureNamed(maleFrame));
    m_pMaleItem->setSelectedImage(ui::pictureNamed(maleFrame));
    m_pFemaleItem->setNormalImage(ui::pictureNamed(femaleFrame));
    m_pFemaleItem->setSelectedImage(ui::pictureNamed(femaleFrame));
}

// Removes spaces only: "ab 1 2" becomes "ab12". Tabs and other blanks stay in and are refused
// later by isValidUserName.
std::string UserLoginDialog::withoutSpaces(const std::string& text)
{
    std::string kept = text;
    kept.erase(std::remove(kept.begin(), kept.end(), ' '), kept.end());
    return kept;
}

// Empty text passes, because all_of holds for an empty range; length is tested separately by
// lengthFitsRegistration.
bool UserLoginDialog::isValidUserName(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), isAsciiLetterOrDigit);
}

bool UserLoginDialog::isValidPassword(const std::string& text) { return isValidUserName(text); }

// Judges both texts after removing spaces, so "ab 12" counts as four bytes. All failures show the
// same message.
bool UserLoginDialog::checkRegisterInput()
{
    const std::string account = withoutSpaces(m_pAccountField->getString());
    const std::string password = withoutSpaces(m_pPasswordField->getString());
    if (lengthFitsRegistration(account) && lengthFitsRegistration(password) && isValidUserName(account) &&
        isValidPassword(password))
        return true;
    showError("t108");
    return false;
}

// Remembers only the newest line, so callers run removeErrorLine first; an older line could no
// longer be reached through m_pErrorLabel.
void UserLoginDialog::showError(const char* key)
{
    engine::LabelTTF* line = ui::labelWithText(ui::text(key), 18, kNoticeColour);
    if (!line) return;
    line->setPosition(m_fWidth * 0.5f, m_fHeight * 0.67f);
    addChild(line, 3);
    m_pErrorLabel = line;
}

void UserLoginDialog::removeErrorLine()
{
    if (!m_pErrorLabel) return;
    m_pErrorLabel->removeFromParent(true);
    // Removal may destroy the label, so the pointer is cleared to keep the next call from using
    // it.
    m_pErrorLabel = nullptr;
}

// Does nothing when the dialog has no parent or sits under something other than a StartLayer.
void UserLoginDialog::setParentDialogState(int state)
{
    if (auto* start = dynamic_cast<StartLayer*>(getParent())) start->setDialogState(state);
}

void UserLoginDialog::closeDialogBox(engine::Ref*)
{
    closeKeyboard();
    ui::popOut(this, [this] { setTouchEnabled(false); });
}

void UserLoginDialog::registerWithTouchDispatcher()
{
    engine::Director::instance().getTouchDispatcher().addTargetedHandler(this, kTouchPriority, true);
}

bool UserLoginDialog::onTouchBegan(engine::Touch*)
{
    // A tap beside the fields closes the keyboard, as on the device.
    closeKeyboard();
    // Claiming each touch, together with the swallowing registration, keeps it from handlers of
    // less urgent priority, which makes the dialog modal.
    return true;
}
