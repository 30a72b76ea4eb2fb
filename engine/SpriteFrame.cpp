/*
 * Builds reference-counted frames that tie a rectangle to a texture: the factories all funnel into
 * create, which relies on init to refuse a null texture.
 */
#include "engine/SpriteFrame.h"

#include "engine/Texture.h"
#include "engine/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize)
{
    auto* frame = new SpriteFrame();
    if (!frame->init(texture, rect, rotated, offset, originalSize)) {
        // Drops the only reference, which frees the half-made frame.
        frame->release();
        return nullptr;
    }
    // The caller must retain the frame to keep it beyond the current autorelease pool.
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect)
{
    // With no offset and the rectangle's own size as the untrimmed size, a sprite places the
    // picture with no margins.
    return create(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture)
{
    // Checked here because the size is read from the texture before create could refuse it.
    if (!texture) return nullptr;
    const Rect whole(0, 0, static_cast<float>(texture->pixelsWide()), static_cast<float>(texture->pixelsHigh()));
    return createWithTexture(texture, whole);
}

SpriteFrame* SpriteFrame::createWithPicture(const std::string& fileName)
{
    return createWithTexture(TextureCache::instance().addImage(fileName));
}

SpriteFrame::~SpriteFrame()
{
    if (m_texture) m_texture->release();
}

bool SpriteFrame::init(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize)
{
    if (!texture) return false;
    assignRetained(m_texture, texture);
    m_rect = rect;
    m_rotated = rotated;
    m_offset = offset;
    m_originalSize = originalSize;
    return true;
}

}  // namespace engine
