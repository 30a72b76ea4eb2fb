/*
 * Finds a popup's lobby host by climbing the node tree.
 */
#include "core/LobbyPopupHost.h"

#include "engine/Node.h"

LobbyPopupHost* LobbyPopupHost::of(const engine::Node* popup)
{
    // The climb starts at the parent, so a popup is never its own host; a null popup yields null.
    for (engine::Node* above = popup ? popup->getParent() : nullptr; above; above = above->getParent())
        if (auto* host = dynamic_cast<LobbyPopupHost*>(above)) return host;
    return nullptr;
}
