#pragma once
// A label drawn from a strip of equally sized glyph pictures (digits, signs).
//
// The strip is a sprite frame of that name or else a standalone picture file; glyphs lie in
// it left to right (and row after row when the strip wraps), the first one showing
// `firstCharacter`. The label is (characters × glyph width) by glyph height; a character
// the strip has no glyph for takes its place but shows nothing.

#include "engine/Node.h"

#include <string>

namespace engine {

class SpriteFrame;

class LabelAtlas : public Node {
public:
    // Null (logged) when the strip cannot be found or a glyph size is not positive.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int glyphWidth, int glyphHeight,
                              char firstCharacter);
    ~LabelAtlas() override;

    void setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    // Glyph index within the strip for a character, or -1 when the strip has none.
    int glyphIndex(char character) const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    LabelAtlas() = default;

private:
    bool initWithStrip(SpriteFrame* strip, int glyphWidth, int glyphHeight, char firstCharacter);

    SpriteFrame* m_strip = nullptr;
    std::string m_text;
    int m_glyphWidth = 0;
    int m_glyphHeight = 0;
    int m_columns = 0;
    int m_glyphCount = 0;
    unsigned char m_firstCharacter = '0';
};

}  // namespace engine
