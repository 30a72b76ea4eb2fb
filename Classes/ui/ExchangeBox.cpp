/*
 * Builds the exchange popup with its four pages and sends exchange requests to the login server,
 * one at a time. The request state, a flag, a serial number and a timer, is shared by all boxes,
 * so code acting for a request reaches the screen only through g_pExchangeBox. requestExchange
 * sets the flag and starts the timer; a failed send or a time-out ends the request in
 * requestFailed. The display methods put a server result on screen as a tip and reload what it may
 * have changed. Counts come from the global user record, which must be up to date before they run.
 */
#include "ui/ExchangeBox.h"

#include <climits>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/Payloads.h"
#include "engine/ActionComposite.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/TableView.h"
#include "foundation/TextFormat.h"
#include "msgDispatch/MsgDispatch.h"
#include "msgDispatch/ServerText.h"
#include "protocol/LoginProtocol.h"
#include "ui/CouponLayer.h"
#include "ui/ExchangeHisLayer.h"
#include "ui/ExchangeInputPhone.h"
#include "ui/GoldLayer.h"
#include "ui/HallLayer.h"
#include "ui/LobbyPopups.h"
#include "ui/Widgets.h"

// Points to the newest fully built box, or is null when there is none. It does not own the box;
// the destructor clears it.
ExchangeBox* g_pExchangeBox = nullptr;

namespace {

const engine::Color3B kCouponColour(255, 212, 153);
constexpr float kTipFadeSeconds = 0.6f;
constexpr float kTipShownSeconds = 2;
// The timer of the request in flight belongs to the request, not to a box, which may close or
// be replaced before the reply comes.
const void* const kRequestTimer = &ExchangeBox::m_bProcessFlag;
constexpr char kReplyTimeout[] = "exchange reply";
// Counts submissions, so that a late send failure or time-out concerns its own request only.
unsigned g_requestSerial = 0;

engine::Scheduler& scheduler() { return engine::Director::instance().getScheduler(); }

// Told on the live box, if the player can see it.
void tellPlayer(const char* key)
{
    // With no box, or a hidden one, the message is dropped and not kept for later.
    if (g_pExchangeBox && g_pExchangeBox->isVisible()) g_pExchangeBox->ShowTip(ui::text(key));
}

void requestOver()
{
    ExchangeBox::m_bProcessFlag = false;
    // The timer goes together with the flag, so that a finished request leaves nothing behind that
    // could fire.
    scheduler().unschedule(kRequestTimer, kReplyTimeout);
}

}  // namespace

ExchangeBox* ExchangeBox::intWith()
{
    auto* box = new ExchangeBox();
    if (!box->initUI()) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

ExchangeBox::~ExchangeBox()
{
    // Only the box still registered clears the pointer. An older box destroyed after its successor
    // was built must leave the successor's entry alone.
    if (g_pExchangeBox == this) g_pExchangeBox = nullptr;
}

bool ExchangeBox::initUI()
{
    if (!initFrame("dikuang.png")) return false;
    engine::Sprite* flag = ui::pictureNamed("Exchange_Flag.png");
    engine::LabelTTF* coupons = ui::labelWithText("", 24, kCouponColour);
    if (!flag || !coupons) return false;
    flag->setPosition(m_fWidth * 0.135f, m_fHeight * 0.895f);
    addChild(flag, 2);
    coupons->setPosition(m_fWidth * 0.5f, m_fHeight * 0.1f);
    // Has to be in place before the texts are refreshed or a page is shown, as both steps use the
    // label without checking for it.
    addChild(coupons, 0, kCouponLabelTag);
    for (int index = 0; index < kPageCount; ++index) {
        const std::string suffix = std::to_string(index) + ".png";
        // Tabs stand 0.155 of the width apart: index 0 at 0.3, index 3 at 0.765.
        if (!addTab(index, ui::pictureNamed("Exchange_PageNorBt" + suffix),
                    ui::pictureNamed("Exchange_PageDisBt" + suffix), m_fWidth * (0.3f + 0.155f * index),
                    m_fHeight * 0.85f))
            return false;
    }
    if (!addCloseButton(m_fWidth * 0.93f, m_fHeight * 0.86f)) return false;
    if (!addPage(CouponLayer::create(kPhonePage)) || !addPage(CouponLayer::create(kQQPage)) ||
        !addPage(GoldLayer::create()) || !addPage(ExchangeHisLayer::create()))
        return false;
    // Comes after the pages are added, because it refreshes the gold page as well as the label.
    refreshCouponTexts();
    changePage(kPhonePage);
    // The newest box is the one the player sees; an older one may still be on its way out.
    g_pExchangeBox = this;
    return true;
}

void ExchangeBox::pageChanged(int index)
{
    getChildByTag(kCouponLabelTag)->setVisible(index == kPhonePage || index == kQQPage);
    // The history table is reloaded each time its page comes up, so records that arrived meanwhile
    // appear.
    if (index == kHistoryPage) UpdateExchangeRecord();
}

void ExchangeBox::refreshCouponTexts()
{
    const tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData();
    const std::int64_t coupons = record ? record->lCoupon : 0;
    auto* label = static_cast<engine::LabelTTF*>(getChildByTag(kCouponLabelTag));
    // The second number is always ten times the coupon count: 7 coupons are shown with 70. Without
    // a user record both are 0.
    label->setString(formatText(ui::text("t210"), {std::to_string(coupons), std::to_string(coupons * 10)}));
    if (auto* gold = dynamic_cast<GoldLayer*>(page(kGoldPage))) gold->refresh();
}

void ExchangeBox::ShowTip(const std::string& message)
{
    // A new tip replaces the old one at once, band included; tips neither queue nor pile up.
    removeChildByTag(kTipTag);
    removeChildByTag(kTipShadeTag);
    engine::LabelTTF* tip = ui::labelWithText(message, 20, engine::Color3B(255, 255, 255));
    if (!tip) return;
    // Over everything the box holds, the number input included, which the tip may be about.
    const engine::Vec2 at(m_fWidth * 0.5f, m_fHeight * 0.5f + 100);
    const engine::Size size = tip->getContentSize();
    // A dark band under the text keeps it readable over any page.
    if (auto* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 178), size.width + m_fWidth * 0.1f,
                                                 size.height * 1.5f)) {
        shade->setPosition(at - engine::Vec2(shade->getContentSize().width / 2, shade->getContentSize().height / 2));
        // Band and text share the top order, so the band is added first to be drawn beneath the
        // text.
        addChild(shade, INT_MAX, kTipShadeTag);
        // Timed to leave with the text: the band waits 0.6 + 2 seconds and fades for 0.6, and the
        // text fades in for 0.6, stays 2 and fades for 0.6, so both are gone after 3.2 seconds.
        shade->runAction(engine::Sequence::create(engine::DelayTime::create(kTipFadeSeconds + kTipShownSeconds),
                                                  engine::FadeOut::create(kTipFadeSeconds), engine::Hide::create()));
    }
    tip->setPosition(at);
    // Starts invisible, so that the text does not flash up before its fade begins.
    tip->setOpacity(0);
    addChild(tip, INT_MAX, kTipTag);
    tip->runAction(engine::Sequence::create(engine::FadeIn::create(kTipFadeSeconds),
                                            engine::DelayTime::create(kTipShownSeconds),
                                            engine::FadeOut::create(kTipFadeSeconds), engine::Hide::create()));
}

// Still returns the last message after the tip has faded, because the label is only hidden and
// stays a child until the next ShowTip.
std::string ExchangeBox::tipText() const
{
    auto* tip = dynamic_cast<engine::LabelTTF*>(getChildByTag(kTipTag));
    return tip ? tip->getString() : std::string();
}

void ExchangeBox::ShowInputBox(int kind, int tier)
{
    // The previous input and its shade are removed before the new ones are made, so if building
    // fails no input is left open.
    removeChildByTag(kInputShadeTag);
    removeChildByTag(HallLayer::kExchangeInput);
    auto* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 128), m_fWidth, m_fHeight);
    ExchangeInputPhone* input = ExchangeInputPhone::create(kind, tier);
    if (!shade || !input) {
        engine::log("exchange: the number input cannot be built");
        return;
    }
    // The shade covers the whole box under the input, which is added at the top order. A tip shown
    // later has the same order and lands above the input.
    addChild(shade, 2, kInputShadeTag);
    addChild(input, INT_MAX, HallLayer::kExchangeInput);
    markLobby(HallLayer::kExchangeInput);
    input->setTouchEnabled(true);
    ui::popIn(input);
}

// A reply that comes after the box was closed changes what the box would show, and nothing
// pops up over the lobby.
void ExchangeBox::DisplayCouponMsg(tagChargeObj* result)
{
    if (!result) return;
    if (isVisible()) ShowTip(fixedFieldText(result->szMessage));
    // Zero means success. The counts are refreshed even in a hidden box; only the tip depends on
    // visibility.
    if (result->dwResult == 0) refreshCouponTexts();
}

void ExchangeBox::DisplayExchangeResult(tagExchangeDebrisObj* result)
{
    if (!result) return;
    if (isVisible())
        ShowTip(server_text::toUtf8(result->szMessage, sizeof result->szMessage, sizeof result->szMessage,
                                    sizeof result->szMessage * 2));
    // Done whatever the outcome and even when hidden, so that the fragment counts on the phone
    // page are read again.
    UpdateTableView(kPhonePage);
}

void ExchangeBox::UpdateExchangeRecord() { UpdateTableView(kHistoryPage); }

void ExchangeBox::UpdateTableView(int index)
{
    engine::Layer* layer = page(index);
    // Does nothing for a page that is absent or holds no table under this tag.
    auto* table = layer ? dynamic_cast<engine::TableView*>(layer->getChildByTag(kTableViewTag)) : nullptr;
    if (table) table->reloadData();
}

// True means only that the request was handed over; the outcome comes later. False means nothing
// was sent, and the reason has been shown if a box is visible.
bool ExchangeBox::requestExchange(std::uint32_t kind, const std::string& number, std::uint8_t tier)
{
    if (m_bProcessFlag) {
        tellPlayer("t218");
        return false;
    }
    const tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData();
    MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch();
    if (!record || record->dwUserID == 0 || !dispatch) {
        tellPlayer("t177");
        return false;
    }
    protocol::CMD_GP_Charge request;
    request.dwUserID = record->dwUserID;
    request.dwKind = kind;
    request.szNumber = number;
    request.szPassword = fixedFieldText(record->szPassword);
    request.cbTier = tier;

    // Set before sending, so that a failure reported straight away finds the request marked as
    // running and can end it.
    m_bProcessFlag = true;
    const unsigned serial = ++g_requestSerial;
    // A timer of an earlier request may still wait (its reply cleared the flag without it); a
    // key scheduled again would keep that timer's callback.
    scheduler().unschedule(kRequestTimer, kReplyTimeout);
    // Fires once, after kReplySeconds. The callback holds the serial and no box, so it may outlive
    // the box that asked.
    scheduler().schedule(
        kRequestTimer, kReplyTimeout, [serial](float) { requestFailed(serial); }, 0, 0, kReplySeconds, false);
    dispatch->sendToLoginServer(protocol::MDM_GP_USER, protocol::SUB_GP_CHARGE, request.encode(), [serial](bool sent) {
        if (!sent) requestFailed(serial);
    });
    return true;
}

void ExchangeBox::requestFailed(unsigned request)
{
    // If request 1 times out and request 2 follows, a late send failure of 1 finds the serial at 2
    // and is ignored. The flag test covers a request that has already been answered.
    if (request != g_requestSerial || !m_bProcessFlag) return;
    engine::log("exchange: request %u was not sent or not answered", request);
    // The flag is cleared before the player is told, so a new attempt is possible as soon as the
    // tip appears.
    requestOver();
    tellPlayer("t177");
}
