#pragma once
// What one frame asks of a renderer, kept as plain records: two frames can be compared, and a
// list can be replayed into a real renderer. The frame drawer below uses this so that an
// unchanged screen costs a walk of the node tree and nothing else: whatever changes what is
// drawn (a node's placement, look or children, an action, a label's text, a texture's pixels,
// a transition, a particle) changes the list by itself, and no screen has to say so.
//
// Textures are recorded by address and revision (unique to each picture ever held), never
// dereferenced after recording: a list may outlive the textures it names.

#include "engine/Renderer.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class DrawList : public Renderer {
public:
    void beginFrame(const Color4B& clearColour) override;
    void endFrame() override;
    void fillRect(const Rect& rect, const Color4B& colour, const AffineTransform& transform) override;
    void drawQuad(const TexturedQuad& quad) override;
    void pushClip(const Rect& designRect) override;
    void popClip() override;
    void beginCanvas() override;
    void endCanvas(const std::vector<CanvasPiece>& pieces) override;

    void clear();
    bool empty() const { return m_commands.empty(); }
    std::size_t size() const { return m_commands.size(); }
    // Draws the same again into `target`.
    void replayInto(Renderer& target) const;
    bool operator==(const DrawList& other) const;
    bool operator!=(const DrawList& other) const { return !(*this == other); }

private:
    enum class Kind : std::uint8_t { BeginFrame, EndFrame, Fill, Quad, PushClip, PopClip, BeginCanvas, EndCanvas };

    struct Command {
        Kind kind;
        Color4B colour;  // clear colour, fill colour
        Rect rect;  // fill, clip
        AffineTransform transform;  // fill
        TexturedQuad quad;
        std::uint64_t textureRevision = 0;
        std::size_t pieces = 0;  // end of canvas: how many of m_pieces, from `firstPiece`
        std::size_t firstPiece = 0;

        bool operator==(const Command& other) const;
    };

    Command& add(Kind kind);

    std::vector<Command> m_commands;
    std::vector<CanvasPiece> m_pieces;
};

// Draws frames through a DrawList: each frame is recorded, and only drawn into the target when
// it differs from the frame drawn before (or when asked to, after the target lost what it
// showed). An unchanged frame leaves the target as it is: offscreen it still holds the frame,
// and a window keeps showing it.
class FrameDrawer {
public:
    // Records `frame`, which draws one whole frame (beginFrame included, endFrame excluded),
    // and replays it into `target` when it changed; true when it was drawn. The caller then
    // ends (presents) the frame only when it was drawn.
    bool draw(Renderer& target, const std::function<void(Renderer&)>& frame);
    // The next frame is drawn whatever it holds: the target was resized, recreated or exposed.
    void invalidate() { m_valid = false; }

private:
    DrawList m_shown;
    DrawList m_next;
    bool m_valid = false;
};

}  // namespace engine
