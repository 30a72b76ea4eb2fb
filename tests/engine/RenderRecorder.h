/*
 * Keeps drawing calls as data, so a test can let engine code draw and then check geometry and
 * order instead of pixels. Quads, fills and clips go into separate lists, so order is known only
 * within one list. No call empties them, not even beginFrame, so a second frame adds to the first.
 */
#pragma once
// A renderer that only remembers what it was asked to draw.

#include "engine/Renderer.h"

#include <vector>

namespace enginetest {

class RenderRecorder : public engine::Renderer {
public:
    struct Clip {
        engine::Rect rect;
        bool push;
    };

    void beginFrame(const engine::Color4B&) override {}
    void endFrame() override {}
    void fillRect(const engine::Rect& rect, const engine::Color4B& colour, const engine::AffineTransform& t) override
    {
        // Fills are stored already transformed, unlike quads, which keep their transform and need
        // placed().
        fills.push_back({t.apply(rect), colour});
    }
    void drawQuad(const engine::TexturedQuad& quad) override { quads.push_back(quad); }
    void pushClip(const engine::Rect& designRect) override { clips.push_back({designRect, true}); }
    // A pop carries no rectangle, so test push before reading rect.
    void popClip() override { clips.push_back({engine::Rect(), false}); }

    // Where a quad lands in design space.
    static engine::Rect placed(const engine::TexturedQuad& quad)
    {
        return quad.transform.apply(engine::Rect(0, 0, quad.size.width, quad.size.height));
    }

    struct Fill {
        engine::Rect rect;
        engine::Color4B colour;
    };
    std::vector<engine::TexturedQuad> quads;
    std::vector<Fill> fills;
    std::vector<Clip> clips;
};

}  // namespace enginetest
