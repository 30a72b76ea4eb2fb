#pragma once
// The masked password field of the login dialog. While the keyboard is open it shows what is
// typed; once closed it keeps the text aside and shows one star per character. Opening it
// again starts from an empty text.

#include <string>

#include "engine/TextFieldTTF.h"

class QMEditBox : public engine::TextFieldTTF {
public:
    static QMEditBox* create(const std::string& placeholder, const engine::Size& box, const std::string& fontName,
                             float fontSize);

    bool attachWithIME() override;
    bool detachWithIME() override;
    // However the keyboard closes (the field is left, another field takes it, return).
    void didDetachWithIME() override;

    void setInputString(const std::string& text);
    const std::string& getInputString() const { return m_strInput; }

protected:
    QMEditBox() = default;

private:
    void showStars();

    std::string m_strInput;
};
