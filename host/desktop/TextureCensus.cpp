/*
 * Adds a texture's decoded bytes the first time a quad draws it, then forwards the quad.
 */
#include "host/desktop/TextureCensus.h"

#include "engine/Texture.h"

namespace desktop {

void TextureCensus::drawQuad(const engine::TexturedQuad& quad)
{
    if (quad.texture && m_seen.insert(quad.texture).second) m_bytes += quad.texture->decodedBytes();
    m_target.drawQuad(quad);
}

}  // namespace desktop
