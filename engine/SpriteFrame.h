#pragma once
// One picture: a rectangle of a texture, possibly trimmed and turned in its sheet.
//
// `rect` is in texture pixels with the origin at the top left, with the width and height the
// frame occupies in the sheet (already swapped when `rotated`: the frame then lies in the
// sheet turned 90° clockwise). `offset` is how far the trimmed rectangle's centre lies from
// the untrimmed picture's centre (y up) and `originalSize` is the untrimmed size, which is
// what a sprite showing the frame measures.

#include "engine/EngineTypes.h"
#include "engine/Ref.h"

#include <string>

namespace engine {

class Texture;

class SpriteFrame : public Ref {
public:
    // Autoreleased (main thread). Null without a texture.
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    // An untrimmed, unturned part of a texture.
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect);
    // The whole texture as one frame.
    static SpriteFrame* createWithTexture(Texture* texture);
    // The whole standalone picture `fileName`, through the texture cache; null when missing.
    static SpriteFrame* createWithPicture(const std::string& fileName);

    ~SpriteFrame() override;
    // Not autoreleased: for threads other than the main one (the caller owns one reference).
    bool init(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);

    Texture* texture() const { return m_texture; }
    const Rect& rect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    const Vec2& offset() const { return m_offset; }
    const Size& originalSize() const { return m_originalSize; }
    // The trimmed picture's size as shown (unturned).
    Size trimmedSize() const { return m_rotated ? Size(m_rect.size.height, m_rect.size.width) : m_rect.size; }

private:
    Texture* m_texture = nullptr;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
};

}  // namespace engine
