/*
 * Turns one frame's renderer calls into a flat list of commands that can be compared with another
 * list and played back. FrameDrawer::draw() ties this together: it records into m_next, compares
 * that with m_shown, and on a difference, or after invalidate(), replays it and swaps the two.
 * Canvas pieces sit in one shared vector, and an EndCanvas command names its slice by start and
 * count.
 */
#include "engine/DrawList.h"

#include "engine/Texture.h"

#include <utility>

namespace engine {

namespace {

bool sameQuad(const TexturedQuad& a, const TexturedQuad& b)
{
    // The texture is compared by address only; its revision, checked beside this call, catches new
    // pixels behind the same address.
    return a.texture == b.texture && a.sourceRect == b.sourceRect && a.sourceRotated == b.sourceRotated &&
        a.size == b.size && a.flipX == b.flipX && a.flipY == b.flipY && a.tint == b.tint && a.opacity == b.opacity &&
        a.blend == b.blend && a.transform == b.transform;
}

bool samePiece(const CanvasPiece& a, const CanvasPiece& b)
{
    return a.source == b.source && a.destination == b.destination && a.opacity == b.opacity && a.tint == b.tint;
}

}  // namespace

bool DrawList::Command::operator==(const Command& other) const
{
    if (kind != other.kind) return false;
    switch (kind) {
        case Kind::BeginFrame: return colour == other.colour;
        case Kind::Fill: return colour == other.colour && rect == other.rect && transform == other.transform;
        case Kind::Quad: return textureRevision == other.textureRevision && sameQuad(quad, other.quad);
        case Kind::PushClip: return rect == other.rect;
        // The count is enough here: equal counts in the earlier commands give equal starts, and
        // the list's own operator== compares the pieces themselves.
        case Kind::EndCanvas: return pieces == other.pieces;
        case Kind::EndFrame:
        case Kind::PopClip:
        case Kind::BeginCanvas: return true;
    }
    return false;
}

DrawList::Command& DrawList::add(Kind kind)
{
    m_commands.emplace_back();
    m_commands.back().kind = kind;
    // Valid only until the next add(), which may move the commands in memory; callers fill it in
    // at once.
    return m_commands.back();
}

void DrawList::beginFrame(const Color4B& clearColour) { add(Kind::BeginFrame).colour = clearColour; }

void DrawList::endFrame() { add(Kind::EndFrame); }

void DrawList::fillRect(const Rect& rect, const Color4B& colour, const AffineTransform& transform)
{
    Command& command = add(Kind::Fill);
    command.rect = rect;
    command.colour = colour;
    command.transform = transform;
}

void DrawList::drawQuad(const TexturedQuad& quad)
{
    Command& command = add(Kind::Quad);
    command.quad = quad;
    // Read now, while the texture is there to ask; later comparisons use only the stored number.
    command.textureRevision = quad.texture ? quad.texture->revision() : 0;
}

void DrawList::pushClip(const Rect& designRect) { add(Kind::PushClip).rect = designRect; }

void DrawList::popClip() { add(Kind::PopClip); }

void DrawList::beginCanvas() { add(Kind::BeginCanvas); }

void DrawList::endCanvas(const std::vector<CanvasPiece>& pieces)
{
    Command& command = add(Kind::EndCanvas);
    // Taken before the insert: after canvases of 3 and 2 pieces the starts are 0 and 3, and
    // m_pieces holds 5.
    command.firstPiece = m_pieces.size();
    command.pieces = pieces.size();
    m_pieces.insert(m_pieces.end(), pieces.begin(), pieces.end());
}

void DrawList::clear()
{
    // Both vectors keep their capacity, so recording the next frame can reuse it.
    m_commands.clear();
    m_pieces.clear();
}

void DrawList::replayInto(Renderer& target) const
{
    for (const Command& command : m_commands) {
        switch (command.kind) {
            case Kind::BeginFrame: target.beginFrame(command.colour); break;
            case Kind::EndFrame: target.endFrame(); break;
            case Kind::Fill: target.fillRect(command.rect, command.colour, command.transform); break;
            case Kind::Quad: target.drawQuad(command.quad); break;
            case Kind::PushClip: target.pushClip(command.rect); break;
            case Kind::PopClip: target.popClip(); break;
            case Kind::BeginCanvas: target.beginCanvas(); break;
            case Kind::EndCanvas: {
                const auto first = m_pieces.begin() + static_cast<std::ptrdiff_t>(command.firstPiece);
                target.endCanvas(std::vector<CanvasPiece>(first, first + static_cast<std::ptrdiff_t>(command.pieces)));
                break;
            }
        }
    }
}

bool DrawList::operator==(const DrawList& other) const
{
    // Lengths come first, so the index loops below stay in range of both lists.
    if (m_commands.size() != other.m_commands.size() || m_pieces.size() != other.m_pieces.size()) return false;
    for (std::size_t i = 0; i < m_commands.size(); ++i)
        if (!(m_commands[i] == other.m_commands[i])) return false;
    for (std::size_t i = 0; i < m_pieces.size(); ++i)
        if (!samePiece(m_pieces[i], other.m_pieces[i])) return false;
    return true;
}

bool FrameDrawer::draw(Renderer& target, const std::function<void(Renderer&)>& frame)
{
    m_next.clear();
    frame(m_next);
    // m_shown is left alone, as it still describes what the target holds.
    if (m_valid && m_next == m_shown) return false;
    m_next.replayInto(target);
    std::swap(m_shown, m_next);
    m_valid = true;
    return true;
}

}  // namespace engine
