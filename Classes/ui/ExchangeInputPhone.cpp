/*
 * Runs the small box over the exchange box, either with two number fields or with a message that
 * the coupons do not suffice. Confirming numbers checks the two entries against each other,
 * submits through ExchangeBox::requestExchange and, once that accepts, stores the number and
 * closes. Confirming the message sends the player to a game through the lobby. The box finds the
 * lobby, the tips and the dimming through its parent, so those steps need it to be still attached.
 */
#include "ui/ExchangeInputPhone.h"

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/StoredSettings.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "foundation/TextFormat.h"
#include "msgDispatch/MsgDispatch.h"
#include "protocol/LoginProtocol.h"
#include "ui/ExchangeBox.h"
#include "ui/HallLayer.h"
#include "ui/LobbyPopups.h"
#include "ui/Widgets.h"

namespace {

const engine::Color3B kTextColour(255, 197, 113);
constexpr int kDepth = 3;

// Plain comparisons, so bytes of non-ASCII characters and full-width digits fail too. Empty text
// does not count as digits.
bool allDigits(const std::string& text)
{
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return !text.empty();
}

}  // namespace

ExchangeInputPhone* ExchangeInputPhone::create(int kind, int tier)
{
    // The kinds have a gap: 1 is refused here like any other unknown value.
    if (kind != kNotEnoughCoupons && kind != kPhoneNumber && kind != kQQNumber) return nullptr;
    // confirmNumber later narrows the tier to eight bits, relying on this range.
    if (tier < 0 || tier >= static_cast<int>(protocol::COUPON_TIERS)) return nullptr;
    return finishCreate(new ExchangeInputPhone(kind, tier));
}

// The cut comes before the check, so "123456789012345abc" gives "123456789012345", while "12a"
// gives an empty text.
std::string ExchangeInputPhone::numberToSend(const std::string& typed)
{
    const std::string digits = typed.substr(0, kNumberDigits);
    return allDigits(digits) ? digits : std::string();
}

// The stored text passes the same check as typed text, so one with other characters comes back
// empty. Any kind but kQQNumber reads the phone number, and a phone number that is too short is
// still returned: confirmNumber tests the length itself.
std::string ExchangeInputPhone::storedNumber(int kind)
{
    return numberToSend(kind == kQQNumber ? stored_settings::contactQQ() : stored_settings::contactPhone());
}

bool ExchangeInputPhone::init()
{
    if (!engine::Layer::init()) return false;
    const engine::Size window = engine::Director::instance().getWinSize();
    engine::Sprite* frame = ui::pictureNamed("kuang.png");
    // Kinds 0, 2 and 3 map to the title pictures 0, 1 and 2.
    const int title = m_nKind == kNotEnoughCoupons ? 0 : m_nKind == kQQNumber ? 2 : 1;
    engine::Sprite* heading = ui::pictureNamed("Exchange_InputTitle" + std::to_string(title) + ".png");
    auto closeBox = [this](engine::Ref* sender) { OnCloseBtClicked(sender); };
    engine::MenuItemSprite* close = ui::buttonNamed("cha1.png", "cha2.png", closeBox);
    engine::MenuItemSprite* confirm =
        ui::buttonNamed("queren1.png", "queren2.png", [this](engine::Ref* sender) { OnConfirmBtClicked(sender); });
    engine::MenuItemSprite* cancel = ui::buttonNamed("quxiao1.png", "quxiao2.png", closeBox);
    m_pButtons = engine::Menu::create({close, confirm, cancel});
    if (!frame || !heading || !close || !confirm || !cancel || !m_pButtons) return false;

    frame->setPosition(window.width * 0.5f, window.height * 0.5f);
    addChild(frame, kDepth);
    heading->setPosition(window.width * 0.5f, window.height * 0.78f);
    addChild(heading, kDepth);
    // The buttons hang in a menu at the frame's origin, so they are placed by the frame's size,
    // while the heading and the fields are placed by the window's.
    const engine::Size size = frame->getContentSize();
    close->setPosition(size.width * 0.935f, size.height * 0.9f);
    confirm->setPosition(size.width * 2 / 3, 40);
    cancel->setPosition(size.width / 3, 40);
    m_pButtons->setPosition(0, 0);
    m_pButtons->setTouchPriority(kButtonPriority);
    frame->addChild(m_pButtons, kDepth);

    if (m_nKind == kNotEnoughCoupons) {
        engine::LabelTTF* message =
            ui::boxedLabel(formatText(ui::text("t166"), {"\n", "\n"}), 24, engine::Size(size.width * 0.85f, 0),
                           engine::TextHAlignment::Center, engine::TextVAlignment::Center);
        if (!message) return false;
        message->setColor(kTextColour);
        message->setPosition(window.width * 0.5f, window.height * 0.55f);
        addChild(message, kDepth);
    } else if (!buildNumberFields(window)) {
        return false;
    }
    setTouchMode(engine::TouchMode::OneByOne);
    return true;
}

bool ExchangeInputPhone::buildNumberFields(const engine::Size& window)
{
    const bool qq = m_nKind == kQQNumber;
    engine::TextFieldTTF* first = addField(qq ? "t204" : "t167", window.height * 0.63f);
    engine::TextFieldTTF* second = addField(qq ? "t205" : "t168", window.height * 0.5f);
    engine::LabelTTF* hint = ui::labelWithText(ui::text(qq ? "t206" : "t169"), 16, kTextColour);
    if (!first || !second || !hint) return false;
    hint->setPosition(window.width * 0.5f, window.height * 0.4f);
    addChild(hint, kDepth);
    // confirmNumber reads the fields back by these indices.
    track(0, first);
    track(1, second);
    // Both fields get the last number, so the two entries already match and a returning player can
    // confirm without typing.
    const std::string last = storedNumber(m_nKind);
    if (!last.empty()) {
        first->setString(last);
        second->setString(last);
    }
    return true;
}

engine::TextFieldTTF* ExchangeInputPhone::addField(const char* placeholderKey, float y)
{
    const engine::Size window = engine::Director::instance().getWinSize();
    engine::Sprite* bar = ui::pictureNamed("Exchange_InputBar.png");
    if (!bar) return nullptr;
    // Field and bar share a centre, so 24 less width leaves 12 free at each end.
    const engine::Size box(bar->getContentSize().width - 24, bar->getContentSize().height);
    engine::TextFieldTTF* field = engine::TextFieldTTF::textFieldWithPlaceHolder(
        ui::text(placeholderKey), box, engine::TextHAlignment::Center, ui::kFontName, 24);
    if (!field) return nullptr;
    // The bar joins the layer before the field: at equal depth the later child is drawn on top.
    bar->setPosition(window.width * 0.5f, y);
    addChild(bar, kDepth);
    field->setColor(kTextColour);
    field->setVerticalAlignment(engine::TextVAlignment::Center);
    field->setDelegate(this);
    field->setPosition(window.width * 0.5f, y);
    addChild(field, kDepth);
    return field;
}

// True refuses the whole insertion and does not shorten it: with 30 characters in the field, 2
// more are taken and 3 are turned away. Both sides count characters, not bytes.
bool ExchangeInputPhone::onTextFieldInsertText(engine::TextFieldTTF* field, const std::string& text)
{
    return field->getCharCount() + engine::utf8Length(text) > kFieldLimit;
}

void ExchangeInputPhone::OnConfirmBtClicked(engine::Ref*)
{
    if (m_nKind == kNotEnoughCoupons) {
        confirmNotEnough();
    } else {
        confirmNumber();
    }
}

void ExchangeInputPhone::confirmNumber()
{
    const bool qq = m_nKind == kQQNumber;
    const std::string first = trackedField(0)->getString();
    if (first.empty()) return showTip(qq ? "t207" : "t170");
    // Compares the full texts, so entries that differ only after the fifteenth character are
    // refused as well. An empty second field also ends here.
    if (first != trackedField(1)->getString()) return showTip("t171");
    const std::string number = numberToSend(first);
    // A phone number needs 10 to 15 digits; a QQ number may have as few as one.
    if (number.empty() || (!qq && number.size() < kShortestPhone)) return showTip(qq ? "t208" : "t172");
    // Refused while another exchange is in flight: the box stays for another try.
    if (!ExchangeBox::requestExchange(qq ? protocol::EXCHANGE_QQ_COIN : protocol::EXCHANGE_PHONE_CARD, number,
                                      static_cast<std::uint8_t>(m_nTier)))
        return;
    // Stored only once the request is accepted, so a refused try leaves the last number as it was.
    // What is stored is the shortened number that was sent.
    if (qq) {
        stored_settings::setContactQQ(number);
    } else {
        stored_settings::setContactPhone(number);
    }
    close();
}

void ExchangeInputPhone::confirmNotEnough()
{
    // Looked up while the box is still attached; after its removal there is no parent to search
    // from.
    LobbyPopupHost* lobby = LobbyPopupHost::of(getParent());
    MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch();
    const tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData();
    if (!lobby || !dispatch || !record) {
        engine::log("exchange: no lobby to start a game from");
        return;
    }
    // With gold enough for a room the player goes to play for coupons; without, the lobby's
    // play-now shows the bankruptcy screen over the exchange box.
    if (dispatch->getLevelbyScore(record->lGold) != 0) {
        getParent()->setVisible(false);
        lobby->EnterGame();
        return;
    }
    // Removed from inside its own button's callback: it lives until the frame is over.
    retain();
    autorelease();
    lobby->EnterGame();
    // Must come before the removal: hiding lifts the dimming through the parent, which is gone
    // afterwards.
    setVisible(false);
    removeFromParent(true);
}

void ExchangeInputPhone::OnCloseBtClicked(engine::Ref*) { close(); }

void ExchangeInputPhone::close()
{
    // No second tap reaches the buttons while the box shrinks away.
    m_pButtons->setEnabled(false);
    setTouchEnabled(false);
    releaseKeyboard();
    ui::popOut(this, nullptr);
    // The exchange box underneath is what the player sees next, so the lobby is told that it is
    // the open popup again.
    if (LobbyPopupHost* lobby = LobbyPopupHost::of(getParent())) lobby->setOpenPopup(HallLayer::kExchangeBox);
}

// The tip is drawn by the exchange box; under any other parent it is dropped.
void ExchangeInputPhone::showTip(const char* key) const
{
    if (auto* box = dynamic_cast<ExchangeBox*>(getParent())) box->ShowTip(ui::text(key));
}

// Showing turns only the touches back on; it does not bring back the dimming, which whoever opens
// the box has to show.
void ExchangeInputPhone::setVisible(bool visible)
{
    KeyboardNotificationLayer::setVisible(visible);
    setTouchEnabled(visible);
    if (visible) return;
    releaseKeyboard();
    // A box that is not attached yet has no parent and so no shade to lift.
    if (engine::Node* parent = getParent())
        if (engine::Node* shade = parent->getChildByTag(ExchangeBox::kInputShadeTag)) shade->setVisible(false);
}
