/*
 * Opens fonts on demand and uses them to measure and draw lines of text. Requests go through
 * font(), which maps the name to a file and the size to whole pixels, then looks for that pair in
 * a cache before opening anything. Drawn text passes from an SDL surface through an Image into a
 * Texture. closeAll empties the cache, after which pointers handed out earlier by font() must not
 * be used.
 */
#include "engine/FontRegistry.h"

#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Texture.h"

#include <SDL_ttf.h>

#include <cmath>

namespace engine {

int fontPixelSize(float size)
{
    // Written as a negated comparison so that NaN also ends up at 1. Halves round away from zero:
    // 12.5 opens at 13.
    if (!(size >= 1.0f)) return 1;
    if (size > 1000.0f) return 1000;
    return static_cast<int>(std::lround(size));
}

FontRegistry& FontRegistry::instance()
{
    static FontRegistry registry;
    return registry;
}

FontRegistry::~FontRegistry() { closeAll(); }

bool FontRegistry::ensureTextEngine()
{
    if (!m_ttfReady) {
        // The library is started only if nothing else has done so. A failure leaves m_ttfReady
        // false, so the next request tries again.
        if (TTF_WasInit() == 0 && TTF_Init() != 0) {
            log("FontRegistry: the text engine cannot start: %s", TTF_GetError());
            return false;
        }
        m_ttfReady = true;
    }
    return true;
}

void FontRegistry::setDefaultFontFile(const std::string& path) { m_defaultFile = path; }

void FontRegistry::setFontFile(const std::string& fontName, const std::string& path) { m_files[fontName] = path; }

std::string FontRegistry::fontFileFor(const std::string& fontName) const
{
    auto found = m_files.find(fontName);
    return found == m_files.end() ? m_defaultFile : found->second;
}

TTF_Font* FontRegistry::font(const std::string& fontName, float size)
{
    // Keyed by file and not by font name, so names that share a file share one open font per pixel
    // size.
    const auto key = std::make_pair(fontFileFor(fontName), fontPixelSize(size));
    auto found = m_fonts.find(key);
    if (found != m_fonts.end()) return found->second;
    if (!ensureTextEngine()) return nullptr;
    TTF_Font* opened = TTF_OpenFont(key.first.c_str(), key.second);
    if (!opened) log("FontRegistry: cannot open \"%s\" at %d: %s", key.first.c_str(), key.second, TTF_GetError());
    // A failed open is remembered too, so the log line and the file probe happen once.
    m_fonts[key] = opened;
    return opened;
}

bool FontRegistry::measure(const std::string& fontName, float size, const std::string& text, int& width, int& height)
{
    width = height = 0;
    TTF_Font* opened = font(fontName, size);
    if (!opened) return false;
    // Empty text is zero wide but still one font height tall.
    if (text.empty()) {
        height = TTF_FontHeight(opened);
        return true;
    }
    return TTF_SizeUTF8(opened, text.c_str(), &width, &height) == 0;
}

int FontRegistry::lineSkip(const std::string& fontName, float size)
{
    TTF_Font* opened = font(fontName, size);
    return opened ? TTF_FontLineSkip(opened) : 0;
}

Texture* FontRegistry::renderLine(const std::string& fontName, float size, const std::string& text)
{
    if (text.empty()) return nullptr;
    TTF_Font* opened = font(fontName, size);
    if (!opened) return nullptr;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(opened, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) {
        log("FontRegistry: cannot draw text: %s", TTF_GetError());
        return nullptr;
    }
    Image image;
    const bool converted = image.initWithSurface(rendered);
    // Freed before the result is tested, so success and failure both release it; the image holds
    // its own copy of the pixels.
    SDL_FreeSurface(rendered);
    if (!converted) return nullptr;
    auto* texture = new Texture();
    texture->initWithImage(image);
    return texture;
}

void FontRegistry::closeAll()
{
    // Failed opens are stored as null and have nothing to close; clearing them too lets a later
    // request try those files again.
    for (auto& entry : m_fonts)
        if (entry.second) TTF_CloseFont(entry.second);
    m_fonts.clear();
}

}  // namespace engine
