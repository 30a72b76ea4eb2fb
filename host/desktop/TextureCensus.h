#pragma once
// A renderer in front of another that passes every call on and notes each distinct texture
// drawn, so a program can tell how many bytes of decoded pictures its screen holds.

#include <cstddef>
#include <set>

#include "engine/Renderer.h"

namespace desktop {

class TextureCensus : public engine::Renderer {
public:
    explicit TextureCensus(engine::Renderer& target) : m_target(target) {}

    // RGBA bytes of the distinct textures drawn since construction.
    std::size_t decodedBytes() const { return m_bytes; }
    std::size_t textureCount() const { return m_seen.size(); }

    void beginFrame(const engine::Color4B& clearColour) override { m_target.beginFrame(clearColour); }
    void endFrame() override { m_target.endFrame(); }
    void fillRect(const engine::Rect& rect, const engine::Color4B& colour,
                  const engine::AffineTransform& transform) override
    {
        m_target.fillRect(rect, colour, transform);
    }
    void drawQuad(const engine::TexturedQuad& quad) override;
    void pushClip(const engine::Rect& designRect) override { m_target.pushClip(designRect); }
    void popClip() override { m_target.popClip(); }
    void beginCanvas() override { m_target.beginCanvas(); }
    void endCanvas(const std::vector<engine::CanvasPiece>& pieces) override { m_target.endCanvas(pieces); }

private:
    engine::Renderer& m_target;
    std::set<const engine::Texture*> m_seen;
    std::size_t m_bytes = 0;
};

}  // namespace desktop
