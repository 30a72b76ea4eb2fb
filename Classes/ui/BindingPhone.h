#pragma once
// The phone-binding dialog of the free-reward panel: the player types a mobile number twice,
// the dialog checks both entries, and a valid number goes to the login server, which binds it
// to the account and pays the binding reward once. The lobby shows the server's answer; this
// dialog only sends.
//
// A refused entry shows exactly one warning beside the row at fault and keeps both entries for
// correction. While a binding is on its way out, confirming again does nothing. The fields
// take no more characters than a mobile number has, and nothing but a valid number is sent,
// so the request's 32-byte fields always hold the whole number.
//
// Modal: its own handler claims and swallows every touch; its menus, registered after it at
// the same priority, are asked first.

#include <string>

#include "engine/Layer.h"
#include "engine/TextFieldTTF.h"

namespace engine {
class LabelTTF;
class Menu;
}  // namespace engine

class BindingPhone : public engine::Layer, public engine::TextFieldDelegate {
public:
    static constexpr int kTouchPriority = -128;
    // The two input boxes, by the tag of their menu item.
    enum Input : int { kFirstInput = 0, kSecondInput = 1 };
    // The warnings, each beside its row; at most one is shown.
    enum class Warning { None, FirstEmpty, FirstNumber, SecondEmpty, SecondNumber, Mismatch };

    static BindingPhone* createBindingDialog();
    bool initBindingDialog();

    void inputMenuSelect(engine::Ref* sender);
    // Checks both entries and, when they hold one valid number, sends the binding.
    void BindingShoujiqueding(engine::Ref* sender);
    // Cancel and close: the dialog shrinks away and stays a hidden child of its panel.
    void closeBindingDialog(engine::Ref* sender);

    static bool isNumber(const std::string& text);
    // Only the carrier's prefix is looked at.
    static bool isPhoneNumber(const std::string& text);
    // The warning the two entries call for; None when `first` may be sent.
    static Warning checkEntries(const std::string& first, const std::string& second);

    engine::TextFieldTTF* firstField() const { return m_pFirstField; }
    engine::TextFieldTTF* secondField() const { return m_pSecondField; }
    // The warning shown, None when none is.
    Warning shownWarning() const;
    bool isSending() const { return m_bSending; }

    bool onTextFieldInsertText(engine::TextFieldTTF* field, const std::string& text) override;
    bool onTouchBegan(engine::Touch* touch) override;

protected:
    BindingPhone() = default;

private:
    bool buildFrame(const engine::Size& window);
    bool buildInputs(const engine::Size& window);
    engine::TextFieldTTF* addField(const char* placeholderKey, float y);
    engine::LabelTTF* addWarning(const char* key, float fontSize, float y);
    void showWarning(Warning warning);
    void closeKeyboard();
    void answered(bool sent);
    // Shrinks the dialog away over `seconds`, then hides it with its touch handling off.
    void shrinkAway(float seconds);

    engine::Node* m_pFrame = nullptr;
    engine::Menu* m_pButtonMenu = nullptr;
    engine::Menu* m_pInputMenu = nullptr;
    engine::LabelTTF* m_pFirstNumberWarning = nullptr;
    engine::LabelTTF* m_pSecondNumberWarning = nullptr;
    engine::LabelTTF* m_pFirstEmptyWarning = nullptr;
    engine::LabelTTF* m_pSecondEmptyWarning = nullptr;
    engine::LabelTTF* m_pMismatchWarning = nullptr;
    engine::TextFieldTTF* m_pFirstField = nullptr;
    engine::TextFieldTTF* m_pSecondField = nullptr;
    bool m_bSending = false;
};
