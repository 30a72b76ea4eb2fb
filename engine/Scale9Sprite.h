#pragma once
// A picture stretched to any size in nine slices, so that a frame keeps its border: the four
// corners keep their size, the top and bottom edges stretch sideways, the left and right
// edges upwards and the middle both ways.
//
// The inner rectangle is the middle slice, in points of the upright, untrimmed picture with
// the origin at its top left. A node smaller than the picture's corners shrinks the corners
// in proportion. Trimmed and turned frames are cut as they lie in their sheet.
#include "engine/Node.h"

#include <string>

namespace engine {

class SpriteFrame;

class Scale9Sprite : public Node {
public:
    // Null when there is no frame or the inner rectangle does not lie inside the picture.
    static Scale9Sprite* create(SpriteFrame* frame, const Rect& insideRect);
    // Null (logged) when the frame is not in the sprite-frame cache.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& frameName, const Rect& insideRect);
    ~Scale9Sprite() override;

    // The size the picture is stretched to (the content size).
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    const Rect& getInsideRect() const { return m_inside; }
    SpriteFrame* getSpriteFrame() const { return m_frame; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Scale9Sprite() = default;

private:
    bool initWithFrame(SpriteFrame* frame, const Rect& insideRect);

    SpriteFrame* m_frame = nullptr;
    Rect m_inside;
};

}  // namespace engine
