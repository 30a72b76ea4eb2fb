/*
 * Shows one sprite frame on a node and turns it into a textured quad when drawn. The factories
 * that take a picture build or look up a SpriteFrame and pass it through createWithSpriteFrame to
 * setDisplayFrame, where the held frame and the content size change together. Texture, rectangle
 * and rotation are read back from that frame, so a sprite without one reports null, an empty Rect
 * and false.
 */
#include "engine/Sprite.h"

#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

namespace engine {

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite* Sprite::create() { return finishCreate(new Sprite()); }

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    if (!frame) return nullptr;
    Sprite* sprite = create();
    if (sprite) sprite->initWithSpriteFrame(frame);
    return sprite;
}

Sprite* Sprite::create(const std::string& fileName)
{
    Texture* texture = TextureCache::instance().addImage(fileName);
    if (!texture) return nullptr;
    return createWithTexture(texture);
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName)
{
    SpriteFrame* frame = SpriteFrameCache::instance().spriteFrameByName(frameName);
    if (!frame) {
        log("Sprite: no sprite frame \"%s\"", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite* Sprite::createWithTexture(Texture* texture)
{
    // A null texture gives a null frame, which createWithSpriteFrame turns into a null sprite.
    return createWithSpriteFrame(SpriteFrame::createWithTexture(texture));
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect)
{
    return createWithSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

Sprite::~Sprite()
{
    if (m_frame) m_frame->release();
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    if (!frame) return false;
    setDisplayFrame(frame);
    return true;
}

void Sprite::setDisplayFrame(SpriteFrame* frame)
{
    if (!frame) return;
    // This reference keeps the frame alive while it is shown; the destructor gives it back.
    assignRetained(m_frame, frame);
    setContentSize(frame->originalSize());
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const
{
    if (!frame || !m_frame) return false;
    // setTextureRect makes a new frame object on each call, so equal pixels can sit behind
    // different pointers. Offset and untrimmed size are not compared.
    return frame == m_frame ||
        (frame->texture() == m_frame->texture() && frame->rect() == m_frame->rect() &&
         frame->isRotated() == m_frame->isRotated());
}

bool Sprite::setDisplayFrameWithName(const std::string& frameName)
{
    SpriteFrame* frame = SpriteFrameCache::instance().spriteFrameByName(frameName);
    if (!frame) return false;
    setDisplayFrame(frame);
    return true;
}

Texture* Sprite::getTexture() const { return m_frame ? m_frame->texture() : nullptr; }

void Sprite::setTextureRect(const Rect& rect)
{
    Texture* texture = getTexture();
    if (!texture) return;
    // The new frame takes its own reference to the texture before the old frame is let go, so the
    // texture outlives the swap.
    setDisplayFrame(SpriteFrame::createWithTexture(texture, rect));
}

Rect Sprite::getTextureRect() const { return m_frame ? m_frame->rect() : Rect(); }

bool Sprite::isTextureRectRotated() const { return m_frame && m_frame->isRotated(); }

TexturedQuad frameQuad(const SpriteFrame& frame, bool flipX, bool flipY, const AffineTransform& nodeToWorld)
{
    const Size trimmed = frame.trimmedSize();
    const Size whole = frame.originalSize();
    const float offsetX = flipX ? -frame.offset().x : frame.offset().x;
    const float offsetY = flipY ? -frame.offset().y : frame.offset().y;
    // For a 60 × 40 trimmed picture in a 100 × 80 whole with offset (10, -5), left is 20 + 10 = 30
    // and bottom is 20 - 5 = 15. With flipX, left becomes 10, the margin that was on the right.
    const float left = (whole.width - trimmed.width) / 2 + offsetX;
    const float bottom = (whole.height - trimmed.height) / 2 + offsetY;

    TexturedQuad quad;
    quad.texture = frame.texture();
    quad.sourceRect = frame.rect();
    quad.sourceRotated = frame.isRotated();
    quad.size = trimmed;
    quad.flipX = flipX;
    quad.flipY = flipY;
    // The shift is in the node's own units, so it comes before nodeToWorld and scales and turns
    // with the node.
    quad.transform = AffineTransform::translation(left, bottom).concat(nodeToWorld);
    return quad;
}

Rect framePartInSheet(const SpriteFrame& frame, const Rect& part)
{
    const Rect& sheet = frame.rect();
    if (!frame.isRotated())
        return Rect(sheet.origin.x + part.origin.x, sheet.origin.y + part.origin.y, part.size.width, part.size.height);
    // Turned 90° clockwise: the upright point (u, v) lies at (sheetWidth - v, u) in the sheet.
    const float sheetWidth = sheet.size.width;
    // The part's lower edge becomes its left edge here. In a turned 40 × 60 sheet rectangle at
    // (100, 50), the part (10, 5, 20, 8) lies at x = 100 + 40 - 5 - 8 = 127, y = 60, and measures
    // 8 × 20.
    return Rect(sheet.origin.x + sheetWidth - part.origin.y - part.size.height, sheet.origin.y + part.origin.x,
                part.size.height, part.size.width);
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (!m_frame) return;
    TexturedQuad quad = frameQuad(*m_frame, m_flipX, m_flipY, nodeToWorld);
    quad.tint = getDisplayedColor();
    quad.opacity = getDisplayedOpacity();
    quad.blend = m_blend;
    renderer.drawQuad(quad);
}

}  // namespace engine
