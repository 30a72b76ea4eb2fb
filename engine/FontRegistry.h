#pragma once
// Font names to font files, and opened fonts.
//
// The game names its fonts ("HelveticaNeue-Bold", "GeezaPro"); every name without a file of
// its own uses the default font file, which covers CJK text. A font is opened once per
// (file, pixel size) and kept. Measuring needs no window and no video driver.
// Main thread only (the text shaper is not re-entrant).

#include <map>
#include <mutex>
#include <string>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Texture;

class FontRegistry {
public:
    static FontRegistry& instance();
    ~FontRegistry();

    static constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    void setDefaultFontFile(const std::string& path);
    const std::string& defaultFontFile() const { return m_defaultFile; }
    void setFontFile(const std::string& fontName, const std::string& path);
    std::string fontFileFor(const std::string& fontName) const;

    // The open font, or null (logged once per file and size) when it cannot be opened.
    TTF_Font* font(const std::string& fontName, float size);

    // Pixel width and height of one line of UTF-8 text; false when the font is unavailable.
    bool measure(const std::string& fontName, float size, const std::string& text, int& width, int& height);
    // Height of a line (ascent to descent plus gap) in pixels, 0 when the font is unavailable.
    int lineSkip(const std::string& fontName, float size);

    // One line of text drawn white on transparent, to be tinted when drawn; a new texture the
    // caller owns (one reference), or null when the font is unavailable or the text empty.
    Texture* renderLine(const std::string& fontName, float size, const std::string& text);

    // Closes every open font (the text engine stays initialised).
    void closeAll();

private:
    FontRegistry() = default;
    bool ensureTextEngine();

    std::string m_defaultFile = kDefaultFontFile;
    std::map<std::string, std::string> m_files;
    std::map<std::pair<std::string, int>, TTF_Font*> m_fonts;
    bool m_ttfReady = false;
};

// Font sizes are points of the design frame; fonts open at whole pixel sizes, at least 1.
int fontPixelSize(float size);

}  // namespace engine
