/*
 * Casts a popup's direct parent to its host, null when there is none.
 */
#include "ui/LobbyPopups.h"

#include "engine/Node.h"

LobbyPopupHost* LobbyPopupHost::of(const engine::Node* popup)
{
    return popup ? dynamic_cast<LobbyPopupHost*>(popup->getParent()) : nullptr;
}
