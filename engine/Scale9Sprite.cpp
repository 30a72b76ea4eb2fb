#include "engine/Scale9Sprite.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"

namespace engine {
namespace {

// One axis of the nine slices: where the three slices lie in the picture and where they are
// drawn in the node.
struct SliceAxis {
    float source[4];
    float destination[4];
};

// `before` and `after` are the border widths along the axis; the node's `length` takes the
// middle's stretch, or squeezes both borders when it is shorter than they are together.
SliceAxis sliceAxis(float pictureLength, float before, float middle, float length)
{
    const float after = pictureLength - before - middle;
    const float borders = before + after;
    const float squeeze = borders > length && borders > 0 ? length / borders : 1;
    return {{0, before, before + middle, pictureLength}, {0, before * squeeze, length - after * squeeze, length}};
}

}  // namespace

Scale9Sprite* Scale9Sprite::create(SpriteFrame* frame, const Rect& insideRect)
{
    auto* sprite = new Scale9Sprite();
    if (!sprite->initWithFrame(frame, insideRect)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& frameName, const Rect& insideRect)
{
    SpriteFrame* frame = SpriteFrameCache::instance().spriteFrameByName(frameName);
    if (!frame) {
        log("Scale9Sprite: no sprite frame \"%s\"", frameName.c_str());
        return nullptr;
    }
    return create(frame, insideRect);
}

Scale9Sprite::~Scale9Sprite()
{
    if (m_frame) m_frame->release();
}

bool Scale9Sprite::initWithFrame(SpriteFrame* frame, const Rect& insideRect)
{
    if (!frame || !Node::init()) return false;
    const Size picture = frame->originalSize();
    const bool inside = insideRect.getMinX() >= 0 && insideRect.getMinY() >= 0 && insideRect.size.width >= 0 &&
        insideRect.size.height >= 0 && insideRect.getMaxX() <= picture.width && insideRect.getMaxY() <= picture.height;
    if (!inside) {
        log("Scale9Sprite: inner rectangle (%g, %g, %g, %g) outside the %g x %g picture", insideRect.origin.x,
            insideRect.origin.y, insideRect.size.width, insideRect.size.height, picture.width, picture.height);
        return false;
    }
    frame->retain();
    m_frame = frame;
    m_inside = insideRect;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(picture);
    return true;
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    const Size picture = m_frame->originalSize();
    const Size size = getContentSize();
    const SliceAxis across = sliceAxis(picture.width, m_inside.origin.x, m_inside.size.width, size.width);
    // Picture rows run downwards from the top; the node's y runs upwards.
    const SliceAxis down = sliceAxis(picture.height, m_inside.origin.y, m_inside.size.height, size.height);

    // Where the trimmed pixels lie in the untrimmed picture (origin top left).
    const Size trimmed = m_frame->trimmedSize();
    const float trimLeft = (picture.width - trimmed.width) / 2 + m_frame->offset().x;
    const float trimTop = (picture.height - trimmed.height) / 2 - m_frame->offset().y;

    TexturedQuad quad;
    quad.texture = m_frame->texture();
    quad.sourceRotated = m_frame->isRotated();
    quad.tint = getDisplayedColor();
    quad.opacity = getDisplayedOpacity();
    for (int row = 0; row < 3; ++row) {
        const float top = std::max(down.source[row], trimTop);
        const float bottom = std::min(down.source[row + 1], trimTop + trimmed.height);
        const float rowLength = down.source[row + 1] - down.source[row];
        if (bottom <= top || rowLength <= 0) continue;
        const float yScale = (down.destination[row + 1] - down.destination[row]) / rowLength;
        const float nodeTop = size.height - down.destination[row] - (top - down.source[row]) * yScale;
        for (int column = 0; column < 3; ++column) {
            const float left = std::max(across.source[column], trimLeft);
            const float right = std::min(across.source[column + 1], trimLeft + trimmed.width);
            const float columnLength = across.source[column + 1] - across.source[column];
            if (right <= left || columnLength <= 0) continue;
            const float xScale = (across.destination[column + 1] - across.destination[column]) / columnLength;
            const float nodeLeft = across.destination[column] + (left - across.source[column]) * xScale;
            quad.sourceRect =
                framePartInSheet(*m_frame, Rect(left - trimLeft, top - trimTop, right - left, bottom - top));
            quad.size = Size((right - left) * xScale, (bottom - top) * yScale);
            if (quad.size.width <= 0 || quad.size.height <= 0) continue;
            quad.transform = AffineTransform::translation(nodeLeft, nodeTop - quad.size.height).concat(nodeToWorld);
            renderer.drawQuad(quad);
        }
    }
}

}  // namespace engine
