/*
 * Draws text through SDL_ttf as alpha masks and paints them on a canvas. font() opens a font on
 * first use for each combination of size, weight and outline and keeps it until the destructor
 * closes them all, which must happen before TTF_Quit. open() has to come first, since it sets the
 * path that font() reads. drawCentered() shrinks the size to fit, renders the masks and paints
 * shadow, outline and fill in that order.
 */
#include "Text.h"

#include <algorithm>

namespace assetgen {

TextRenderer::~TextRenderer()
{
    for (auto& entry : fonts_) TTF_CloseFont(entry.second);
}

bool TextRenderer::open(const std::string& fontPath, std::string& error)
{
    path_ = fontPath;
    if (!font(24, false, 0)) {
        error = "cannot open the font " + fontPath + ": " + TTF_GetError();
        return false;
    }
    return true;
}

TTF_Font* TextRenderer::font(int size, bool bold, int outline)
{
    auto key = std::make_tuple(size, bold, outline);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) return found->second;
    TTF_Font* f = TTF_OpenFontIndex(path_.c_str(), size, 0);
    if (!f) return nullptr;
    TTF_SetFontStyle(f, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    TTF_SetFontOutline(f, outline);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_[key] = f;
    return f;
}

TextMask TextRenderer::render(const std::string& text, int size, bool bold, int outline)
{
    TextMask mask;
    TTF_Font* f = font(size, bold, outline);
    if (!f || text.empty()) return mask;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return mask;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return mask;
    mask.width = rgba->w;
    mask.height = rgba->h;
    mask.alpha.resize(size_t(mask.width) * mask.height);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
        // RGBA32 fixes the byte order in memory, so the alpha is the fourth byte on every machine;
        // rows are stepped by pitch, which can be wider than the pixels.
        for (int x = 0; x < rgba->w; ++x) mask.alpha[size_t(y) * mask.width + x] = row[4 * x + 3];
    }
    SDL_FreeSurface(rgba);
    return mask;
}

int TextRenderer::fittingSize(const std::string& text, int size, bool bold, float maxWidth)
{
    if (maxWidth <= 0) return size;
    // 8 is the floor: it is returned even when the text is still too wide at that size.
    while (size > 8) {
        int w = 0, h = 0;
        TTF_Font* f = font(size, bold, 0);
        if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0 || w <= maxWidth) break;
        --size;
    }
    return size;
}

void TextRenderer::drawCentered(Canvas& canvas, const std::string& text, float cx, float cy, TextStyle style,
                                float maxWidth)
{
    int reserve = (style.outlineColor ? 2 * style.outlineWidth : 0);
    // The default maxWidth of 0 ends up at zero or below here, which fittingSize() takes as no
    // limit.
    style.size = fittingSize(text, style.size, style.bold, maxWidth - reserve);
    TextMask body = render(text, style.size, style.bold, 0);
    if (body.width == 0) return;
    int x = int(std::lround(cx - body.width / 2.0f));
    int y = int(std::lround(cy - body.height / 2.0f));
    if (style.shadowColor) {
        int spread = style.outlineColor ? style.outlineWidth : 0;
        // An outlined mask is larger by the outline's width on each side, so it is placed that
        // much further up and left to stay centred on the body.
        TextMask shadow = spread ? render(text, style.size, style.bold, spread) : body;
        canvas.drawMask(shadow.alpha, shadow.width, shadow.height, x - spread + style.shadowOffset,
                        y - spread + style.shadowOffset, solid(*style.shadowColor));
    }
    if (style.outlineColor) {
        TextMask edge = render(text, style.size, style.bold, style.outlineWidth);
        canvas.drawMask(edge.alpha, edge.width, edge.height, x - style.outlineWidth, y - style.outlineWidth,
                        solid(*style.outlineColor));
    }
    canvas.drawMask(body.alpha, body.width, body.height, x, y, style.fill);
}

}  // namespace assetgen
