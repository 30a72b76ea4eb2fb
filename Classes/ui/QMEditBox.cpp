/*
 * Holds the real text in m_strInput and uses the visible string for either typing or stars.
 */
#include "ui/QMEditBox.h"

#include "engine/Log.h"

QMEditBox* QMEditBox::create(const std::string& placeholder, const engine::Size& box, const std::string& fontName,
                             float fontSize)
{
    QMEditBox* field = finishCreate(new QMEditBox());
    if (!field) return nullptr;
    field->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    field->initWithString("", fontName, fontSize, box, engine::TextHAlignment::Left, engine::TextVAlignment::Center);
    field->setPlaceHolder(placeholder);
    return field;
}

bool QMEditBox::attachWithIME()
{
    // Clears the stars first, or they would become part of the typed text.
    setString("");
    return engine::TextFieldTTF::attachWithIME();
}

bool QMEditBox::detachWithIME()
{
    engine::log("detachWithIME");
    return engine::TextFieldTTF::detachWithIME();
}

void QMEditBox::didDetachWithIME()
{
    engine::TextFieldTTF::didDetachWithIME();
    // Read before showStars() overwrites the visible string; afterwards the typed text could not
    // be recovered from it.
    m_strInput = engine::TextFieldTTF::getString();
    showStars();
}

void QMEditBox::setInputString(const std::string& text)
{
    m_strInput = text;
    showStars();
}

// Counts characters, not bytes: a two-byte UTF-8 letter gives one star.
void QMEditBox::showStars() { setString(std::string(engine::utf8Length(m_strInput), '*')); }
