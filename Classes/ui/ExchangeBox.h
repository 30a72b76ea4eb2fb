#pragma once
// The coupon exchange: the lobby's popup in which the player spends coupons on phone top-up
// cards (page 0), QQ coins (page 1) or gold (page 2), and reads his exchange history (page 3).
// A prize asks for the phone or QQ number in an input box first; gold is exchanged at once.
// The lobby forwards the login server's replies here.
//
// One exchange request is in flight at a time (m_bProcessFlag, LobbyExchangeBox's): it is set
// when a request is submitted, before its connection is made, and cleared when the lobby hands
// over a reply, when the request could not be sent, or when no reply came in time. A second submission in
// that time is refused, so a double tap sends one exchange.

#include <cstdint>
#include <string>

#include "ui/TabbedPopup.h"

struct tagChargeObj;
struct tagExchangeDebrisObj;

class ExchangeBox : public TabbedPopup, public LobbyExchangeBox {
public:
    enum Page : int { kPhonePage = 0, kQQPage = 1, kGoldPage = 2, kHistoryPage = 3, kPageCount = 4 };
    static constexpr int kCouponLabelTag = 1;
    static constexpr int kTipTag = 501;
    static constexpr int kTipShadeTag = 502;
    static constexpr int kInputShadeTag = 601;
    // How long a request waits for its reply before the player is told it failed.
    static constexpr float kReplySeconds = 15;

    static ExchangeBox* intWith();
    ~ExchangeBox() override;
    bool initUI();

    void ShowTip(const std::string& text);
    // Opens the number input (kind: ExchangeInputPhone's) for the price tier `tier`.
    void ShowInputBox(int kind, int tier);
    // The reply to an exchange: its message, and on success the new coupon count.
    void DisplayCouponMsg(tagChargeObj* result) override;
    // The reply to a fragment exchange: its message, and the fragments held.
    void DisplayExchangeResult(tagExchangeDebrisObj* result) override;
    void UpdateExchangeRecord() override;
    // Reloads page `page`'s table; pages without one, and pages that do not exist, are ignored.
    void UpdateTableView(int page) override;

    // The tip shown last (empty before any).
    std::string tipText() const;

    // Submits an exchange of `kind` (the request's kinds) for `number` at price tier `tier`.
    // False, with a tip on the live box, when one is already in flight or nobody is logged in.
    static bool requestExchange(std::uint32_t kind, const std::string& number, std::uint8_t tier);

protected:
    ExchangeBox() : TabbedPopup(kPageCount) {}
    void pageChanged(int page) override;

private:
    void refreshCouponTexts();
    // The request `request` is over without a reply: it was not sent, or none came in time.
    static void requestFailed(unsigned request);
};

// The exchange box built last and still alive; the box's parts and late replies reach it here.
extern ExchangeBox* g_pExchangeBox;
