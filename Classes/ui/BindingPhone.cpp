/*
 * Builds the dialog in two stages, first the frame with its buttons and warning labels, then the
 * two input rows, and from there runs on callbacks. A tap on a row attaches the keyboard to that
 * row's field; confirm reads both fields, lets checkEntries pick one warning or none, and passes
 * an accepted number to the session code, whose result comes back through answered. m_bSending
 * spans that wait. Cancel and a successful send both end in shrinkAway. The warning on show is
 * kept nowhere but in the visibility of the labels.
 */
#include "ui/BindingPhone.h"

#include <memory>

#include "core/GlobalUnits.h"
#include "core/StoredSettings.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "entity/SessionConnect.h"
#include "protocol/MobileNumber.h"
#include "ui/Widgets.h"

namespace {

const engine::Color3B kFieldColour(220, 220, 220);
const engine::Color3B kWarningColour(255, 96, 72);
const engine::Size kFieldBox(300, 36);
constexpr float kFieldFontSize = 24;
// The first row's warnings stand a little above its field, the second row's beside it.
constexpr float kFirstRowY = 0.6f;
constexpr float kSecondRowY = 0.48f;
// Row heights are fractions of the window, while warning positions are fractions of the frame
// picture, so equal values such as 0.48 need not mean the same height on screen.
constexpr float kFirstWarningY = 0.68f;
constexpr float kSecondWarningY = 0.48f;
constexpr float kWarningX = 0.86f;
// A sent binding takes the dialog away more slowly than a cancel.
constexpr float kSentShrinkSeconds = 1.2f;

}  // namespace

// Returns null when any part cannot be built. The result is autoreleased, so the caller must add
// it to a parent or retain it before the pool is drained.
BindingPhone* BindingPhone::createBindingDialog()
{
    auto* dialog = new BindingPhone();
    if (!dialog->initBindingDialog()) {
        // A plain delete is right here because the dialog has not been given to the autorelease
        // pool yet.
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

bool BindingPhone::initBindingDialog()
{
    if (!engine::Layer::init()) return false;
    const engine::Size window = engine::Director::instance().getWinSize();
    auto* shade = engine::LayerColor::create(engine::Color4B(66, 66, 66, 100), window.width, window.height);
    if (!shade) return false;
    addChild(shade, 0);
    if (!buildFrame(window) || !buildInputs(window)) return false;
    // Labels are created visible, so this hides all five. It uses them without a null check and
    // therefore has to follow a successful buildFrame.
    showWarning(Warning::None);

    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    return true;
}

bool BindingPhone::buildFrame(const engine::Size& window)
{
    m_pFrame = ui::pictureNamed("kuang.png");
    engine::Sprite* title = ui::pictureNamed("bangdingshoujihao.png");
    engine::LabelTTF* hint = ui::labelWithText(ui::text("t156"), 23, ui::kPanelTextColour);
    // Cancel and the cross share this handler, so both close the dialog in the same way.
    auto close = [this](engine::Ref* sender) { closeBindingDialog(sender); };
    engine::MenuItemSprite* confirm =
        ui::buttonNamed("queren1.png", "queren2.png", [this](engine::Ref* sender) { BindingShoujiqueding(sender); });
    engine::MenuItemSprite* cancel = ui::buttonNamed("quxiao1.png", "quxiao2.png", close);
    engine::MenuItemSprite* cross = ui::buttonNamed("cha1.png", "cha2.png", close);
    // All parts are checked before the first is attached. A missing picture therefore fails the
    // build with no half-filled frame, and the code below needs no further checks.
    if (!m_pFrame || !title || !hint || !confirm || !cancel || !cross) return false;
    m_pButtonMenu = engine::Menu::create({confirm, cancel, cross});
    if (!m_pButtonMenu) return false;

    // Everything added to the frame is placed in the frame's own coordinates, so title, buttons
    // and hint keep their places on the picture whatever the window size.
    const engine::Size frame = m_pFrame->getContentSize();
    m_pFrame->setPosition(window.width * 0.5f, window.height * 0.5f);
    addChild(m_pFrame, 1);
    title->setPosition(frame.width * 0.5f, frame.height * 0.9f);
    m_pFrame->addChild(title, 1);
    confirm->setPosition(frame.width * 2 / 3, 40);
    cancel->setPosition(frame.width / 3, 40);
    cross->setPosition(frame.width * 0.935f, frame.height * 0.9f);
    // With the menu at the origin, the positions given to the three buttons are frame coordinates
    // as they stand.
    m_pButtonMenu->setPosition(0, 0);
    m_pFrame->addChild(m_pButtonMenu, 1);
    hint->setPosition(frame.width * 0.5f, frame.height * 0.35f);
    m_pFrame->addChild(hint, 1);

    // Warnings of one row share one spot, two labels for the first row and three for the second,
    // so two shown together would overprint each other.
    m_pFirstNumberWarning = addWarning("t172", 15, kFirstWarningY);
    m_pFirstEmptyWarning = addWarning("t170", 18, kFirstWarningY);
    m_pSecondNumberWarning = addWarning("t172", 15, kSecondWarningY);
    m_pSecondEmptyWarning = addWarning("t170", 18, kSecondWarningY);
    m_pMismatchWarning = addWarning("t171", 18, kSecondWarningY);
    return m_pFirstNumberWarning && m_pFirstEmptyWarning && m_pSecondNumberWarning && m_pSecondEmptyWarning &&
        m_pMismatchWarning;
}

// Needs m_pFrame to be set, since the label is placed by the frame's size and becomes its child.
// The label is left visible; the caller's showWarning hides it.
engine::LabelTTF* BindingPhone::addWarning(const char* key, float fontSize, float y)
{
    engine::LabelTTF* warning = ui::labelWithText(ui::text(key), fontSize, kWarningColour);
    if (!warning) return nullptr;
    const engine::Size frame = m_pFrame->getContentSize();
    warning->setPosition(frame.width * kWarningX, frame.height * y);
    m_pFrame->addChild(warning, 1);
    return warning;
}

bool BindingPhone::buildInputs(const engine::Size& window)
{
    auto select = [this](engine::Ref* sender) { inputMenuSelect(sender); };
    // Normal and pressed looks are the same picture, so the box does not change under a finger.
    engine::MenuItemSprite* first = ui::buttonNamed("shurukuanglin.png", "shurukuanglin.png", select);
    engine::MenuItemSprite* second = ui::buttonNamed("shurukuanglin.png", "shurukuanglin.png", select);
    if (!first || !second) return false;
    // The tag is all that inputMenuSelect has to tell the rows apart; it must match the field
    // built at the same height.
    first->setTag(kFirstInput);
    first->setPosition(window.width * 0.5f, window.height * kFirstRowY);
    second->setTag(kSecondInput);
    second->setPosition(window.width * 0.5f, window.height * kSecondRowY);
    m_pInputMenu = engine::Menu::create({first, second});
    if (!m_pInputMenu) return false;
    m_pInputMenu->setPosition(0, 0);
    addChild(m_pInputMenu, 1);

    m_pFirstField = addField("t154", window.height * kFirstRowY);
    m_pSecondField = addField("t155", window.height * kSecondRowY);
    return m_pFirstField && m_pSecondField;
}

engine::TextFieldTTF* BindingPhone::addField(const char* placeholderKey, float y)
{
    engine::TextFieldTTF* field = engine::TextFieldTTF::textFieldWithPlaceHolder(
        ui::text(placeholderKey), kFieldBox, engine::TextHAlignment::Center, ui::kFontName, kFieldFontSize);
    if (!field) return nullptr;
    // Typed text and placeholder get the same colour, so only the wording tells them apart.
    field->setColor(kFieldColour);
    field->setColorSpaceHolder(kFieldColour);
    field->setVerticalAlignment(engine::TextVAlignment::Center);
    // Both rows open with the number last sent, whatever became of that binding.
    field->setString(stored_settings::phone());
    // Makes this dialog the judge of each insertion, through onTextFieldInsertText.
    field->setDelegate(this);
    field->setPosition(engine::Director::instance().getWinSize().width * 0.5f, y);
    addChild(field, 1);
    return field;
}

// --- typing ---------------------------------------------------------------------------------

void BindingPhone::inputMenuSelect(engine::Ref* sender)
{
    switch (static_cast<engine::Node*>(sender)->getTag()) {
        case kFirstInput: m_pFirstField->attachWithIME(); break;
        case kSecondInput: m_pSecondField->attachWithIME(); break;
        default: break;
    }
}

bool BindingPhone::onTextFieldInsertText(engine::TextFieldTTF* field, const std::string& text)
{
    // A newline is let through even in a full field, where the length test below would refuse it.
    if (text == "\n") return false;
    // True refuses the insertion. The whole text is taken or refused: one character short of the
    // limit, a single digit passes but a pasted pair is dropped entirely. Characters are counted
    // here, bytes in checkEntries.
    return field->getCharCount() + engine::utf8Length(text) > protocol::MOBILE_NUMBER_DIGITS;
}

void BindingPhone::closeKeyboard()
{
    for (engine::TextFieldTTF* field : {m_pFirstField, m_pSecondField})
        if (field->isAttachedWithIME()) field->detachWithIME();
}

// --- checking and sending -------------------------------------------------------------------

bool BindingPhone::isNumber(const std::string& text) { return protocol::isAllDigits(text); }

bool BindingPhone::isPhoneNumber(const std::string& text) { return protocol::hasMobilePrefix(text); }

// The order of the tests decides which warning wins. A first entry of the right length but with a
// letter in it, over an empty second row, gives SecondEmpty; FirstNumber appears only once the
// second row has the right length too.
BindingPhone::Warning BindingPhone::checkEntries(const std::string& first, const std::string& second)
{
    // Lengths are byte lengths: a number is that many ASCII digits, and nothing longer than
    // one fits the request's field whole.
    if (first.empty()) return Warning::FirstEmpty;
    if (first.size() != protocol::MOBILE_NUMBER_DIGITS) return Warning::FirstNumber;
    if (second.empty()) return Warning::SecondEmpty;
    if (second.size() != protocol::MOBILE_NUMBER_DIGITS) return Warning::SecondNumber;
    // Only the first entry's characters are examined, since the next test demands that the second
    // be identical. The prefix test says nothing about the remaining characters, so the digit test
    // is needed beside it.
    if (!isNumber(first) || !isPhoneNumber(first)) return Warning::FirstNumber;
    if (first != second) return Warning::Mismatch;
    return Warning::None;
}

void BindingPhone::BindingShoujiqueding(engine::Ref*)
{
    if (m_bSending) return;
    closeKeyboard();
    // The second field is the one sent. It equals the first whenever checkEntries returns None.
    const std::string number = m_pSecondField->getString();
    const Warning warning = checkEntries(m_pFirstField->getString(), number);
    // Called for None as well, which clears the warning left by an earlier attempt.
    showWarning(warning);
    const tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData();
    // Without a user record there is no account to bind to, and confirm ends without sending or
    // showing a warning.
    if (warning != Warning::None || !record) return;

    // The dialog outlives its panel until the worker has answered, even when the job is dropped.
    retain();
    // The deleter gives back the retain above when the last copy of the callback is destroyed,
    // whether or not it was ever called, so each confirm is balanced by exactly one release.
    std::shared_ptr<BindingPhone> keep(this, [](BindingPhone* dialog) { dialog->release(); });
    // The flag takes bindPhone's own result: false leaves confirm usable at once, true blocks it
    // until answered runs.
    m_bSending = session_connect::bindPhone(record->dwUserID, number, [keep](bool sent) { keep->answered(sent); });
}

void BindingPhone::answered(bool sent)
{
    m_bSending = false;
    // A failed connect shows nothing: the entries stay and confirm may be pressed again.
    if (sent) shrinkAway(kSentShrinkSeconds);
}

void BindingPhone::closeBindingDialog(engine::Ref*)
{
    // Closing does not recall a binding already on its way; its result still reaches answered.
    closeKeyboard();
    shrinkAway(ui::kPopupSeconds);
}

void BindingPhone::shrinkAway(float seconds)
{
    // Its buttons are done; the dialog still holds every touch until it is gone.
    m_pButtonMenu->setEnabled(false);
    // Disabled too, so that a tap on a row cannot raise the keyboard for a dialog that is leaving.
    m_pInputMenu->setEnabled(false);
    ui::popOut(
        this, [this] { setTouchEnabled(false); }, seconds);
}

// Sets all five labels from one value, so showing one warning hides the others.
void BindingPhone::showWarning(Warning warning)
{
    m_pFirstEmptyWarning->setVisible(warning == Warning::FirstEmpty);
    m_pFirstNumberWarning->setVisible(warning == Warning::FirstNumber);
    m_pSecondEmptyWarning->setVisible(warning == Warning::SecondEmpty);
    m_pSecondNumberWarning->setVisible(warning == Warning::SecondNumber);
    m_pMismatchWarning->setVisible(warning == Warning::Mismatch);
}

BindingPhone::Warning BindingPhone::shownWarning() const
{
    if (m_pFirstEmptyWarning->isVisible()) return Warning::FirstEmpty;
    if (m_pFirstNumberWarning->isVisible()) return Warning::FirstNumber;
    if (m_pSecondEmptyWarning->isVisible()) return Warning::SecondEmpty;
    if (m_pSecondNumberWarning->isVisible()) return Warning::SecondNumber;
    if (m_pMismatchWarning->isVisible()) return Warning::Mismatch;
    return Warning::None;
}

// There is no test against the frame, so a touch on the shade is claimed as well and does not
// close the dialog.
bool BindingPhone::onTouchBegan(engine::Touch*) { return true; }
