#pragma once
// What the popups over the lobby ask of it. The lobby's back key closes whatever its
// open-popup marker names, so a popup that opens, changes or closes a part of itself tells the
// lobby; some popups start a game or refresh the gold shown through it. Popups of the lobby's
// own module and of the table's module (the level-change screen) both do, so this sits below
// both.
//
// A popup finds its host among its ancestors, however deep it lies: the phone-binding dialog
// sits inside the free-reward panel, a level-change screen may sit inside another popup. A
// popup without a host (on the table, or on a test's bare layer) still works; its marks go
// nowhere.

namespace engine {
class Node;
class Ref;
}  // namespace engine

class LobbyPopupHost {
public:
    // Open-popup markers: which popup lies over the lobby. While a popup is the lobby's own
    // child its marker is also its tag.
    enum Marker : int {
        kNoPopup = 20000,
        kLevelPromotion = 20001,
        kLevelDemotion = 20002,
        kBankruptcy = 20003,
        kExchangeBox = 20004,
        kExchangeInput = 20005,
        kFreeReward = 20006,
        kBankruptcyFromFreeReward = 20007,
        kReliefAskedByBackKey = 20008,
        kPhoneBinding = 20009,
        kChargeBox = 20011,
        kNewPlayerChest = 20012,
        kNewPlayerReward = 20013,
        kChestOpenedByBackKey = 20014,
    };

    virtual ~LobbyPopupHost() = default;
    virtual void setOpenPopup(int marker) = 0;
    // The lobby's play-now action: a table, or the bankruptcy screen when the player's gold
    // reaches no room.
    virtual void EnterGame() = 0;
    // Shows the gold, coupons and level of the player's record again.
    virtual void UpdateUsreGold(engine::Ref* sender) = 0;

    // The nearest ancestor of `popup` that is a host, or null.
    static LobbyPopupHost* of(const engine::Node* popup);
};
