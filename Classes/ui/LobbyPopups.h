#pragma once
// What the lobby asks of the popups it holds. A popup class derives from the interface it
// answers besides its engine layer, and the lobby finds it under its tag without knowing its
// class: the lobby can be built, and tested, before the popups are. What the popups ask of the
// lobby is core/LobbyPopupHost.h, which the table's screens share.

#include "core/LobbyPopupHost.h"
#include "core/Payloads.h"
#include "engine/Ref.h"

// A popup whose scrolling pages must take touches ahead of the popup itself (the charge box
// and the exchange box).
class LobbyTouchPopup {
public:
    virtual ~LobbyTouchPopup() = default;
    // Registers the pages' table views with the touch dispatcher again; the lobby calls it
    // once the popup is in place under it.
    virtual void ResetTouchLel() = 0;
};

// The exchange box (the lobby's child with tag 20004): the lobby hands it the replies of the
// requests it sent.
class LobbyExchangeBox : public virtual LobbyTouchPopup {
public:
    // An exchange request is in flight: set by the box when it handed one to the connection,
    // cleared by the lobby when any exchange reply arrives. Class-level, so that a reply
    // clears it even when no box is open any more.
    static inline bool m_bProcessFlag = false;

    // Reloads page `page`'s table (the fragment counts arrived).
    virtual void UpdateTableView(int page) = 0;
    // Reloads the history page (the exchange history arrived).
    virtual void UpdateExchangeRecord() = 0;
    // Shows the reply to a fragment exchange.
    virtual void DisplayExchangeResult(tagExchangeDebrisObj* result) = 0;
    // Shows the reply to a coupon exchange.
    virtual void DisplayCouponMsg(tagChargeObj* result) = 0;
};

// The new-player chest (the lobby's child with tag 20012): the back key opens it as a tap on
// it would.
class LobbyGiftChest {
public:
    virtual ~LobbyGiftChest() = default;
    // `sender` is the chest's own button, or null when the back key asks.
    virtual void openGiftBox(engine::Ref* sender) = 0;
};
