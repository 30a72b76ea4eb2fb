#pragma once
// A label the player types into through the input method.
//
// While empty it shows its placeholder in the placeholder colour; otherwise the typed text in
// the label's colour, or one dot per character in password mode. Typed text arrives through
// the IME dispatcher once the field is attached; a "\n" in it ends the input (the field
// detaches). The delegate may refuse each step: every hook returns true to refuse.

#include "engine/IMEDispatcher.h"
#include "engine/LabelTTF.h"

namespace engine {

class TextFieldTTF;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool onTextFieldAttachWithIME(TextFieldTTF*) { return false; }
    virtual bool onTextFieldDetachWithIME(TextFieldTTF*) { return false; }
    virtual bool onTextFieldInsertText(TextFieldTTF*, const std::string& /*text*/) { return false; }
    // `deleted` is the character about to go.
    virtual bool onTextFieldDeleteBackward(TextFieldTTF*, const std::string& /*deleted*/) { return false; }
};

class TextFieldTTF : public LabelTTF, public IMEDelegate {
public:
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                  float fontSize);
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                  TextHAlignment alignment, const std::string& fontName,
                                                  float fontSize);

    void setDelegate(TextFieldDelegate* delegate) { m_delegate = delegate; }
    TextFieldDelegate* getDelegate() const { return m_delegate; }

    // The typed text (not what is shown).
    void setString(const std::string& text) override;
    const std::string& getString() const override { return m_input; }
    std::size_t getCharCount() const { return utf8Length(m_input); }

    void setPlaceHolder(const std::string& placeholder);
    const std::string& getPlaceHolder() const { return m_placeholder; }
    void setColorSpaceHolder(const Color3B& color);
    const Color3B& getColorSpaceHolder() const { return m_placeholderColor; }
    // The colour of typed text.
    void setColor(const Color3B& color) override;

    void setSecureTextEntry(bool secure);
    bool isSecureTextEntry() const { return m_secure; }
    // What the field shows right now.
    const std::string& shownText() const { return displayedText(); }
    bool isShowingPlaceHolder() const { return m_input.empty(); }

    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;

protected:
    TextFieldTTF() = default;

private:
    void refresh();

    TextFieldDelegate* m_delegate = nullptr;
    std::string m_input;
    std::string m_placeholder;
    Color3B m_textColor;
    Color3B m_placeholderColor = Color3B(127, 127, 127);
    bool m_secure = false;
};

}  // namespace engine
