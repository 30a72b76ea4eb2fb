/*
 * Draws a string by cutting equally sized cells out of one picture. Creation finds the strip and
 * works out its grid; setting the text stores it and resizes the node; drawing maps each byte to a
 * cell and sends a quad for what is visible of it. Drawing uses the strip without a null check, so
 * it depends on initWithStrip() having succeeded, as create() ensures.
 */
#include "engine/LabelAtlas.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"

namespace engine {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int glyphWidth, int glyphHeight,
                               char firstCharacter)
{
    SpriteFrame* strip = SpriteFrameCache::instance().spriteFrameByName(charMapFile);
    if (!strip) strip = SpriteFrame::createWithPicture(charMapFile);
    if (!strip) {
        log("LabelAtlas: no glyph strip \"%s\"", charMapFile.c_str());
        return nullptr;
    }
    LabelAtlas* label = finishCreate(new LabelAtlas());
    if (!label) return nullptr;
    if (!label->initWithStrip(strip, glyphWidth, glyphHeight, firstCharacter)) {
        log("LabelAtlas: glyphs of %d x %d do not fit the strip \"%s\"", glyphWidth, glyphHeight, charMapFile.c_str());
        return nullptr;
    }
    label->setString(text);
    return label;
}

LabelAtlas::~LabelAtlas()
{
    if (m_strip) m_strip->release();
}

bool LabelAtlas::initWithStrip(SpriteFrame* strip, int glyphWidth, int glyphHeight, char firstCharacter)
{
    // Glyphs are cut from the picture as drawn, before its sheet trimmed the blank margins.
    const Size upright = strip->originalSize();
    // Past this test the grid has at least one column and one row, so draw() never divides by a
    // zero m_columns.
    if (glyphWidth <= 0 || glyphHeight <= 0 || glyphWidth > upright.width || glyphHeight > upright.height) return false;
    assignRetained(m_strip, strip);
    m_glyphWidth = glyphWidth;
    m_glyphHeight = glyphHeight;
    // Whole cells only: a strip of 125 x 32 with glyphs of 12 x 16 gives 10 columns and 2 rows, so
    // 20 glyphs, and the 5 left over at the right are not used.
    m_columns = static_cast<int>(upright.width) / glyphWidth;
    m_glyphCount = m_columns * (static_cast<int>(upright.height) / glyphHeight);
    m_firstCharacter = static_cast<unsigned char>(firstCharacter);
    return true;
}

void LabelAtlas::setString(const std::string& text)
{
    m_text = text;
    setContentSize(Size(static_cast<float>(text.size() * m_glyphWidth), static_cast<float>(m_glyphHeight)));
}

int LabelAtlas::glyphIndex(char character) const
{
    // The unsigned cast keeps bytes from 128 up positive. With '0' first, '7' gives 55 - 48 = 7.
    const int index = static_cast<int>(static_cast<unsigned char>(character)) - m_firstCharacter;
    return index >= 0 && index < m_glyphCount ? index : -1;
}

void LabelAtlas::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    // Where the trimmed picture lies within the untrimmed one (points, origin top left).
    const Size whole = m_strip->originalSize();
    const Size trimmed = m_strip->trimmedSize();
    // The offset runs between the centres of the whole and the trimmed picture with y up, hence
    // the minus. Whole width 100, trimmed 80 and offset 4 give a left edge of 10 + 4 = 14.
    const Rect kept((whole.width - trimmed.width) / 2 + m_strip->offset().x,
                    (whole.height - trimmed.height) / 2 - m_strip->offset().y, trimmed.width, trimmed.height);
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        const int index = glyphIndex(m_text[i]);
        if (index < 0) continue;
        // With 10 columns of 12 x 16 glyphs, index 13 is column 3, row 1, so its cell starts at
        // 36, 16.
        const Rect cell(static_cast<float>(index % m_columns * m_glyphWidth),
                        static_cast<float>(index / m_columns * m_glyphHeight), static_cast<float>(m_glyphWidth),
                        static_cast<float>(m_glyphHeight));
        // What the sheet kept of the glyph; a glyph trimmed away entirely is blank.
        const float left = std::max(cell.getMinX(), kept.getMinX());
        const float top = std::max(cell.getMinY(), kept.getMinY());
        const float right = std::min(cell.getMaxX(), kept.getMaxX());
        const float bottom = std::min(cell.getMaxY(), kept.getMaxY());
        if (right <= left || bottom <= top) continue;
        TexturedQuad quad;
        quad.texture = m_strip->texture();
        quad.sourceRect =
            framePartInSheet(*m_strip, Rect(left - kept.getMinX(), top - kept.getMinY(), right - left, bottom - top));
        quad.sourceRotated = m_strip->isRotated();
        quad.size = Size(right - left, bottom - top);
        quad.tint = getDisplayedColor();
        quad.opacity = getDisplayedOpacity();
        const float x = static_cast<float>(i * m_glyphWidth) + (left - cell.getMinX());
        // Cells are measured downwards and nodes upwards, so the glyph is raised by the blank
        // trimmed off below it.
        const float y = cell.getMaxY() - bottom;
        quad.transform = AffineTransform::translation(x, y).concat(nodeToWorld);
        renderer.drawQuad(quad);
    }
}

}  // namespace engine
