// Chinese and Latin text drawn from the CJK font into canvases, with outlines and shadows.
#pragma once

#include "Canvas.h"

#include <SDL_ttf.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace assetgen {

struct TextStyle {
    int size = 24;
    bool bold = true;
    Paint fill = solid(Color::rgb(0xFFFFFF));
    std::optional<Color> outlineColor;  // drawn behind the fill, `outlineWidth` pixels wide
    int outlineWidth = 2;
    std::optional<Color> shadowColor;  // drawn below and right of everything else
    int shadowOffset = 2;
};

struct TextMask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
};

class TextRenderer {
public:
    TextRenderer() = default;
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Opens the font file; false (with `error` set) when it cannot be read.
    bool open(const std::string& fontPath, std::string& error);

    TextMask render(const std::string& text, int size, bool bold, int outline);
    // Draws the text centred on (cx, cy); the size shrinks until the text fits maxWidth.
    void drawCentered(Canvas& canvas, const std::string& text, float cx, float cy, TextStyle style, float maxWidth = 0);
    // The size at which the text is at most maxWidth wide (never above `size`).
    int fittingSize(const std::string& text, int size, bool bold, float maxWidth);

private:
    TTF_Font* font(int size, bool bold, int outline);

    std::string path_;
    std::map<std::tuple<int, bool, int>, TTF_Font*> fonts_;
};

}  // namespace assetgen
