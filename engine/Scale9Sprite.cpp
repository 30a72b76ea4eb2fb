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

// What of slice `slice` along an axis the trimmed pixels fill, and where it is drawn. Source
// positions count from the trimmed pixels' start. False when nothing of it is drawn.
struct SlicePiece {
    float source = 0;
    float sourceLength = 0;
    float destination = 0;
    float destinationLength = 0;
};

bool slicePiece(const SliceAxis& axis, int slice, float trimStart, float trimLength, SlicePiece& piece)
{
    const float start = std::max(axis.source[slice], trimStart);
    const float end = std::min(axis.source[slice + 1], trimStart + trimLength);
    const float length = axis.source[slice + 1] - axis.source[slice];
    if (end <= start || length <= 0) return false;
    const float scale = (axis.destination[slice + 1] - axis.destination[slice]) / length;
    piece.source = start - trimStart;
    piece.sourceLength = end - start;
    piece.destination = axis.destination[slice] + (start - axis.source[slice]) * scale;
    piece.destinationLength = (end - start) * scale;
    return piece.destinationLength > 0;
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
    SlicePiece row, column;
    for (int r = 0; r < 3; ++r) {
        if (!slicePiece(down, r, trimTop, trimmed.height, row)) continue;
        for (int c = 0; c < 3; ++c) {
            if (!slicePiece(across, c, trimLeft, trimmed.width, column)) continue;
            quad.sourceRect =
                framePartInSheet(*m_frame, Rect(column.source, row.source, column.sourceLength, row.sourceLength));
            quad.size = Size(column.destinationLength, row.destinationLength);
            const float bottom = size.height - row.destination - row.destinationLength;
            quad.transform = AffineTransform::translation(column.destination, bottom).concat(nodeToWorld);
            renderer.drawQuad(quad);
        }
    }
}

}  // namespace engine
