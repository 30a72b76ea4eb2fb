/*
 * Keeps the typed text apart from what the label draws. Setters and edits change the stored fields
 * and then call refresh(), which picks placeholder, text or dots and the matching colour. Text
 * from the input method passes the delegate's hooks first, while setString() replaces it without
 * asking.
 */
#include "engine/TextFieldTTF.h"

namespace engine {
namespace {

constexpr const char* kPasswordDot = "\xE2\x80\xA2";  // U+2022 BULLET

}  // namespace

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                     float fontSize)
{
    return textFieldWithPlaceHolder(placeholder, Size(), TextHAlignment::Left, fontName, fontSize);
}

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                     TextHAlignment alignment, const std::string& fontName,
                                                     float fontSize)
{
    TextFieldTTF* field = finishCreate(new TextFieldTTF());
    if (!field) return nullptr;
    field->setAnchorPoint(Vec2(0.5f, 0.5f));
    field->m_placeholder = placeholder;
    field->initWithString(placeholder, fontName, fontSize, dimensions, alignment, TextVAlignment::Top);
    field->refresh();
    return field;
}

void TextFieldTTF::refresh()
{
    if (m_input.empty()) {
        // The base class is named explicitly because this class's setColor() calls refresh() and
        // would recurse without end.
        LabelTTF::setColor(m_placeholderColor);
        setDisplayedText(m_placeholder);
        return;
    }
    LabelTTF::setColor(m_textColor);
    if (!m_secure) {
        setDisplayedText(m_input);
        return;
    }
    std::string dots;
    // Counts characters, not bytes: "añb" takes four bytes in UTF-8 but shows three dots.
    for (std::size_t i = utf8Length(m_input); i > 0; --i) dots += kPasswordDot;
    setDisplayedText(dots);
}

void TextFieldTTF::setString(const std::string& text)
{
    m_input = text;
    refresh();
}

void TextFieldTTF::setPlaceHolder(const std::string& placeholder)
{
    m_placeholder = placeholder;
    refresh();
}

void TextFieldTTF::setColorSpaceHolder(const Color3B& color)
{
    m_placeholderColor = color;
    refresh();
}

void TextFieldTTF::setColor(const Color3B& color)
{
    m_textColor = color;
    refresh();
}

void TextFieldTTF::setSecureTextEntry(bool secure)
{
    m_secure = secure;
    refresh();
}

// The hook returns true to refuse, hence the negation; without a delegate attaching is allowed.
bool TextFieldTTF::canAttachWithIME() { return !(m_delegate && m_delegate->onTextFieldAttachWithIME(this)); }

bool TextFieldTTF::canDetachWithIME() { return !(m_delegate && m_delegate->onTextFieldDetachWithIME(this)); }

// Only the part before the first newline is added: "ab\ncd" appends "ab", then handles the
// newline, and "cd" is dropped. Refusing the text does not stop the newline from being handled.
void TextFieldTTF::insertText(const std::string& text)
{
    const std::size_t newline = text.find('\n');
    const std::string typed = text.substr(0, newline);
    if (!typed.empty() && !(m_delegate && m_delegate->onTextFieldInsertText(this, typed))) {
        m_input += typed;
        refresh();
    }
    if (newline == std::string::npos) return;
    // The return key ends the input unless the delegate wants the newline itself.
    if (m_delegate && m_delegate->onTextFieldInsertText(this, "\n")) return;
    detachWithIME();
}

void TextFieldTTF::deleteBackward()
{
    if (m_input.empty()) return;
    // Splitting into characters keeps a multi-byte one whole: "añ" is three bytes, its last
    // character takes two, and the erase from position 1 leaves "a".
    const std::vector<std::string> characters = utf8Characters(m_input);
    const std::string& last = characters.back();
    if (m_delegate && m_delegate->onTextFieldDeleteBackward(this, last)) return;
    m_input.erase(m_input.size() - last.size());
    refresh();
}

}  // namespace engine
