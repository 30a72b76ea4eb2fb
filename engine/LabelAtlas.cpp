#include "engine/LabelAtlas.h"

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
    const Size upright = strip->trimmedSize();
    if (glyphWidth <= 0 || glyphHeight <= 0 || glyphWidth > upright.width || glyphHeight > upright.height) return false;
    assignRetained(m_strip, strip);
    m_glyphWidth = glyphWidth;
    m_glyphHeight = glyphHeight;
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
    const int index = static_cast<int>(static_cast<unsigned char>(character)) - m_firstCharacter;
    return index >= 0 && index < m_glyphCount ? index : -1;
}

void LabelAtlas::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        const int index = glyphIndex(m_text[i]);
        if (index < 0) continue;
        const Rect glyph(static_cast<float>(index % m_columns * m_glyphWidth),
                         static_cast<float>(index / m_columns * m_glyphHeight), static_cast<float>(m_glyphWidth),
                         static_cast<float>(m_glyphHeight));
        TexturedQuad quad;
        quad.texture = m_strip->texture();
        quad.sourceRect = framePartInSheet(*m_strip, glyph);
        quad.sourceRotated = m_strip->isRotated();
        quad.size = Size(static_cast<float>(m_glyphWidth), static_cast<float>(m_glyphHeight));
        quad.tint = getDisplayedColor();
        quad.opacity = getDisplayedOpacity();
        quad.transform = AffineTransform::translation(static_cast<float>(i * m_glyphWidth), 0).concat(nodeToWorld);
        renderer.drawQuad(quad);
    }
}

}  // namespace engine
