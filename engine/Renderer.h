#pragma once
// What the node tree asks of whatever draws it. Every call carries the absolute transform from
// the node's own space to design space (854 × 480, y up), so an implementation needs no
// transform stack; it only has to map design space onto its target. The SDL implementation
// draws into a window or an offscreen surface; tests use the recording one.

#include "engine/EngineTypes.h"

#include <cstdint>

namespace engine {

class Texture;

enum class BlendMode : std::uint8_t {
    Alpha,     // ordinary transparency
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
};

}  // namespace engine
