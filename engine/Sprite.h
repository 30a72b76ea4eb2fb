#pragma once
// A node showing one sprite frame (or a rectangle of a texture).
//
// The sprite measures the frame's untrimmed size; the trimmed pixels are drawn where the
// frame's offset puts them inside it, and flipping mirrors them around the centre. Frames that
// lie turned in their sheet are drawn upright.

#include "engine/Node.h"
#include "engine/Renderer.h"

#include <string>

namespace engine {

class SpriteFrame;
class Texture;

class Sprite : public Node {
public:
    static Sprite* create();
    // A standalone picture through the texture cache; null when it cannot be loaded.
    static Sprite* create(const std::string& fileName);
    // Null (logged) when the frame is not in the sprite-frame cache.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    ~Sprite() override;

    bool initWithSpriteFrame(SpriteFrame* frame);

    void setDisplayFrame(SpriteFrame* frame) override;
    SpriteFrame* getDisplayFrame() const override { return m_frame; }
    void setSpriteFrame(SpriteFrame* frame) { setDisplayFrame(frame); }
    SpriteFrame* displayFrame() const { return m_frame; }
    // True when `frame` shows the same pixels as the current frame.
    bool isFrameDisplayed(const SpriteFrame* frame) const;
    // Shows the frame registered under `frameName`; false (nothing changes) when there is none.
    bool setDisplayFrameWithName(const std::string& frameName);

    Texture* getTexture() const;
    // Shows `rect` of the current texture (texture pixels, origin top left) unturned and
    // untrimmed; the content size becomes the rectangle's size.
    void setTextureRect(const Rect& rect);
    Rect getTextureRect() const;
    bool isTextureRectRotated() const;

    void setFlipX(bool flip) { m_flipX = flip; }
    void setFlipY(bool flip) { m_flipY = flip; }
    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }

    void setBlendMode(BlendMode mode) { m_blend = mode; }
    BlendMode getBlendMode() const { return m_blend; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    // Centred, whichever way the sprite is made: a subclass built with `new` lines up with
    // the pictures of the factories.
    Sprite();

private:
    SpriteFrame* m_frame = nullptr;
    bool m_flipX = false;
    bool m_flipY = false;
    BlendMode m_blend = BlendMode::Alpha;
};

// The quad showing `frame` over a node whose content size is the frame's untrimmed size.
TexturedQuad frameQuad(const SpriteFrame& frame, bool flipX, bool flipY, const AffineTransform& nodeToWorld);

// The part `part` (points of the upright, untrimmed-free frame, origin top left) of a frame's
// rectangle as it lies in the sheet, turned when the frame is.
Rect framePartInSheet(const SpriteFrame& frame, const Rect& part);

}  // namespace engine
