#pragma once
// What the node tree asks of whatever draws it. Every call carries the absolute transform from
// the node's own space to design space (854 × 480, y up), so an implementation needs no
// transform stack; it only has to map design space onto its target. The SDL implementation
// draws into a window or an offscreen surface; tests use the recording one.

#include "engine/EngineTypes.h"

#include <cstdint>
#include <vector>

namespace engine {

class Texture;

enum class BlendMode : std::uint8_t {
    Alpha,  // ordinary transparency
    Additive,  // glows and particles: colours add up
};

// One textured rectangle: the part `sourceRect` of `texture` stretched over the node-space
// rectangle (0, 0, size) and mapped by `transform`.
struct TexturedQuad {
    const Texture* texture = nullptr;
    // In texture pixels, y down as images are stored.
    Rect sourceRect;
    // The frame is stored turned 90° clockwise in its sheet (packers do this to save room);
    // sourceRect then has the stored (turned) width and height.
    bool sourceRotated = false;
    Size size;
    bool flipX = false;
    bool flipY = false;
    // Multiplied into the texture's colour; white leaves it as it is.
    Color3B tint;
    std::uint8_t opacity = 255;
    BlendMode blend = BlendMode::Alpha;
    AffineTransform transform;
};

// One piece of a canvas put on the screen: the polygon `source` of the canvas (design space)
// drawn over the polygon `destination` (design space, same number of corners, each polygon a
// fan around its first corner), multiplied by `tint` and `opacity`.
struct CanvasPiece {
    std::vector<Vec2> source;
    std::vector<Vec2> destination;
    std::uint8_t opacity = 255;
    Color3B tint;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Starts a frame by clearing the whole target.
    virtual void beginFrame(const Color4B& clearColour) = 0;
    virtual void endFrame() = 0;

    // Fills the node-space rectangle `rect`, mapped by `transform`, with `colour` (its alpha
    // is the opacity).
    virtual void fillRect(const Rect& rect, const Color4B& colour, const AffineTransform& transform) = 0;
    virtual void drawQuad(const TexturedQuad& quad) = 0;

    // Limits drawing to `designRect` (design space) intersected with the clip already in
    // force, until the matching popClip.
    virtual void pushClip(const Rect& designRect) = 0;
    virtual void popClip() = 0;

    // Everything drawn until the matching endCanvas goes to a fresh transparent canvas the
    // size of the design frame, which endCanvas then puts on the target in pieces (scene
    // transitions cut, move, turn and fade whole scenes this way). Canvases nest. A renderer
    // that cannot composite (a recorder) lets the drawing through unchanged.
    virtual void beginCanvas() {}
    virtual void endCanvas(const std::vector<CanvasPiece>& pieces) { (void)pieces; }
};

}  // namespace engine
