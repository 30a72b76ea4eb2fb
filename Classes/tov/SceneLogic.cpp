/*
 * Turns the game server's messages into changes of the shared SceneData followed by view messages,
 * and the player's choices into requests to the server. Messages enter through onGameMessage or
 * onSceneMessage; a handler decodes and checks the payload before it changes the record, so a
 * refused message leaves the table as it was. The record is written before the view is told,
 * because the view reads it from there. cbCurrentCard is shared with the view, which writes the
 * player's choice into it, so m_cbCardInPlay and m_cbPlaySent remember what the table and the
 * server were last told.
 */
#include "tov/SceneLogic.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/EntityMgr.h"
#include "core/GlobalUnits.h"
#include "core/Notifications.h"
#include "core/Payloads.h"
#include "core/StoredSettings.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "entity/RoomFrame.h"
#include "msgDispatch/MsgDispatch.h"
#include "protocol/GameProtocol.h"
#include "protocol/RoomProtocol.h"
#include "tov/GameGFMessageDeal.h"
#include "tov/OwnPlayer.h"
#include "tov/SceneControl.h"
#include "tov/TableMessages.h"

// Set by onGameStart and dealt to the banker by onDealFirstCard, which refuses to deal while it
// holds no valid card. It lives outside the record, so clearing the record does not lose it.
uint8_t SceneLogic::m_FirstCard = 0;

namespace {

// The deal gives every chair 20 cards and leaves this many in the stock.
constexpr int kDealtCards = 20;
// Three hands of 20 and the banker's separate first card make 61 cards; with these 19 that
// accounts for 80.
constexpr int kStockAfterDeal = 19;
// The three hands of a game end share one array, so this bounds their sum and not a single hand.
constexpr size_t kGameEndCards = sizeof(protocol::CMD_S_GameEnd::cbCardData);

// May return null; users check the result or ask gameConnectionUp first.
MsgDispatch* dispatch() { return EntityMgr::instance()->getMsgDispatch(); }

// True for a count of zero, so an empty hand or discard row passes.
bool allCards(const uint8_t* cards, size_t count) { return std::all_of(cards, cards + count, isValidCard); }

// Three or four alike as the table shows them: every card of the weave written out.
tagWeaveItem alikeWeave(uint8_t kind, uint8_t card, uint8_t cardCount)
{
    tagWeaveItem weave = makeAlikeWeave(kind, card, cardCount);
    if (cardCount == 4) weave.cardList[3] = card;
    return weave;
}

// Whether `kind` is one of the single kinds in the set `kinds`.
bool kindIn(uint8_t kind, uint8_t kinds) { return (kind & kinds) != 0 && (kind & ~kinds) == 0; }

// Bounds a count before it serves as an index or loop end: -1 becomes 0, and limit + 2 becomes
// limit.
int clampedCount(int count, size_t limit) { return std::clamp(count, 0, static_cast<int>(limit)); }

}  // namespace

SceneLogic* SceneLogic::create() { return finishCreate(new SceneLogic()); }

// Both failure returns come before the observer and the timer are registered, so a failed init
// leaves neither of them behind. m_bListening is set last, once there is something for
// stopListening to undo.
bool SceneLogic::init()
{
    if (!engine::Layer::init()) return false;
    m_pFrameMessages = GameGFMessageDeal::create();
    if (!m_pFrameMessages) return false;
    m_pFrameMessages->setMessageManager(this);
    addChild(m_pFrameMessages);
    engine::NotificationCenter::instance().addObserver(this, &SceneLogic::onExpression, notice::MSG_UI_ANS_EXPRESSION);
    schedule(&SceneLogic::checkNet, kCheckNetInterval);
    m_bListening = true;
    return true;
}

SceneLogic::~SceneLogic()
{
    // Needed even when stopListening was never called: the notification centre would otherwise
    // keep calling a destroyed object.
    engine::NotificationCenter::instance().removeObserver(this, notice::MSG_UI_ANS_EXPRESSION);
}

// Ends the expression notice, the connection check and a pre-fetch answer still waiting for its
// delay. The flag makes a second call do nothing. Game messages are not held back here; they
// arrive by direct calls.
void SceneLogic::stopListening()
{
    if (!m_bListening) return;
    m_bListening = false;
    engine::NotificationCenter::instance().removeObserver(this, notice::MSG_UI_ANS_EXPRESSION);
    unschedule(&SceneLogic::checkNet);
    unschedule(&SceneLogic::prefetchDone);
}

// --- routing ---------------------------------------------------------------------------

bool SceneLogic::onGameMessage(uint16_t subCmdId, const uint8_t* data, size_t size)
{
    if (!m_pSceneData) return refuse(subCmdId, "the table has no record");
    const bool taken = handleGameMessage(subCmdId, data, size);
    // Copied after the handler, which may have changed the card. playCurrentCard restores this
    // copy when the view has overwritten cbCurrentCard with a choice that is then not played.
    m_cbCardInPlay = m_pSceneData->cbCurrentCard;
    // Cleared only after the handler has run, because onOperateNotify still reads the flag while
    // it handles the first message after a restored scene. Ids outside this range leave the flag
    // as it is.
    if (subCmdId >= protocol::SUB_S_GAME_START && subCmdId <= protocol::SUB_S_PREFETCH) m_bCardInPlayUnknown = false;
    return taken;
}

bool SceneLogic::handleGameMessage(uint16_t subCmdId, const uint8_t* data, size_t size)
{
    switch (subCmdId) {
        case protocol::SUB_S_CELL_SCORE: return onCellScore(data, size);
        case protocol::SUB_S_GAME_START: return onGameStart(data, size);
        case protocol::SUB_S_USER_TI_CARD: return onTiCard(data, size);
        case protocol::SUB_S_GAME_END: return onGameEnd(data, size);
        case protocol::SUB_S_OUT_CARD: return onOutCard(data, size);
        case protocol::SUB_S_SEND_CARD: return onSendCard(data, size);
        case protocol::SUB_S_OUT_CARD_NOTIFY: return onOutCardNotify(data, size);
        case protocol::SUB_S_USER_PAO_CARD: return onPaoCard(data, size);
        case protocol::SUB_S_USER_WEI_CARD: return onWeiCard(data, size);
        case protocol::SUB_S_USER_PENG_CARD: return onPengCard(data, size);
        case protocol::SUB_S_USER_CHI_CARD: return onChiCard(data, size);
        case protocol::SUB_S_OPERATE_NOTIFY: return onOperateNotify(data, size);
        case protocol::SUB_S_SUPPLE_CARD: return onSuppleCard(data, size);
        case protocol::SUB_S_DEAL_FIRST_CARD: return onDealFirstCard(data, size);
        case protocol::SUB_S_PREFETCH: return onPrefetch(data, size);
        // An id without a case here goes to the frame message helper, whose answer becomes the
        // result.
        default: return passToFrameMessages(subCmdId, data, size);
    }
}

bool SceneLogic::onSceneMessage(uint8_t gameStatus, const uint8_t* data, size_t size)
{
    if (!m_pSceneData) return refuse(protocol::SUB_GF_GAME_SCENE, "the table has no record");
    switch (gameStatus) {
        case protocol::GS_FREE: return onSceneFree(data, size);
        case protocol::GS_PLAYING: return onScenePlay(data, size);
        // Any other game status is accepted without touching the record or the view.
        default: return true;
    }
}

bool SceneLogic::passToFrameMessages(uint16_t subCmdId, const uint8_t* data, size_t size)
{
    return m_pFrameMessages->onGameMessage(subCmdId, data, size);
}

// The result is always false, so a check can be written as "condition || refuse(...)": the log
// line appears only when the condition fails, and the caller returns the value directly.
bool SceneLogic::refuse(uint16_t subCmdId, const char* why)
{
    engine::log("SceneLogic: game message %d refused: %s", subCmdId, why);
    return false;
}

// The record may be read only after a true result; on a misfit the message is logged and refused.
template <class Record>
bool SceneLogic::decoded(uint16_t subCmdId, const uint8_t* data, size_t size, Record& record)
{
    return Record::decode(data, size, record) || refuse(subCmdId, "the payload does not fit its layout");
}

// Writes the seat even when it refuses, so callers pass a local variable and copy it into the
// record once all checks have passed.
bool SceneLogic::seated(uint16_t subCmdId, unsigned chair, uint16_t& seat)
{
    seat = switchViewChairID(chair);
    return isViewSeat(seat) || refuse(subCmdId, "no such chair");
}

bool SceneLogic::aCard(uint16_t subCmdId, uint8_t card) { return isValidCard(card) || refuse(subCmdId, "not a card"); }

// Shared by wei, pao and ti. The decode has to come first, since the other two checks read the
// decoded fields. cbActionValue is left to the caller because its meaning differs: the weave kind
// for a wei, the number of cards from the hand for a pao or ti.
bool SceneLogic::readAction(uint16_t subCmdId, const uint8_t* data, size_t size, protocol::CMD_S_UserActionCard& action,
                            uint16_t& seat)
{
    return decoded(subCmdId, data, size, action) && seated(subCmdId, action.wActionUser, seat) &&
        aCard(subCmdId, action.cbActionCard);
}

// --- the deal --------------------------------------------------------------------------

bool SceneLogic::onCellScore(const uint8_t* data, size_t size)
{
    protocol::CMD_S_CellScore cell;
    if (!decoded(protocol::SUB_S_CELL_SCORE, data, size, cell)) return false;
    // The kinds that carry the table's cell score, in value A or in value B.
    switch (cell.wKind) {
        case 0:
        case 1:
        case 4: m_pSceneData->nCellScore = cell.lValueA; break;
        case 2:
        case 5: m_pSceneData->nCellScore = cell.lValueB; break;
        default: break;  // the level notices are the room frame's
    }
    return true;
}

// Starts a hand from the local player's cards; of the other two only the number of cards is known.
// The banker's extra card is kept aside here and joins his hand in onDealFirstCard, so he too
// begins with a count of 20.
bool SceneLogic::onGameStart(const uint8_t* data, size_t size)
{
    constexpr uint16_t sub = protocol::SUB_S_GAME_START;
    protocol::CMD_S_GameStart start;
    if (!decoded(sub, data, size, start)) return false;
    uint16_t banker = NO_VIEW_SEAT;
    uint16_t current = NO_VIEW_SEAT;
    // The seats go into locals first, so a bad current user cannot leave a new banker in the
    // record.
    if (!seated(sub, start.wBankerUser, banker) || !seated(sub, start.wCurrentUser, current)) return false;
    if (!allCards(start.cbCardData.data(), start.cbCardData.size()) || !isValidCard(start.cbFirstCard))
        return refuse(sub, "not a card");

    SceneData& d = *m_pSceneData;
    d.wBankerView = banker;
    d.wCurrentView = current;
    d.cbFirstCard = m_FirstCard = start.cbFirstCard;
    // Clears the slots behind the dealt cards too, so that no card of an earlier hand remains
    // there.
    std::fill(std::begin(d.cbHandCardData), std::end(d.cbHandCardData), 0);
    std::copy(start.cbCardData.begin(), start.cbCardData.end(), d.cbHandCardData);
    d.nLeftCardCount = kStockAfterDeal;
    std::fill(std::begin(d.nCardCount), std::end(d.nCardCount), kDealtCards);

    // Four alike never stay in the hand: the server puts them down as ti at once.
    uint8_t counts[CARD_INDEX_COUNT] = {};
    m_GameLogic.SwitchToCardIndex(d.cbHandCardData, kDealtCards, counts);
    std::vector<uint8_t> fours;
    for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index)
        if (counts[index] >= MAX_CARD_COPIES) fours.insert(fours.end(), counts[index], indexToCard(index));
    // RemoveCard compacts the list and its result is the new length: one set of four leaves 16 of
    // the 20 cards. The other seats stay at 20, since their cards are not known, until onTiCard
    // lowers them.
    d.nCardCount[VIEW_SEAT_ME] =
        m_GameLogic.RemoveCard(d.cbHandCardData, kDealtCards, fours.data(), static_cast<uint8_t>(fours.size()));

    // Delays of 3 and 4 give 2 * 3 + 4 = 10 seconds. onPrefetch uses the value later, and
    // clearForNewTable carries it over.
    d.nPrefetchDelay = 2 * start.cbDelayA + start.cbDelayB;
    sendViewMessage(LM_GAME_START);
    // A returned count of 1 gives 0 and sends the first-game message; from 2 on it is not sent.
    if (stored_settings::incrementHandCount() - 1 <= 0) sendViewMessage(LM_FIRST_GAME);
    g_GlobalUnits.m_nLevelNoticeKind = 0;
    return true;
}

// Needs the banker and the first card that onGameStart stored, and refuses without them. With
// kTurnFlagNothing only the banker's own client answers, so the server gets one request and not
// three. With kTurnFlagPlay the card enters the banker's hand, raising a count of 20 to 21. Any
// other flag is accepted and changes nothing.
bool SceneLogic::onDealFirstCard(const uint8_t* data, size_t size)
{
    constexpr uint16_t sub = protocol::SUB_S_DEAL_FIRST_CARD;
    protocol::CMD_S_DealFirstCard deal;
    if (!decoded(sub, data, size, deal)) return false;
    SceneData& d = *m_pSceneData;
    const uint16_t banker = d.wBankerView;
    if (!isViewSeat(banker)) return refuse(sub, "no banker yet");
    if (deal.cbTakeFirstCard == kTurnFlagNothing) {
        if (banker == VIEW_SEAT_ME) sendSeverData(protocol::SUB_C_CONTINUE_CARD);
        return true;
    }
    if (deal.cbTakeFirstCard != kTurnFlagPlay) return true;
    if (!isValidCard(m_FirstCard)) return refuse(sub, "no first card dealt");
    if (!addToHand(banker, m_FirstCard)) return refuse(sub, "the hand is full");
    d.wCurrentView = banker;
    d.nCountdown = kTurnSeconds;
    d.cbFirstCard = m_FirstCard;
    sendViewMessage(LM_TIMER);
    sendViewMessage(LM_FIRST_CARD);
    return true;
}

// Answers in two steps: the first request goes out at once, the second from prefetchDone when the
// delay has run. A negative delay counts as 0. The frame helper sees the message as well, but its
// answer does not affect the result.
bool SceneLogic::onPrefetch(const uint8_t* data, size_t size)
{
    sendSeverData(protocol::SUB_C_PREFETCH);
    scheduleOnce(&SceneLogic::prefetchDone, static_cast<float>(std::max(0, m_pSceneData->nPrefetchDelay)));
    passToFrameMessages(protocol::SUB_S_PREFETCH, data, size);
    return true;
}

void SceneLogic::prefetchDone(float) { sendSeverData(protocol::SUB_C_PREFETCH_DONE); }

// --- turns and cards in play -----------------------------------------------------------

bool SceneLogic::onOutCardNotify(const uint8_t* data, size_t size)
{
    // Tells whose turn it is and whether he must play a card. The turn timer starts for any seat,
    // while the permission to play is given only to the local one.
    constexpr uint16_t sub = protocol::SUB_S_OUT_CARD_NOTIFY;
    protocol::CMD_S_OutCardNotify notify;
    if (!decoded(sub, data, size, notify)) return false;
    uint16_t seat = NO_VIEW_SEAT;
    if (!seated(sub, notify.wCurrentUser, seat)) return false;
    SceneData& d = *m_pSceneData;
    d.wCurrentView = seat;
    const bool mine = seat == VIEW_SEAT_ME;
    if (notify.bOutCard == kTurnFlagPlay) {
        if (mine) {
            // Set before the view hears of the turn, because playCurrentCard rejects a card while
            // this is 0.
            d.cbWaitOutCard = 1;
            sendViewMessage(LM_MY_TURN);
        }
        d.nCountdown = kTurnSeconds;
        sendViewMessage(LM_TIMER);
    } else if (notify.bOutCard == kTurnFlagNothing && mine) {
        // The local player has no card to play, so his client asks the server to go on. For
        // another seat nothing is sent, as that player's client has to do it.
        sendSeverData(protocol::SUB_C_CONTINUE_CARD);
    }
    return true;
}

// Handles a card played by anyone, including the server's report of the local player's own play.
// For the other seats only the count drops, as their cards are unseen. For the local seat it must
// work out whether the view has already shown this card.
bool SceneLogic::onOutCard(const uint8_t* data, size_t size)
{
    constexpr uint16_t sub = protocol::SUB_S_OUT_CARD;
    protocol::CMD_S_OutCard out;
    if (!decoded(sub, data, size, out)) return false;
    uint16_t seat = NO_VIEW_SEAT;
    if (!seated(sub, out.wOutCardUser, seat) || !aCard(sub, out.cbOutCardData)) return false;

    SceneData& d = *m_pSceneData;
    // Read before the next line overwrites it: this may be the card the view has shown as played.
    const uint8_t chosen = d.cbCurrentCard;
    d.cbCurrentCard = out.cbOutCardData;
    d.wCurrentView = d.wCardOwnerView = seat;
    if (seat != VIEW_SEAT_ME) {
        lowerCardCount(seat, 1);
        sendViewMessage(LM_OUT_CARD);
        return true;
    }
    // The one place where a played card leaves the local hand. playCurrentCard only sends the
    // request, so the hand changes when the server confirms the play, and by the card the server
    // names.
    takeCardsFromLocalHand(&out.cbOutCardData, 1);
    // Zero means that no sent play awaits its report. If card 3 was sent and 3 comes back, it is
    // the player's own play; if 7 comes back, it is not, and the branches below decide what to
    // show.
    const bool ownPlay = m_cbPlaySent != 0 && out.cbOutCardData == m_cbPlaySent;
    // Cleared on a match and on a mismatch alike, so a sent play is compared with one report only.
    m_cbPlaySent = 0;
    if (ownPlay) {
        // His own play, shown already. An ask for a card that crossed it on the way is the ask
        // it answered, not a turn the server played for him.
        d.cbWaitOutCard = 0;
    } else if (d.cbWaitOutCard) {
        // The server played for the player (his time ran out, or auto-play).
        d.cbWaitOutCard = 0;
        sendViewMessage(LM_OUT_CARD);
    } else if (out.cbOutCardData != chosen) {
        // The view already shows the card he played; the table has another.
        sendViewMessage(LM_NET_ERROR);
    }
    return true;
}

bool SceneLogic::onSendCard(const uint8_t* data, size_t size)
{
    constexpr uint16_t sub = protocol::SUB_S_SEND_CARD;
    protocol::CMD_S_SendCard send;
    if (!decoded(sub, data, size, send)) return false;
    uint16_t seat = NO_VIEW_SEAT;
    if (!seated(sub, send.wAttachUser, seat) || !aCard(sub, send.cbCardData)) return false;

    SceneData& d = *m_pSceneData;
    // A card still in play here was taken by nobody, so it goes to its owner's discard row before
    // the new card replaces it. This must precede the assignments below, which overwrite both the
    // card and its owner. After a meld took the card the marker is CURRENT_CARD_TAKEN, and the
    // step is skipped.
    if (d.cbCurrentCard != CURRENT_CARD_TAKEN) {
        updateUserDiscard(d.cbCurrentCard, d.wCardOwnerView, true);
        sendViewMessage(LM_DISCARD);
    }
    d.cbCurrentCard = send.cbCardData;
    d.wCurrentView = d.wCardOwnerView = seat;
    d.cbShowCard = send.cbShowCard;
    // The first card turned after the deal lowers the stock from 19 to 18; the bound keeps the
    // display from going below zero.
    d.nLeftCardCount = std::max(0, d.nLeftCardCount - 1);
    sendViewMessage(LM_SEND_CARD);
    return true;
}

bool SceneLogic::onSuppleCard(const uint8_t* data, size_t size)
{
    constexpr uint16_t sub = protocol::SUB_S_SUPPLE_CARD;
    protocol::CMD_S_SuppleCard supple;
    if (!decoded(sub, data, size, supple)) return false;
    uint16_t seat = NO_VIEW_SEAT;
    if (!seated(sub, supple.wSuppleUser, seat) || !aCard(sub, supple.cbSuppleCard)) return false;

    // Both the last check and the first change: addToHand returns false without writing anything,
    // so refusing here still leaves the record untouched.
    if (!addToHand(seat, supple.cbSuppleCard)) return refuse(sub, "the hand is full");
    SceneData& d = *m_pSceneData;
    d.wCurrentView = seat;
    // Holds the card just long enough for the view message below to show it.
    d.cbCurrentCard = supple.cbSuppleCard;
    d.nLeftCardCount = std::max(0, d.nLeftCardCount - 1);
    sendViewMessage(LM_SUPPLE_CARD);
    // The card went into a hand: it is not in play, and the next card turned must not move it
    // to a discard row.
    d.cbCurrentCard = CURRENT_CARD_TAKEN;
    return true;
}

bool SceneLogic::onOperateNotify(const uint8_t* data, size_t size)
{
    constexpr uint16_t sub = protocol::SUB_S_OPERATE_NOTIFY;
    protocol::CMD_S_OperateNotify notify;
    if (!decoded(sub, data, size, notify)) return false;
    const bool offered = notify.cbOperateCode != protocol::OPERATE_NULL;
    // With no action offered and no chair to resume, the chair number is not converted, as it
    // would be refused. The turn then stays with the local seat, preset above. An offer always
    // needs a valid chair.
    const bool nobodyResumes = !offered && notify.wResumeUser == protocol::INVALID_CHAIR_ID;
    uint16_t seat = VIEW_SEAT_ME;
    if (!nobodyResumes && !seated(sub, notify.wResumeUser, seat)) return false;
    // The card is checked only when something is offered, so cbOperateCard has a meaning only
    // while cbOperateCode is not OPERATE_NULL.
    if (offered && !aCard(sub, notify.cbActionCard)) return false;

    SceneData& d = *m_pSceneData;
    // An offer is made on the card in play, which a restored table did not know.
    if (offered && m_bCardInPlayUnknown) d.cbCurrentCard = notify.cbActionCard;
    d.cbOperateCard = notify.cbActionCard;
    d.cbOperateCode = notify.cbOperateCode;
    d.wCurrentView = seat;
    d.nCountdown = nobodyResumes ? kResumeSeconds : kTurnSeconds;
    sendViewMessage(LM_TIMER);
    if (offered) sendViewMessage(LM_OPERATE_NOTIFY);
    return true;
}

void SceneLogic::updateUserDiscard(uint8_t card, uint16_t seat, bool toDiscard)
{
    // Zero means that no card has been in play yet, so there is nothing to file or to mark as
    // taken.
    if (card == 0) return;
    SceneData& d = *m_pSceneData;
    // The card went into a weave. The marker written here keeps onSendCard from also putting it
    // into a discard row; the seat is not used in this case.
    if (!toDiscard) {
        d.cbDiscardFlag = 0;
        d.cbCurrentCard = CURRENT_CARD_TAKEN;
        return;
    }
    if (!isViewSeat(seat)) {
        engine::log("SceneLogic: card %d has no discard row to go to", card);
        return;
    }
    // These three fields are set before the row is checked for space, so the view can still show
    // the last discard when the row itself is full.
    d.cbDiscardFlag = 1;
    d.wLastDiscardView = seat;
    d.cbLastDiscardCard = card;
    int& count = d.nDiscardCount[seat];
    // Bounded through the reference, so the stored count is corrected too before it is used as an
    // index below.
    count = clampedCount(count, DISCARD_ROW_CARDS);
    if (count == static_cast<int>(DISCARD_ROW_CARDS)) {
        engine::log("SceneLogic: discard row %d is full; card %d is not shown in it", seat, card);
        return;
    }
    d.cbDiscardCard[seat][count++] = card;
}

// --- melds -----------------------------------------------------------------------------

bool SceneLogic::onChiCard(const uint8_t* data, size_t size)
{
    // Lays down one to three groups at once: the chi itself and the follow-up groups that the same
    // card forces. All groups are checked, and room for all of them is made sure of, before the
    // first is placed, so a chi is never half applied.
    constexpr uint16_t sub = protocol::SUB_S_USER_CHI_CARD;
    protocol::CMD_S_UserChiCard chi;
    if (!decoded(sub, data, size, chi)) return false;
    uint16_t seat = NO_VIEW_SEAT;
    if (!seated(sub, chi.wActionUser, seat)) return false;
    const uint8_t groups = chi.cbResultCount;
    if (groups < 1 || groups > MAX_CHI_GROUPS) return refuse(sub, "not 1 to 3 groups");
    uint8_t cards[MAX_CHI_GROUPS * 3] = {};
    // Flattens the groups into one list: group 0 fills entries 0 to 2, group 1 entries 3 to 5.
    // Unused entries stay zero, which is why the card check below covers only 3 * groups of them.
    for (uint8_t g = 0; g < groups; ++g) std::copy(chi.cbCardData[g].begin(), chi.cbCardData[g].end(), cards + 3 * g);
    if (!isValidCard(chi.cbActionCard) || !allCards(cards, 3 * groups)) return refuse(sub, "not a card");
    if (!hasWeaveRoom(seat, groups)) return refuse(sub, "no room for the weaves");

    SceneData& d = *m_pSceneData;
    // Copies a fixed number of bytes from the raw message, which relies on the successful decode
    // above; keep it behind the checks.
    std::memcpy(d.ChiCardMessage, data, sizeof d.ChiCardMessage);
    // Two groups list 6 cards, one of them the card taken, so another player's count falls by 5,
    // from 20 to 15; a single group lowers it by 2.
    d.wCurrentView = seat;
    // The groups hold the card taken once more than the hand did, so one card fewer leaves it.
    if (seat == VIEW_SEAT_ME)
        takeCardsFromLocalHand(cards, static_cast<uint8_t>(3 * groups));
    else
        lowerCardCount(seat, 3 * groups - 1);
    for (uint8_t g = 0; g < groups; ++g) {
        tagWeaveItem weave = makeThreeCardWeave(WEAVE_CHI, cards[3 * g], cards[3 * g + 1], cards[3 * g + 2]);
        weave.centerCard = chi.cbActionCard;
        appendWeave(seat, weave);
    }
    // Has to follow the loop, because it adds up the weaves stored in the record, and to precede
    // the view message, which shows the sum.
    updateUserHuXiCount(seat);
    sendViewMessage(groups > 1 ? LM_CHI_BI : LM_CHI);
    // Comes after the view message, so that the view still finds the taken card in cbCurrentCard.
    // The other melds that take the card in play keep the mark behind their last weave change too.
    updateUserDiscard(chi.cbActionCard, seat, false);
    return true;
}

// Two cards come from the hand and the third is the card in play, so a count of 20 becomes 18
// while the weave holds three.
bool SceneLogic::onPengCard(const uint8_t* data, size_t size)
{
    constexpr uint16_t sub = protocol::SUB_S_USER_PENG_CARD;
    protocol::CMD_S_UserPengCard peng;
    if (!decoded(sub, data, size, peng)) return false;
    uint16_t seat = NO_VIEW_SEAT;
    const uint8_t card = peng.cbActionCard;
    if (!seated(sub, peng.wActionUser, seat) || !aCard(sub, card)) return false;
    if (!hasWeaveRoom(seat, 1)) return refuse(sub, "no room for the weave");

    SceneData& d = *m_pSceneData;
    d.wCurrentView = seat;
    d.cbPengCard = card;
    d.nActionCardCount = 2;
    takeFromHand(seat, card, 2);
    appendWeave(seat, alikeWeave(WEAVE_PENG, card, 3));
    updateUserHuXiCount(seat);
    sendViewMessage(LM_PENG);
    updateUserDiscard(card, seat, false);
    return true;
}

bool SceneLogic::onWeiCard(const uint8_t* data, size_t size)
{
    constexpr uint16_t sub = protocol::SUB_S_USER_WEI_CARD;
    protocol::CMD_S_UserWeiCard wei;
    uint16_t seat = NO_VIEW_SEAT;
    if (!readAction(sub, data, size, wei, seat)) return false;
    if (!hasWeaveRoom(seat, 1)) return refuse(sub, "no room for the weave");

    SceneData& d = *m_pSceneData;
    const uint8_t card = wei.cbActionCard;
    // For a wei this value is the weave kind and is stored as received. updateUserHuXiCount later
    // tells a wei from a chou wei by it.
    const uint8_t kind = wei.cbActionValue;
    d.wCurrentView = seat;
    d.cbWeiCard = card;
    takeFromHand(seat, card, 2);
    appendWeave(seat, alikeWeave(kind, card, 3));
    updateUserHuXiCount(seat);
    if (kind & WEAVE_CHOUWEI)
        sendViewMessage(LM_CHOUWEI);
    else if (kind & WEAVE_WEI)
        sendViewMessage(LM_WEI);
    updateUserDiscard(card, seat, false);
    return true;
}

bool SceneLogic::onPaoCard(const uint8_t* data, size_t size)
{
    constexpr uint16_t sub = protocol::SUB_S_USER_PAO_CARD;
    constexpr uint8_t kMostFromHand = 3;  // the fourth is the card in play
    protocol::CMD_S_UserPaoCard pao;
    uint16_t seat = NO_VIEW_SEAT;
    if (!readAction(sub, data, size, pao, seat)) return false;
    const uint8_t card = pao.cbActionCard;
    const uint8_t fromHand = pao.cbActionValue;
    if (fromHand > kMostFromHand) return refuse(sub, "more than three cards from the hand");
    // A peng or wei of the same card already on the table is turned into the pao in its own slot.
    // Room is therefore needed only when there is none, and a player whose weave slots are all
    // used can still make such a pao.
    tagWeaveItem* grown = findWeave(seat, card, WEAVE_PENG | WEAVE_WEI);
    if (!grown && !hasWeaveRoom(seat, 1)) return refuse(sub, "no room for the weave");

    SceneData& d = *m_pSceneData;
    d.wCurrentView = seat;
    d.cbPaoCard = card;
    d.nActionCardCount = fromHand;
    takeFromHand(seat, card, fromHand);
    // The pointer leads into the record's weave array; it is still good here because takeFromHand
    // changes only the hand.
    placeWeave(seat, grown, alikeWeave(WEAVE_PAO, card, 4));
    updateUserHuXiCount(seat);
    sendViewMessage(LM_PAO);
    updateUserDiscard(card, seat, false);
    return true;
}

bool SceneLogic::onTiCard(const uint8_t* data, size_t size)
{
    constexpr uint16_t sub = protocol::SUB_S_USER_TI_CARD;
    protocol::CMD_S_UserTiCard ti;
    uint16_t seat = NO_VIEW_SEAT;
    if (!readAction(sub, data, size, ti, seat)) return false;
    const uint8_t card = ti.cbActionCard;
    const uint8_t fromHand = ti.cbActionValue;
    if (fromHand > MAX_CARD_COPIES) return refuse(sub, "more than four cards from the hand");
    // Only a wei can grow into a ti; unlike for a pao, a peng is not looked for. Without a wei the
    // ti takes a new slot.
    tagWeaveItem* grown = findWeave(seat, card, WEAVE_WEI);
    if (!grown && !hasWeaveRoom(seat, 1)) return refuse(sub, "no room for the weave");

    SceneData& d = *m_pSceneData;
    d.wCurrentView = seat;
    d.cbTiCard = card;
    d.nActionCardCount = fromHand;
    takeFromHand(seat, card, fromHand);
    placeWeave(seat, grown, alikeWeave(WEAVE_TI, card, 4));
    // All four from the hand: the card in play is someone else's and stays in play.
    if (fromHand == MAX_CARD_COPIES)
        d.wCardOwnerView = d.wCurrentView;
    else
        updateUserDiscard(card, seat, false);
    // Runs after the weave is in place and before the view message, as in the other melds.
    updateUserHuXiCount(seat);
    sendViewMessage(LM_TI);
    return true;
}

// Adds up the seat's weaves afresh each time and keeps no running total, so a wei replaced by a ti
// needs no subtraction. Every change of a seat's weaves has to be followed by this call.
void SceneLogic::updateUserHuXiCount(uint16_t seat)
{
    if (!isViewSeat(seat)) return;
    SceneData& d = *m_pSceneData;
    // The other players' wei lie face down: their hu xi is not known.
    const bool faceDownWei = seat != VIEW_SEAT_ME;
    int huXi = 0;
    const int weaves = clampedCount(d.nWeaveCount[seat], TABLE_WEAVES);
    for (int w = 0; w < weaves; ++w) {
        const tagWeaveItem& weave = d.WeaveItemArray[seat][w];
        // An exact match on the kind: another player's chou wei has a different kind and is
        // counted, so only the plain wei is left out of the sum shown.
        if (faceDownWei && weave.weaveKind == WEAVE_WEI) continue;
        huXi += m_GameLogic.GetWeaveHuXi(weave);
    }
    d.nHuXi[seat] = huXi;
}

// --- hands and weaves ------------------------------------------------------------------

void SceneLogic::takeFromHand(uint16_t seat, uint8_t card, int count)
{
    // Another player's cards are unknown, so only the number changes; for the local player the
    // named cards leave the list.
    if (seat != VIEW_SEAT_ME) {
        lowerCardCount(seat, count);
        return;
    }
    uint8_t cards[MAX_CARD_COPIES];
    // Keeps the fill within the four-entry array. A count of 0, as when a pao takes nothing from
    // the hand, leaves an empty list.
    const int copies = std::min<int>(count, MAX_CARD_COPIES);
    std::fill(cards, cards + copies, card);
    takeCardsFromLocalHand(cards, static_cast<uint8_t>(copies));
}

// Changes the card list and its length together; going through here keeps nCardCount for the local
// seat equal to the number of cards in cbHandCardData.
void SceneLogic::takeCardsFromLocalHand(const uint8_t* cards, uint8_t count)
{
    SceneData& d = *m_pSceneData;
    d.nCardCount[VIEW_SEAT_ME] = m_GameLogic.RemoveCard(d.cbHandCardData, d.localHandLength(), cards, count);
}

// Fails only for a full local hand, and then changes nothing. Another seat has no card list, so
// its count simply stops at MAX_HAND_CARDS and the call succeeds.
bool SceneLogic::addToHand(uint16_t seat, uint8_t card)
{
    SceneData& d = *m_pSceneData;
    if (seat != VIEW_SEAT_ME) {
        d.nCardCount[seat] = std::min(d.nCardCount[seat] + 1, static_cast<int>(MAX_HAND_CARDS));
        return true;
    }
    const uint8_t length = d.localHandLength();
    if (length >= MAX_HAND_CARDS) return false;
    // The length is the index of the first free slot: with 20 cards the new one goes to entry 20
    // and the count becomes 21. The card is appended, not sorted in.
    d.cbHandCardData[length] = card;
    d.nCardCount[VIEW_SEAT_ME] = length + 1;
    return true;
}

// Stops at zero, so a report of more cards than the seat was thought to hold cannot make the count
// negative.
void SceneLogic::lowerCardCount(uint16_t seat, int count)
{
    int& cards = m_pSceneData->nCardCount[seat];
    cards = std::max(0, cards - count);
}

// Handlers ask this before their first change, because appendWeave drops a weave without a word
// when the slots are full, after the cards have already left the hand.
bool SceneLogic::hasWeaveRoom(uint16_t seat, int weaves) const
{
    return clampedCount(m_pSceneData->nWeaveCount[seat], TABLE_WEAVES) + weaves <= static_cast<int>(TABLE_WEAVES);
}

void SceneLogic::appendWeave(uint16_t seat, const tagWeaveItem& weave)
{
    int& count = m_pSceneData->nWeaveCount[seat];
    count = clampedCount(count, TABLE_WEAVES);
    if (count < static_cast<int>(TABLE_WEAVES)) m_pSceneData->WeaveItemArray[seat][count++] = weave;
}

// With a slot given, the old weave is overwritten and the weave count stays the same; otherwise
// the weave is added and the count grows by one.
void SceneLogic::placeWeave(uint16_t seat, tagWeaveItem* grown, const tagWeaveItem& weave)
{
    if (grown)
        *grown = weave;
    else
        appendWeave(seat, weave);
}

// Returns a pointer into the record, or null when nothing matches. Comparing the first card is
// enough, as the kinds asked for here consist of equal cards. A weave must be exactly one of the
// kinds in the set.
tagWeaveItem* SceneLogic::findWeave(uint16_t seat, uint8_t card, uint8_t kinds)
{
    const int weaves = clampedCount(m_pSceneData->nWeaveCount[seat], TABLE_WEAVES);
    for (int w = 0; w < weaves; ++w) {
        tagWeaveItem& weave = m_pSceneData->WeaveItemArray[seat][w];
        if (kindIn(weave.weaveKind, kinds) && weave.cardList[0] == card) return &weave;
    }
    return nullptr;
}

// --- the end of a hand -----------------------------------------------------------------

bool SceneLogic::checkGameEnd(const protocol::CMD_S_GameEnd& end) const
{
    // The hands lie one behind the other in a single array, so besides each count their sum must
    // fit: counts of 0, 17 and 14 need 31 valid cards. fillHuCardInfo depends on this when it
    // skips to the winner's hand.
    size_t total = 0;
    for (uint8_t count : end.cbCardCount) {
        if (count > MAX_HAND_CARDS) return false;
        total += count;
    }
    if (total > kGameEndCards || !allCards(end.cbCardData.data(), total)) return false;
    // Zero stands for no winning card and is allowed; anything else must be a card.
    return end.cbHuCard == 0 || isValidCard(end.cbHuCard);
}

bool SceneLogic::onGameEnd(const uint8_t* data, size_t size)
{
    constexpr uint16_t sub = protocol::SUB_S_GAME_END;
    protocol::CMD_S_GameEnd end;
    if (!decoded(sub, data, size, end)) return false;
    // An invalid winner chair means a draw. The winner seat then stays NO_VIEW_SEAT, and the
    // settlement below, which needs a real seat and chair, is not reached.
    const bool drawn = end.wWinUser == protocol::INVALID_CHAIR_ID;
    uint16_t winner = NO_VIEW_SEAT;
    if (!drawn && !seated(sub, end.wWinUser, winner)) return false;
    if (!checkGameEnd(end)) return refuse(sub, "the hands do not fit the record");

    SceneData& d = *m_pSceneData;
    if (MsgDispatch* network = dispatch()) network->setGameStatus(false);
    std::memcpy(d.GameEndMessage, data, sizeof d.GameEndMessage);
    d.wWinnerView = winner;
    // Counts the hands down to the next gift box and starts over: with 5 hands per box the value
    // runs 5, 4, 3, 2, 1 and then 5 again. Drawn hands count as well, since this comes before the
    // draw returns.
    if (tagGlobalUserData* record = g_GlobalUnits.getGolbalUserData()) {
        if (record->dwGamesToGiftBox > 1)
            --record->dwGamesToGiftBox;
        else
            record->dwGamesToGiftBox = record->dwGamesPerGiftBox;
    }
    if (drawn) {
        sendViewMessage(LM_GAME_END_DRAW);
        return true;
    }
    d.wCurrentView = winner;
    for (uint16_t chair = 0; chair < VIEW_SEATS; ++chair) {
        // Scores arrive by chair, while the record is indexed by view seat.
        const uint16_t seat = switchViewChairID(chair);
        if (isViewSeat(seat)) d.nEndScore[seat] = end.lGameScore[chair];
    }
    fillEndUserData();
    // Reads the winner's seat from the record, so wWinnerView has to be set first, as it is above.
    fillHuCardInfo(end, end.wWinUser);
    sendViewMessage(LM_GAME_END);
    return true;
}

void SceneLogic::fillEndUserData()
{
    SceneData& d = *m_pSceneData;
    RoomFrame* room = EntityMgr::instance()->getRoomFrame();
    const uint16_t table = own_player::table();
    std::vector<uint32_t> done;
    for (uint32_t userId : d.UserIdList) {
        // The list gains an entry on every seated update and keeps users who have left, some
        // for another table.
        if (std::find(done.begin(), done.end(), userId) != done.end()) continue;
        done.push_back(userId);
        IUserItem* item = room ? room->getUserItem(userId) : nullptr;
        const tagUserData* user = item ? item->getUserData() : nullptr;
        // Without a room no user is found, and without this table check a user who moved on could
        // overwrite the seat of somebody still playing here.
        if (!user || user->wTableID != table) continue;
        const uint16_t seat = switchViewChairID(user->wChairID);
        if (isViewSeat(seat)) d.EndUserData[seat] = *user;
    }
    tagUserData own;
    // Written last, so for the local seat this record has priority over anything the loop stored
    // there.
    if (own_player::record(own)) d.EndUserData[VIEW_SEAT_ME] = own;
}

// Builds the list of weaves shown for the winner: first those made from the cards left in his
// hand, then those already on the table. The caller must have run checkGameEnd and ruled out a
// draw, because the winner's chair is used as an index.
void SceneLogic::fillHuCardInfo(const protocol::CMD_S_GameEnd& end, uint16_t winnerChair)
{
    SceneData& d = *m_pSceneData;
    tagHuCardInfo& info = d.HuCardInfo;
    info = tagHuCardInfo{};
    std::fill(std::begin(d.nWeaveHuXi), std::end(d.nWeaveHuXi), 0);

    // Skips the hands stored before the winner's: with counts 10, 5 and 8 and the winner on chair
    // 2, his 8 cards begin at entry 15.
    size_t first = 0;
    for (uint16_t chair = 0; chair < winnerChair; ++chair) first += end.cbCardCount[chair];
    uint8_t counts[CARD_INDEX_COUNT] = {};
    m_GameLogic.SwitchToCardIndex(end.cbCardData.data() + first, end.cbCardCount[winnerChair], counts);

    const uint16_t seat = d.wWinnerView;
    const int tableWeaves = clampedCount(d.nWeaveCount[seat], TABLE_WEAVES);
    // Drops a weave once the list is full; the loop over the table weaves logs this before it
    // happens.
    auto append = [&info](const tagWeaveItem& weave) {
        if (info.weaveCount < MAX_WEAVES) info.weaves[info.weaveCount++] = weave;
    };
    if (end.cbShowFours) {
        for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index)
            if (counts[index] > 3) append(alikeWeave(WEAVE_TI, indexToCard(index), 4));
    } else if (end.cbShowThrees) {
        for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index)
            if (counts[index] > 2) {
                // Built as four so that the fourth list entry holds the card as well, then counted
                // as three.
                tagWeaveItem weave = alikeWeave(WEAVE_WEI, indexToCard(index), 4);
                weave.cardCount = 3;
                append(weave);
            }
    } else {
        // The ordinary win: the hu xi on the table is added up first and handed to the rules,
        // which split the remaining hand together with the winning card into weaves.
        unsigned tableHuXi = 0;
        for (int w = 0; w < tableWeaves; ++w) tableHuXi += m_GameLogic.GetWeaveHuXi(d.WeaveItemArray[seat][w]);
        m_GameLogic.GetHuCardInfo(counts, end.cbHuCard, tableHuXi, info);
    }
    for (int w = 0; w < tableWeaves; ++w) {
        const tagWeaveItem& weave = d.WeaveItemArray[seat][w];
        if (info.weaveCount == MAX_WEAVES)
            engine::log("SceneLogic: the winner's weave %d does not fit the settlement", w);
        append(weave);
        // Added for a weave that no longer fits the list too, so the total does not depend on how
        // many weaves can be shown.
        info.huXiCount = static_cast<uint8_t>(info.huXiCount + m_GameLogic.GetWeaveHuXi(weave));
    }
    // Runs once the list is complete, so entry w of the hu xi belongs to entry w of the weaves.
    for (uint8_t w = 0; w < info.weaveCount; ++w) d.nWeaveHuXi[w] = m_GameLogic.GetWeaveHuXi(info.weaves[w]);
}

// --- the game scene --------------------------------------------------------------------

bool SceneLogic::onSceneFree(const uint8_t* data, size_t size)
{
    // Restores a table where no hand is running. There may be no banker yet, in which case his
    // seat is stored as unknown; any other chair must convert to a seat.
    constexpr uint16_t sub = protocol::SUB_GF_GAME_SCENE;
    protocol::CMD_S_StatusFree scene;
    if (!decoded(sub, data, size, scene)) return false;
    const bool noBanker = scene.wBankerUser == protocol::INVALID_CHAIR_ID;
    uint16_t banker = NO_VIEW_SEAT;
    if (!noBanker && !seated(sub, scene.wBankerUser, banker)) return false;
    m_pSceneData->wBankerView = banker;
    sendViewMessage(LM_SCENE_FREE);
    return true;
}

// Checks everything that onScenePlay later uses as a length or shows as a card, before the record
// is touched. Entries beyond a count are not looked at, so weaves and discards must be read only
// up to their counts.
bool SceneLogic::checkScene(const protocol::CMD_S_StatusPlay& scene) const
{
    unsigned handCards = 0;
    for (uint8_t count : scene.cbCardIndex) {
        if (count > MAX_CARD_COPIES) return false;
        handCards += count;
    }
    // Each count may be fine by itself while the sum is not: the rebuilt hand has to fit
    // cbHandCardData.
    if (handCards > MAX_HAND_CARDS) return false;
    for (size_t chair = 0; chair < VIEW_SEATS; ++chair) {
        if (scene.cbUserCardCount[chair] > MAX_HAND_CARDS) return false;
        if (scene.cbWeaveCount[chair] > TABLE_WEAVES || scene.cbDiscardCount[chair] > DISCARD_ROW_CARDS) return false;
        for (size_t w = 0; w < scene.cbWeaveCount[chair]; ++w) {
            const tagWeaveItem& weave = scene.WeaveItemArray[chair][w];
            if (weave.cardCount < 3 || weave.cardCount > 4 || !allCards(weave.cardList, weave.cardCount)) return false;
        }
        if (!allCards(scene.cbDiscardCard[chair].data(), scene.cbDiscardCount[chair])) return false;
    }
    return true;
}

// Rebuilds the whole table after a reconnection. The view messages go out in stages, each after
// the part of the record it shows has been written, so their order and place between the
// assignments matter.
bool SceneLogic::onScenePlay(const uint8_t* data, size_t size)
{
    constexpr uint16_t sub = protocol::SUB_GF_GAME_SCENE;
    protocol::CMD_S_StatusPlay scene;
    if (!decoded(sub, data, size, scene)) return false;
    uint16_t banker = NO_VIEW_SEAT;
    uint16_t current = NO_VIEW_SEAT;
    if (!seated(sub, scene.wBankerUser, banker) || !seated(sub, scene.wCurrentUser, current)) return false;
    uint16_t seats[VIEW_SEATS];
    // The chair-to-seat conversion is done once, and the loops below share it to sort the data
    // into view seats.
    for (uint16_t chair = 0; chair < VIEW_SEATS; ++chair) seats[chair] = switchViewChairID(chair);
    if (!checkScene(scene)) return refuse(sub, "counts or cards out of range");

    SceneData& d = *m_pSceneData;
    d.nCellScore = scene.lCellScore;
    d.wBankerView = banker;
    d.wCurrentView = d.wCardOwnerView = current;
    // The scene names no card in play: one kept from before the connection was lost may since
    // have gone to a row or a hand, and the next card turned must not move it again.
    d.cbCurrentCard = m_cbCardInPlay = CURRENT_CARD_TAKEN;
    // Lets onOperateNotify adopt the card of an offer as the card in play, should one come as the
    // next game message.
    m_bCardInPlayUnknown = true;
    sendViewMessage(LM_SCENE_START);
    d.nLeftCardCount = scene.cbLeftCardCount;
    sendViewMessage(LM_LEFT_CARD);

    std::fill(std::begin(d.cbHandCardData), std::end(d.cbHandCardData), 0);
    // Fills in the local seat too, which the next statement then replaces; the two must keep this
    // order.
    for (uint16_t chair = 0; chair < VIEW_SEATS; ++chair) d.nCardCount[seats[chair]] = scene.cbUserCardCount[chair];
    // The local count is the length of the list rebuilt from the counts, whatever the count field says.
    d.nCardCount[VIEW_SEAT_ME] = m_GameLogic.SwitchToCardData(scene.cbCardIndex.data(), d.cbHandCardData,
                                                              static_cast<uint8_t>(CARD_INDEX_COUNT));
    sendViewMessage(LM_SCENE_HAND);

    for (uint16_t chair = 0; chair < VIEW_SEATS; ++chair) {
        const uint16_t seat = seats[chair];
        std::copy(scene.WeaveItemArray[chair].begin(), scene.WeaveItemArray[chair].end(), d.WeaveItemArray[seat]);
        d.nWeaveCount[seat] = scene.cbWeaveCount[chair];
        // Needs the weaves and their count of this seat in place, so it ends each round of the
        // loop.
        updateUserHuXiCount(seat);
    }
    sendViewMessage(LM_SCENE_WEAVES);
    for (uint16_t chair = 0; chair < VIEW_SEATS; ++chair) {
        const uint16_t seat = seats[chair];
        std::copy(scene.cbDiscardCard[chair].begin(), scene.cbDiscardCard[chair].end(), d.cbDiscardCard[seat]);
        d.nDiscardCount[seat] = scene.cbDiscardCount[chair];
    }
    sendViewMessage(LM_SCENE_DISCARDS);
    d.nCountdown = kRestoredTurnSeconds;
    sendViewMessage(LM_TIMER);
    sendViewMessage(LM_SCENE_END);
    return true;
}

// --- requests --------------------------------------------------------------------------

void SceneLogic::onViewUpdata(int logicMessage)
{
    // Entry point for the player's choices, which the view has stored in the record before
    // calling. A chi sends the four request bytes built by the operation box; the other actions
    // need only their code, and a pass is an operate request with OPERATE_NULL.
    if (!m_pSceneData) return;
    const uint8_t* request = m_pSceneData->cbOperateRequest;
    switch (logicMessage) {
        case LOGIC_DEAL_OVER: sendSeverData(protocol::SUB_C_DEAL_OVER); break;
        case LOGIC_CHI: sendOperate(request[0], request[1], request[2], request[3]); break;
        case LOGIC_PENG: sendOperate(0, protocol::OPERATE_PENG, 0, 0); break;
        case LOGIC_HU: sendOperate(0, protocol::OPERATE_HU, 0, 0); break;
        case LOGIC_PASS: sendOperate(0, protocol::OPERATE_NULL, 0, 0); break;
        case LOGIC_OUT_CARD: playCurrentCard(); break;
        default: break;  // showing or hiding the frame, and unknown ids, ask nothing
    }
}

// The result of the send is not passed on, as sendSeverData itself reports a lost connection to
// the view.
void SceneLogic::sendOperate(uint8_t chiKind, uint8_t operateCode, uint8_t secondChiKind, uint8_t thirdChiKind)
{
    const std::vector<uint8_t> request =
        protocol::CMD_C_OperateCard{chiKind, operateCode, secondChiKind, thirdChiKind}.encode();
    sendSeverData(protocol::SUB_C_OPERATE_CARD, request.data(), request.size());
}

void SceneLogic::playCurrentCard()
{
    SceneData& d = *m_pSceneData;
    const uint8_t card = d.cbCurrentCard;
    // The view wrote its choice over the card in play; a play that does not happen puts that
    // card back, or the next card turned would move the choice to a discard row.
    d.cbCurrentCard = m_cbCardInPlay;
    const uint8_t* hand = d.cbHandCardData;
    if (!d.cbWaitOutCard) {
        engine::log("SceneLogic: card %d not played: no card is expected of the player", card);
        return;
    }
    // The end of the search range is the bounded length, so an empty hand holds no card and the
    // play is rejected.
    if (!isValidCard(card) || std::find(hand, hand + d.localHandLength(), card) == hand + d.localHandLength()) {
        engine::log("SceneLogic: card %d not played: it is not in the hand", card);
        return;
    }
    const std::vector<uint8_t> request = protocol::CMD_C_OutCard{card}.encode();
    // A play that did not go out is not shown as played; the connection-lost prompt follows.
    if (!sendSeverData(protocol::SUB_C_OUT_CARD, request.data(), request.size())) return;
    // From here on the chosen card is the card in play. It stays in the hand list until onOutCard
    // receives the server's report, which is matched against m_cbPlaySent.
    d.cbCurrentCard = m_cbCardInPlay = card;
    m_cbPlaySent = card;
    // Makes a second play in the same turn end at the check above.
    d.cbWaitOutCard = 0;
    d.wCurrentView = d.wCardOwnerView = VIEW_SEAT_ME;
    sendViewMessage(LM_OUT_CARD);
}

// Without a dispatcher the connection counts as down, so after a true result the callers can use
// dispatch() without another null check.
bool SceneLogic::gameConnectionUp() const
{
    MsgDispatch* network = dispatch();
    return network && network->isGameServerConnected();
}

// Only a result of 1 counts as sent. On failure the view gets the connection message here, so
// callers need not send it again and only decide whether to go on.
bool SceneLogic::sendSeverData(uint16_t subCmdId, const void* data, size_t size)
{
    if (gameConnectionUp() && dispatch()->sendSocketDate(subCmdId, data, size) == 1) return true;
    engine::log("SceneLogic: request %d not sent: the game connection is down", subCmdId);
    sendViewMessage(LM_NET_ERROR);
    return false;
}

bool SceneLogic::sendNextHand()
{
    // Same rule as sendSeverData, but this request names its main command, the frame's,
    // explicitly.
    if (gameConnectionUp() && dispatch()->sendSocketDate(protocol::MDM_GF_FRAME, protocol::SUB_GF_NEXT_HAND) == 1)
        return true;
    engine::log("SceneLogic: the next hand was not asked for: the game connection is down");
    sendViewMessage(LM_NET_ERROR);
    return false;
}

void SceneLogic::onExpression(engine::Ref* object)
{
    // The cast is not checked at run time: whoever posts this notice must attach a tagExpressObj.
    // A notice without an object is ignored.
    const auto* expression = static_cast<const tagExpressObj*>(object);
    if (!expression) return;
    protocol::CMD_GF_EXPRESSION request;
    request.wKind = static_cast<uint16_t>(expression->nKind);
    // The server knows players by chair, so the chair goes out and not the view seat.
    request.wChairID = own_player::chair();
    request.wIndex = static_cast<uint16_t>(expression->nIndex);
    const std::vector<uint8_t> bytes = request.encode();
    sendSeverData(protocol::SUB_GF_EXPRESSION, bytes.data(), bytes.size());
}

void SceneLogic::checkNet(float)
{
    // A connect under way (a reconnection, say) may bring the connection back: the next check
    // will tell.
    MsgDispatch* network = dispatch();
    if (gameConnectionUp() || (network && network->isSessionWorkerBusy())) return;
    // Stops the timer before reporting, so one lost connection does not bring the message up again
    // at every interval.
    unschedule(&SceneLogic::checkNet);
    sendViewMessage(LM_NET_ERROR);
}

// --- seats and voices ------------------------------------------------------------------

uint16_t SceneLogic::switchViewChairID(unsigned int chair) { return own_player::viewSeatOf(chair); }

uint8_t SceneLogic::getChairGender(unsigned short chair)
{
    RoomFrame* room = EntityMgr::instance()->getRoomFrame();
    const uint16_t table = own_player::table();
    // Zero is returned when there is no room, no table or nobody on the chair, so callers cannot
    // tell these cases apart.
    if (!room || table == USER_NOT_AT_TABLE) return 0;
    for (const tagUserData& user : room->searchUserDate(table))
        if (user.wChairID == chair) return user.cbGender;
    return 0;
}

uint8_t SceneLogic::getViewGender(uint16_t seat)
{
    RoomFrame* room = EntityMgr::instance()->getRoomFrame();
    const uint16_t table = own_player::table();
    // The acting seat may still be NO_VIEW_SEAT when a message goes out. It is ruled out here, as
    // a user whose chair converts to no seat could otherwise match it.
    if (!room || !isViewSeat(seat) || table == USER_NOT_AT_TABLE) return 0;
    for (const tagUserData& user : room->searchUserDate(table))
        if (switchViewChairID(user.wChairID) == seat) return user.cbGender;
    return 0;
}

void SceneLogic::sendViewMessage(int message)
{
    // Looks up the gender of the acting player for the view, so handlers must set wCurrentView
    // before they send. The connection message concerns no player and leaves the field alone.
    if (message != LM_NET_ERROR && m_pSceneData)
        m_pSceneData->wCurrentGender = getViewGender(m_pSceneData->wCurrentView);
    // Without a control the message is dropped, while the record keeps its changes.
    if (m_pControl) m_pControl->sendViewMessage(message);
}
