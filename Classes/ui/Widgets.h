#pragma once
// Building blocks shared by the screens and popups: pictures and buttons from sprite-frame
// names, labels in the game's font, and the pop-in / pop-out of every popup.

#include <functional>
#include <string>

#include "engine/EngineTypes.h"
#include "engine/LabelTTF.h"
#include "engine/MenuItem.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

namespace ui {

inline constexpr char kFontName[] = "HelveticaNeue-Bold";
// Text laid on the dark dialog frame: a warm white that reads on it without glaring.
inline constexpr engine::Color3B kPanelTextColour(255, 244, 214);
// Popups grow from nothing to full size, and shrink away, over this long.
inline constexpr float kPopupSeconds = 0.6f;

// A sprite showing the frame `name` (the fallback frame when it is missing); null only when
// no frame at all is registered.
engine::Sprite* pictureNamed(const std::string& name);

// A button showing `normal`, and `pressed` while held.
engine::MenuItemSprite* buttonNamed(const std::string& normal, const std::string& pressed,
                                    engine::MenuItem::Callback callback);

engine::LabelTTF* labelWithText(const std::string& text, float fontSize, const engine::Color3B& color);
engine::LabelTTF* boxedLabel(const std::string& text, float fontSize, const engine::Size& box,
                             engine::TextHAlignment horizontal, engine::TextVAlignment vertical);
// Makes a boxed label's text fit its box, `margin` clear of its top and bottom: a smaller
// font, down to `smallestFontSize`, and when even that is too big the text is cut and ends
// with an ellipsis.
void fitInBox(engine::LabelTTF* label, float smallestFontSize, float margin = 0);
// Makes a label without a box no wider than `width`, the same way.
void fitInWidth(engine::LabelTTF* label, float width, float smallestFontSize);

// The fixed text of `key`, or an empty text when the table lacks it.
std::string text(const char* key);

// Scales `popup` from 0 to 1 with a back-out easing.
void popIn(engine::Node* popup);
// Scales `popup` to 0 with a back-in easing, then hides it and runs `finished` (may be empty).
void popOut(engine::Node* popup, std::function<void()> finished, float seconds = kPopupSeconds);

}  // namespace ui
