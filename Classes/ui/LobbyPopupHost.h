#pragma once
// What the lobby's popups ask of the lobby under them. The lobby's back key closes whatever
// its open-popup marker names, so a popup that opens or closes a part of itself tells the
// lobby; the exchange box's "not enough coupons" answer starts a game through the lobby.
//
// A popup finds its host as its parent. A popup without one (a test's bare layer that does
// not implement this) still works: its marks go nowhere.

namespace engine {
class Node;
}

class LobbyPopupHost {
public:
    // Open-popup markers: the tag of the popup over the lobby, which is also its child tag.
    enum Marker : int {
        kNoPopup = 20000,
        kExchangeBox = 20004,
        kExchangeInput = 20005,
        kChargeBox = 20011,
    };

    virtual ~LobbyPopupHost() = default;
    virtual void setOpenPopupMarker(int marker) = 0;
    // The lobby's play-now action.
    virtual void EnterGame() = 0;

    // The host of `popup` (its parent), or null.
    static LobbyPopupHost* of(const engine::Node* popup);
};
