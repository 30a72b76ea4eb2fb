#pragma once
// The pictures, labels and buttons the table views are built of. Every picture is a sprite
// frame of the loaded sheets, looked up by name; a missing one shows the fallback frame, so a
// wrong name is visible on the table instead of breaking the view that asked for it.
//
// Cards have three faces: the hand's ("ui_zip..."), the table's, small enough for discards and
// weaves ("acount_zip..."), and the large one in the middle of the table ("out_zip...").

#include <cstdint>
#include <functional>
#include <string>

#include "engine/EngineTypes.h"

namespace engine {
class LabelTTF;
class MenuItemSprite;
class Ref;
class Sprite;
}  // namespace engine

namespace table_picture {

inline constexpr char kFontName[] = "HelveticaNeue-Bold";
// The large face-down card and the table's face-down card.
inline constexpr char kOutCardBack[] = "out_zipxbm.png";
inline constexpr char kTableCardBack[] = "acount_zipbxx.png";

// The hand picture of a card ("ui_zipx<v>.png" small, "ui_zipd<v>.png" big).
std::string handCard(uint8_t card);
// The table picture of a card ("acount_zipxx<v>.png" small, "acount_zipxd<v>.png" big).
std::string tableCard(uint8_t card);
// The large picture of a card ("out_zipx<v>.png", "out_zipd<v>.png"); face down for a byte
// that is not a card (0 shows a card face down).
std::string outCard(uint8_t card);

// A sprite of the frame `name` (the fallback frame when it is missing); null only when no
// frame at all is registered.
engine::Sprite* sprite(const std::string& name);
// Shows the frame `name` (or the fallback) on `target`.
void show(engine::Sprite& target, const std::string& name);

engine::LabelTTF* label(const std::string& text, float fontSize, const engine::Color3B& colour);
// A button showing `normal`, and `pressed` while held.
engine::MenuItemSprite* button(const std::string& normal, const std::string& pressed,
                               std::function<void(engine::Ref*)> pressedCallback);

// The fixed text of `key` from the text table; empty when the table lacks it.
std::string text(const char* key);

}  // namespace table_picture
