#pragma once
// The exchange box's number input: the player types the phone or QQ number a prize goes to,
// twice, and confirms; the number is checked here before any request is made. For a prize
// the player cannot pay for, the same box says so instead and offers a game to win coupons.
//
// It lives under the exchange box (tag HallLayer::kExchangeInput) until closed, which
// hides it; its buttons take touches before its fields' layer does.

#include <string>

#include "engine/TextFieldTTF.h"
#include "ui/KeyboardNotificationLayer.h"

namespace engine {
class Menu;
}

class ExchangeInputPhone : public KeyboardNotificationLayer, public engine::TextFieldDelegate {
public:
    enum Kind : int { kNotEnoughCoupons = 0, kPhoneNumber = 2, kQQNumber = 3 };
    static constexpr int kButtonPriority = -1000;
    // Only this many characters of a number are looked at and sent.
    static constexpr std::size_t kNumberDigits = 15;
    static constexpr std::size_t kShortestPhone = 10;
    // A field takes no more characters than this; a paste that would pass it is refused.
    static constexpr std::size_t kFieldLimit = 32;

    static ExchangeInputPhone* create(int kind, int tier);
    bool init() override;

    void OnConfirmBtClicked(engine::Ref* sender);
    void OnCloseBtClicked(engine::Ref* sender);

    int kind() const { return m_nKind; }
    int tier() const { return m_nTier; }
    engine::Menu* buttons() const { return m_pButtons; }

    // The number last used for `kind` (a number kind), when it is one that could be sent.
    static std::string storedNumber(int kind);
    // The digits to send for what the player typed: its first kNumberDigits characters, all
    // decimal digits; empty when one is not.
    static std::string numberToSend(const std::string& typed);

    // Hiding also gives up the keyboard and lifts the exchange box's dimming.
    void setVisible(bool visible) override;
    bool onTextFieldInsertText(engine::TextFieldTTF* field, const std::string& text) override;

protected:
    ExchangeInputPhone(int kind, int tier) : m_nKind(kind), m_nTier(tier) {}

private:
    bool buildNumberFields(const engine::Size& window);
    engine::TextFieldTTF* addField(const char* placeholderKey, float y);
    void confirmNumber();
    void confirmNotEnough();
    void showTip(const char* key) const;
    void close();

    int m_nKind;
    int m_nTier;
    engine::Menu* m_pButtons = nullptr;
};
