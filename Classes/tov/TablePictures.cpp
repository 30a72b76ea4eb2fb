/*
 * Builds card picture names and the sprites, labels and buttons made from them. The card functions
 * only produce names; sprite and show look the frame up, and button builds on sprite.
 */
#include "tov/TablePictures.h"

#include <cstdio>

#include "core/ScreenHelpers.h"
#include "engine/LabelTTF.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "foundation/ConfigMgr.h"
#include "rules/Card.h"

namespace table_picture {
namespace {

// Both patterns must hold exactly one %d, which takes the card's value: a small card of value 7
// with the hand patterns gives "ui_zipx7.png".
std::string cardPicture(const char* smallPattern, const char* bigPattern, uint8_t card)
{
    char name[40];
    std::snprintf(name, sizeof name, isBigCard(card) ? bigPattern : smallPattern, cardValue(card));
    return name;
}

}  // namespace

std::string handCard(uint8_t card) { return cardPicture("ui_zipx%d.png", "ui_zipd%d.png", card); }

std::string tableCard(uint8_t card) { return cardPicture("acount_zipxx%d.png", "acount_zipxd%d.png", card); }

// The validity check comes first because an unknown card has no value to put into a name.
std::string outCard(uint8_t card)
{
    return isValidCard(card) ? cardPicture("out_zipx%d.png", "out_zipd%d.png", card) : kOutCardBack;
}

engine::Sprite* sprite(const std::string& name)
{
    engine::SpriteFrame* frame = spriteFrame(name);
    return frame ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
}

// Without any frame the target keeps the picture it has.
void show(engine::Sprite& target, const std::string& name)
{
    if (engine::SpriteFrame* frame = spriteFrame(name)) target.setDisplayFrame(frame);
}

engine::LabelTTF* label(const std::string& text, float fontSize, const engine::Color3B& colour)
{
    engine::LabelTTF* made = engine::LabelTTF::create(text, kFontName, fontSize);
    if (made) made->setColor(colour);
    return made;
}

engine::MenuItemSprite* button(const std::string& normal, const std::string& pressed,
                               std::function<void(engine::Ref*)> pressedCallback)
{
    engine::Sprite* up = sprite(normal);
    engine::Sprite* down = sprite(pressed);
    // Only the normal picture is required; a null pressed picture is passed on as it is.
    if (!up) return nullptr;
    return engine::MenuItemSprite::create(up, down, nullptr, std::move(pressedCallback));
}

// A missing key gives null, from which a std::string must not be built.
std::string text(const char* key)
{
    const char* found = ConfigMgr::instance()->text(key);
    return found ? found : "";
}

}  // namespace table_picture
