// Recipes turn one line of the picture list into a picture. Each recipe reads the line's
// parameters; a missing or wrong parameter is reported, never guessed.
#pragma once

#include "Canvas.h"
#include "Manifest.h"
#include "Text.h"

#include <functional>
#include <map>
#include <string>

namespace assetgen {

class RecipeInput {
public:
    RecipeInput(const PictureEntry& entry, TextRenderer& text) : entry_(entry), text_(text) {}

    const PictureEntry& entry() const { return entry_; }
    TextRenderer& text() const { return text_; }
    int width() const { return entry_.width; }
    int height() const { return entry_.height; }

    // Parameter readers; a failure is remembered and reported once the recipe returns.
    std::string text(const std::string& key) const;  // required
    std::string text(const std::string& key, const std::string& fallback) const;
    int number(const std::string& key, int low, int high) const;  // required, within low..high
    int number(const std::string& key, int low, int high, int fallback) const;
    Color color(const std::string& key, const std::string& fallback) const;  // a palette name
    std::string choice(const std::string& key, const std::vector<std::string>& allowed) const;

    const std::string& error() const { return error_; }
    void fail(const std::string& message) const
    {
        if (error_.empty()) error_ = message;
    }

private:
    const PictureEntry& entry_;
    TextRenderer& text_;
    mutable std::string error_;
};

using Recipe = std::function<void(const RecipeInput& in, Canvas& out)>;

// Every recipe by the name used in the picture list.
const std::map<std::string, Recipe>& recipes();

// Paints the picture of one entry; false (with `error`) for an unknown recipe or bad parameter.
bool paintPicture(const PictureEntry& entry, TextRenderer& text, Canvas& out, std::string& error);

// Registration of the recipe families (one per source file).
void addCardRecipes(std::map<std::string, Recipe>& into);
void addWidgetRecipes(std::map<std::string, Recipe>& into);
void addPanelRecipes(std::map<std::string, Recipe>& into);
void addSceneRecipes(std::map<std::string, Recipe>& into);
void addFigureRecipes(std::map<std::string, Recipe>& into);
void addEffectRecipes(std::map<std::string, Recipe>& into);

// Shared palette and drawing steps used by several families.
namespace palette {
Color named(const std::string& name, bool& ok);
extern const Color cardRed, cardBlack, cream, creamShade, ink;
}  // namespace palette

// Card pictures for illustrations; style is hand, table or out as in the card recipe.
Canvas cardFace(TextRenderer& text, int value, bool big, int width, int height, const std::string& style);
Canvas cardBack(TextRenderer& text, int width, int height);
// A glossy button body: base colour, darker when pressed, grey when disabled.
void drawButtonBody(Canvas& c, Rect r, float radius, Color base, const std::string& state);
// Text of one colour with an outline of another, for captions and the words on buttons.
TextStyle captionStyle(int size, Color fill, Color edge);
// Gold text with a dark outline, the look of every title and caption.
TextStyle titleStyle(int size, float top, float bottom);
// A gold coin with an embossed square hole.
void drawCoin(Canvas& c, Point centre, float radius);
// A paper coupon ticket that says what it is.
void drawCoupon(Canvas& c, TextRenderer& text, Rect r, Color tint);
// A chest, closed or opened, with the lid raised by `lift` pixels.
void drawChest(Canvas& c, Rect r, float lift, bool open, float glow);

}  // namespace assetgen
