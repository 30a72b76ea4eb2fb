/*
 * Runs a table's hands as a state machine: after the deal, its phases wait for a played card, a
 * continue or answers to offers. A played or drawn card goes through resolveCurrentCard, which
 * applies a forced meld, opens offers or passes the card on to the next draw, until finishHand
 * works out the gold and reports to the host. While m_currentInPlay is set, the current card lies
 * in no hand, weave or pile. Steps raise m_epoch, so a timer armed for an earlier step does
 * nothing. Automatic moves end in the same methods that serve client requests.
 */
#include "server/game/Table.h"

#include <algorithm>
#include <iterator>

namespace zipai_server {

using namespace protocol;

namespace {

constexpr uint8_t kPlayable = 1;
constexpr size_t kDealtCards = 20;
// Three hands of 20 fill places 0 to 59 of the deck, so the banker's extra card is at 60 and the
// stock begins at 61.
constexpr size_t kFirstCardAt = 60;

bool isRed(uint8_t card)
{
    uint8_t value = cardValue(card);
    return value == 2 || value == 7 || value == 10;
}

// Unlike the engine's analysis, the table keeps all four cards of a ti or pao in the weave.
Weave makeWeave(uint8_t kind, uint8_t card, uint8_t count)
{
    Weave weave = makeAlikeWeave(kind, card, count);
    // Later counts read cardList up to cardCount, so with a count of 4 the last slot has to hold
    // the card as well.
    if (count == 4) weave.cardList[3] = card;
    return weave;
}

}  // namespace

Table::Table(TableHost& host, const TableTiming& timing, uint64_t seed, BotStyle style)
    : m_host(host), m_timing(timing), m_style(style), m_rng(seed)
{
}

// Pending timers capture the table; none may outlive it.
Table::~Table() { clearTimers(); }

void Table::broadcast(uint16_t sub, const std::vector<uint8_t>& payload)
{
    for (uint16_t chair = 0; chair < kChairs; ++chair) m_host.sendToChair(chair, sub, payload);
}

// Works in both directions: a chair turned automatic gets the short bot delay, and one handed back
// to its player gets the full human timeout, counted afresh from now. Setting the mode it already
// has changes nothing, so a running timer is not restarted.
void Table::setAutomatic(uint16_t chair, bool automatic)
{
    if (chair >= kChairs || m_automatic[chair] == automatic) return;
    m_automatic[chair] = automatic;
    // An automatic chair has no client to report ready, so its answer is given here. If it was the
    // last one missing, play begins inside this call, which is why the wait below is judged
    // afterwards, on the new phase.
    if (automatic && m_phase == Phase::WaitPrefetch) onPrefetchDone(chair);
    // A player who just went offline should not hold the table up for a whole turn timer.
    bool waitsOnChair = (m_phase == Phase::WaitOperate && m_offers[chair].codes && !m_offers[chair].answered) ||
        ((m_phase == Phase::WaitOutCard || m_phase == Phase::WaitContinue) && m_actor == chair);
    if (waitsOnChair) armTimer(chair);
}

// A handle of 0 means that no timer is pending. Handles are zeroed after the cancel so that none
// is cancelled twice.
void Table::clearTimers()
{
    for (auto& timer : m_timers) {
        if (timer) m_host.cancel(timer);
        timer = 0;
    }
    if (m_prefetchTimer) m_host.cancel(m_prefetchTimer);
    m_prefetchTimer = 0;
}

void Table::deal()
{
    std::array<uint8_t, kDeckCards> deck;
    if (m_preparedDeck) {
        deck = *m_preparedDeck;
        // A prepared deck serves one deal; the next hand is shuffled again.
        m_preparedDeck.reset();
    } else {
        // A uniform draw without repetition, each card taken from the still undrawn window.
        std::array<uint8_t, kDeckCards> window;
        std::copy_n(CGameLogic::m_cbCardDataArray, window.size(), window.begin());
        for (size_t i = 0; i < deck.size(); ++i) {
            // Step i picks among the first size - i slots, and the last of them then fills the
            // gap. With a, b, c, d left and r = 1, b is drawn and d takes its place, leaving a, d,
            // c for the next step.
            std::uniform_int_distribution<size_t> pick(0, deck.size() - i - 1);
            size_t r = pick(m_rng);
            deck[i] = window[r];
            window[r] = window[deck.size() - i - 1];
        }
    }
    // A fresh seat also forgets the refused pengs and the ti and pao count of the last hand.
    for (auto& seat : m_seats) seat = Seat{};
    // Nothing is in play until the banker has taken the first card and played.
    m_currentInPlay = false;
    for (uint16_t chair = 0; chair < kChairs; ++chair)
        for (size_t k = 0; k < kDealtCards; ++k) ++m_seats[chair].hand[cardToIndex(deck[kDealtCards * chair + k])];
    m_currentCard = deck[kFirstCardAt];
    m_stock.assign(deck.begin() + kFirstCardAt + 1, deck.end());
    m_nextDraw = 0;

    CMD_S_CellScore cell;
    cell.wKind = CELL_KIND_SCORE;
    cell.lValueA = m_cellScore;
    broadcast(SUB_S_CELL_SCORE, cell.encode());
    for (uint16_t chair = 0; chair < kChairs; ++chair) {
        // The message is built per chair because it carries that chair's own 20 cards; the first
        // card is shown to everyone.
        CMD_S_GameStart start;
        start.wBankerUser = m_banker;
        start.wCurrentUser = m_banker;
        std::copy_n(deck.begin() + kDealtCards * chair, kDealtCards, start.cbCardData.begin());
        start.cbFirstCard = m_currentCard;
        // The pause is sent as its half and the remainder: a count of 5 goes out as 2 and 1, and
        // twice the first plus the second gives it back.
        start.cbDelayA = static_cast<uint8_t>(m_timing.dealPause.count() / 2);
        start.cbDelayB = static_cast<uint8_t>(m_timing.dealPause.count() % 2);
        m_host.sendToChair(chair, SUB_S_GAME_START, start.encode());
    }
}

// Lays down every set of four in the hand as a ti and returns how many there were, which is the
// number of cards the seat is owed from the stock. These do not raise tiPaoCount, so they never
// cost the player his right to play a card later.
int Table::putDownDealtFours(uint16_t chair)
{
    Seat& seat = m_seats[chair];
    int count = 0;
    for (uint8_t index = 0; index < CARD_KINDS; ++index) {
        if (seat.hand[index] != 4) continue;
        uint8_t card = indexToCard(index);
        seat.hand[index] = 0;
        seat.weaves.push_back(makeWeave(WEAVE_TI, card, 4));
        // The last field is the number of cards that left the hand: 4 here, 3 when a drawn card
        // completes the ti, 0 when a wei on the table grows.
        broadcast(SUB_S_USER_TI_CARD, CMD_S_UserTiCard{chair, card, 4}.encode());
        ++count;
    }
    return count;
}

// Gives one stock card for each ti. A supplied card may complete another four, which is put down
// at once and raises the debt again: with one ti owed, a card that makes a new four leaves one
// still owed. An empty stock ends the supply, even with cards owing.
void Table::supplyAfterTi(uint16_t chair, int tiCount)
{
    while (tiCount-- > 0 && stockLeft() > 0) {
        uint8_t card = m_stock[m_nextDraw++];
        ++m_seats[chair].hand[cardToIndex(card)];
        broadcast(SUB_S_SUPPLE_CARD, CMD_S_SuppleCard{chair, card}.encode());
        tiCount += putDownDealtFours(chair);
    }
}

// Deals and brings the table to the point where play can begin. It drops whatever an earlier hand
// left waiting, so it must not be called for a hand that should go on.
void Table::startHand(int32_t cellScore)
{
    clearTimers();
    ++m_epoch;
    m_cellScore = cellScore;
    m_phase = Phase::WaitPrefetch;
    m_dealt = true;
    // Kept apart because finishHand moves m_banker on to the next hand's banker, while state()
    // still has to name the banker of this one.
    m_handBanker = m_banker;
    m_winner = -1;
    deal();
    // All dealt fours are supplied in chair order before the banker takes the first card, so the
    // order of the stock decides who gets which card.
    for (uint16_t chair = 0; chair < kChairs; ++chair) supplyAfterTi(chair, putDownDealtFours(chair));

    ++m_seats[m_banker].hand[cardToIndex(m_currentCard)];
    broadcast(SUB_S_DEAL_FIRST_CARD, CMD_S_DealFirstCard{1}.encode());
    supplyAfterTi(m_banker, putDownDealtFours(m_banker));
    m_cardOwner = m_banker;
    // The first card now counts as part of the banker's hand. Were it also marked as in play,
    // cardsAccountedFor would count it twice.
    m_currentInPlay = false;
    m_currentFromStock = false;

    bool waitForClients = false;
    for (uint16_t chair = 0; chair < kChairs; ++chair) {
        // Automatic chairs are never waited for; with no other chair at the table, play begins
        // without a prefetch round.
        m_prefetchPending[chair] = !m_automatic[chair];
        waitForClients |= m_prefetchPending[chair];
    }
    if (!waitForClients) return beginPlay();
    for (uint16_t chair = 0; chair < kChairs; ++chair)
        if (m_prefetchPending[chair]) m_host.sendToChair(chair, SUB_S_PREFETCH, {});
    // The fallback for a client that never reports ready. The epoch and the phase are both
    // checked, so it cannot start play a second time.
    uint64_t epoch = m_epoch;
    m_prefetchTimer = m_host.schedule(m_timing.dealPause + m_timing.continueTimeout, [this, epoch] {
        m_prefetchTimer = 0;
        if (epoch == m_epoch && m_phase == Phase::WaitPrefetch) beginPlay();
    });
}

// Takes a chair's report that it is ready; the last one starts play. A second report from the same
// chair, or one outside the prefetch phase, returns false and changes nothing.
bool Table::onPrefetchDone(uint16_t chair)
{
    if (m_phase != Phase::WaitPrefetch || chair >= kChairs || !m_prefetchPending[chair]) return false;
    m_prefetchPending[chair] = false;
    if (std::none_of(m_prefetchPending.begin(), m_prefetchPending.end(), [](bool pending) { return pending; }))
        beginPlay();
    return true;
}

// Reached from the last ready report, from the prefetch timer or straight from startHand. It
// offers the banker a win if the dealt cards already make one, and otherwise asks him to play.
void Table::beginPlay()
{
    ++m_epoch;
    if (m_prefetchTimer) m_host.cancel(m_prefetchTimer);
    m_prefetchTimer = 0;
    // The banker may already hold a winning hand of 21 cards.
    if (rules::analyseHu(m_seats[m_banker].hand, 0, rules::tableHuXi(m_seats[m_banker].weaves)).wins) {
        std::array<Offer, kChairs> offers;
        offers[m_banker].codes = OPERATE_HU;
        // Tells settleOffers that the coming answer is about the dealt hand, where a refusal means
        // the banker plays a card and not that a card is passed on.
        m_dealtHandWinCheck = true;
        openOffers(std::move(offers));
        return;
    }
    promptOutCard(m_banker, true);
}

// Three or four of a kind in the hand are locked; only singles and pairs may be broken up.
// onOutCard and chooseCardToPlay apply the same rule and have to change together with this one.
bool Table::hasPlayableCard(uint16_t chair) const
{
    for (uint8_t count : m_seats[chair].hand)
        if (count == 1 || count == 2) return true;
    return false;
}

// Makes the chair the actor and tells the whole table. If he may not play, or holds nothing but
// locked sets, the phase becomes WaitContinue: he only confirms, and the next chair draws.
void Table::promptOutCard(uint16_t chair, bool mayPlay)
{
    ++m_epoch;
    m_actor = chair;
    bool plays = mayPlay && hasPlayableCard(chair);
    m_phase = plays ? Phase::WaitOutCard : Phase::WaitContinue;
    broadcast(SUB_S_OUT_CARD_NOTIFY, CMD_S_OutCardNotify{static_cast<uint8_t>(plays ? kPlayable : 0), chair}.encode());
    armTimer(chair);
}

// Replaces the chair's timer with one suited to the current phase, so m_phase has to be set before
// the call. Automatic chairs get the bot delay whatever the phase.
void Table::armTimer(uint16_t chair)
{
    if (m_timers[chair]) m_host.cancel(m_timers[chair]);
    std::chrono::milliseconds delay = m_timing.botDelay;
    // Settled when the timer is armed and carried into the callback: it tells a person who ran out
    // of time from a bot, and the two answer offers differently.
    bool timedOut = !m_automatic[chair];
    if (timedOut) {
        delay = m_phase == Phase::WaitOperate ? m_timing.operateTimeout
            : m_phase == Phase::WaitContinue  ? m_timing.continueTimeout
                                              : m_timing.outCardTimeout;
    }
    uint64_t epoch = m_epoch;
    m_timers[chair] = m_host.schedule(delay, [this, chair, epoch, timedOut] {
        // Cleared first, because the action below may arm this chair's timer again and should find
        // no handle of a timer that has already fired.
        m_timers[chair] = 0;
        if (epoch == m_epoch) actAutomatically(chair, timedOut);
    });
}

// Plays a card from the actor's hand and has the table react to it. False means the request was
// refused and nothing changed, so the timer keeps running. The card is validated before it is
// turned into an index.
bool Table::onOutCard(uint16_t chair, uint8_t card)
{
    if (m_phase != Phase::WaitOutCard || chair != m_actor || !isValidCard(card)) return false;
    uint8_t& count = m_seats[chair].hand[cardToIndex(card)];
    if (count != 1 && count != 2) return false;
    ++m_epoch;
    --count;
    m_currentCard = card;
    m_cardOwner = chair;
    m_currentFromStock = false;
    // The card has left the hand and is not yet a discard or part of a weave; this flag keeps it
    // in the count of cards.
    m_currentInPlay = true;
    broadcast(SUB_S_OUT_CARD, CMD_S_OutCard{chair, card}.encode());
    resolveCurrentCard();
    return true;
}

// Ends the turn of an actor who plays no card; the turn goes to the next chair, which draws.
bool Table::onContinue(uint16_t chair)
{
    if (m_phase != Phase::WaitContinue || chair != m_actor) return false;
    ++m_epoch;
    drawFor(next(chair));
    return true;
}

// Turns up the next stock card for the chair. An empty stock ends the hand without a winner.
void Table::drawFor(uint16_t chair)
{
    ++m_epoch;
    if (stockLeft() == 0) {
        finishHand(-1, false);
        return;
    }
    uint8_t card = m_stock[m_nextDraw++];
    m_currentCard = card;
    m_cardOwner = chair;
    m_currentFromStock = true;
    m_currentInPlay = true;
    // A card that makes the drawer's wei or ti stays face down.
    uint8_t show = m_seats[chair].hand[cardToIndex(card)] >= 2 ? 0 : 1;
    broadcast(SUB_S_SEND_CARD, CMD_S_SendCard{card, chair, show}.encode());
    resolveCurrentCard();
}

// Finds the chair's weave of the current card among the kinds in the mask. Comparing the first
// card is enough for the kinds asked for here, whose cards are all alike. The pointer holds only
// until the seat's weaves change.
Weave* Table::findWeave(uint16_t chair, uint8_t kinds)
{
    for (auto& weave : m_seats[chair].weaves)
        if ((weave.weaveKind & kinds) && weave.cardList[0] == m_currentCard) return &weave;
    return nullptr;
}

// Names the meld the current card forces, if there is one. With four copies of each card, two
// chairs cannot both be forced: a ti or pao needs the other three copies in one seat, and a wei
// needs two of them, which leaves a single copy elsewhere.
Table::Forced Table::findForced() const
{
    // findWeave is not const because applyForced writes through its result; here the result is
    // only compared with null.
    auto& self = const_cast<Table&>(*this);
    const uint8_t index = cardToIndex(m_currentCard);
    const uint16_t owner = m_cardOwner;
    // Chou wei cannot grow: the client only upgrades a plain wei or a peng.
    const uint8_t upgradable = m_currentFromStock ? (WEAVE_WEI | WEAVE_PENG) : WEAVE_WEI;
    // The owner's own melds need a drawn card; a card he has just played cannot come back to him.
    if (m_currentFromStock) {
        const Seat& seat = m_seats[owner];
        if (seat.hand[index] == 3) return {ForcedKind::TiFromHand, owner};
        if (self.findWeave(owner, WEAVE_WEI)) return {ForcedKind::TiOnWei, owner};
        if (seat.hand[index] == 2 && seat.weaves.size() < MAX_TABLE_WEAVES) return {ForcedKind::Wei, owner};
        if (self.findWeave(owner, WEAVE_PENG)) return {ForcedKind::PaoOnWeave, owner};
    }
    // The other chairs follow in turn order. Three copies in the hand make a pao on a played card
    // as well as a drawn one, while a peng on the table grows only with a card from the stock.
    for (uint16_t chair = next(owner); chair != owner; chair = next(chair)) {
        if (m_seats[chair].hand[index] == 3 && m_seats[chair].weaves.size() < MAX_TABLE_WEAVES)
            return {ForcedKind::PaoFromHand, chair};
        if (self.findWeave(chair, upgradable)) return {ForcedKind::PaoOnWeave, chair};
    }
    return {};
}

bool Table::canWin(uint16_t chair) const
{
    // A player cannot win on the card he has just played, but the drawer can win on his draw.
    if (!m_currentFromStock && chair == m_cardOwner) return false;
    const Seat& seat = m_seats[chair];
    return rules::analyseHu(seat.hand, m_currentCard, rules::tableHuXi(seat.weaves)).wins;
}

// Decides what happens to a card just played or drawn: wins come first, then a forced meld, then
// peng and chi. If nobody can use the card it is passed, which draws the next one and leads back
// here. That chain ends because each round uses up a stock card.
void Table::resolveCurrentCard()
{
    const uint16_t owner = m_cardOwner;
    const uint8_t index = cardToIndex(m_currentCard);
    std::array<Offer, kChairs> offers;
    bool any = false;
    for (uint16_t chair = 0; chair < kChairs; ++chair) {
        if (canWin(chair)) {
            offers[chair].codes |= OPERATE_HU;
            any = true;
        }
    }
    Forced forced = findForced();
    if (forced.kind != ForcedKind::None) {
        if (!any) {
            applyForced(forced);
            return;
        }
        // Somebody could win, so the forced meld waits for the answers and settleOffers applies it
        // if the win is declined. Peng and chi are not offered in this case.
        m_pendingForced = forced;
        openOffers(std::move(offers));
        return;
    }
    for (uint16_t chair = 0; chair < kChairs; ++chair) {
        Seat& seat = m_seats[chair];
        // The number of weaves the seat can still lay down. A chi with follow-ups needs a place
        // for each group: with room for 2, an option of 3 groups is left out.
        size_t room = MAX_TABLE_WEAVES - seat.weaves.size();
        if (chair != owner && seat.hand[index] == 2 && room >= 1) {
            offers[chair].codes |= OPERATE_PENG;
            any = true;
        }
        // Chi is open to the chair after the owner, and to the owner himself when the card came
        // from the stock.
        bool mayChi = chair == next(owner) || (m_currentFromStock && chair == owner);
        if (!mayChi) continue;
        for (auto& option : rules::chiOptions(seat.hand, m_currentCard))
            if (option.groups.size() <= room) offers[chair].chiOptions.push_back(std::move(option));
        if (!offers[chair].chiOptions.empty()) {
            offers[chair].codes |= OPERATE_CHI;
            any = true;
        }
    }
    if (!any) {
        passCurrentCard();
        return;
    }
    // Clears a forced meld left over from an earlier card, which settleOffers would otherwise
    // apply to this one.
    m_pendingForced = {};
    openOffers(std::move(offers));
}

// Stores the offers, notifies the chairs concerned and starts their timers. The phase is set
// before any timer is armed because armTimer takes its delay from it.
void Table::openOffers(std::array<Offer, kChairs> offers)
{
    ++m_epoch;
    m_offers = std::move(offers);
    m_phase = Phase::WaitOperate;
    for (uint16_t chair = 0; chair < kChairs; ++chair) {
        if (!m_offers[chair].codes) continue;
        m_host.sendToChair(chair, SUB_S_OPERATE_NOTIFY,
                           CMD_S_OperateNotify{chair, m_currentCard, m_offers[chair].codes}.encode());
    }
    for (uint16_t chair = 0; chair < kChairs; ++chair)
        if (m_offers[chair].codes) armTimer(chair);
}

// Turns the client's chi request into the groups to lay down. Nothing is returned if the first
// kind was not offered. If the follow-ups do not work out, the offered option's own groups are
// used, so a vague request still gives a legal chi.
std::optional<std::vector<ChiGroup>> Table::chiChoice(uint16_t chair, const CMD_C_OperateCard& request) const
{
    const Offer& offer = m_offers[chair];
    auto first = std::find_if(offer.chiOptions.begin(), offer.chiOptions.end(),
                              [&](const ChiOption& option) { return option.chiKind == request.cbChiKind; });
    if (first == offer.chiOptions.end()) return std::nullopt;
    // The client names the follow-up groups it chose the way its operation box lists them:
    // the options for the card again, on the hand without the groups chosen so far.
    const uint8_t card = m_currentCard;
    const uint8_t cardIndex = cardToIndex(card);
    // A copy of the hand: the groups are tried out on it and the real hand stays untouched until
    // applyChi.
    CardCounts work = m_seats[chair].hand;
    std::vector<ChiGroup> groups{first->groups[0]};
    const uint8_t followKinds[2] = {request.cbSecondChiKind, request.cbThirdChiKind};
    // The hand's copies of the card go first; the offered card is the last copy put down, and
    // the chain is complete with the group that takes it.
    bool offeredPlaced = false;
    // Takes a group out of the trial hand and returns false if a card is missing. With one copy of
    // the card in the hand, the first group takes that copy and a second group has to take the
    // offered card; with no copy, the first group takes the offered card and the chain is already
    // complete.
    auto takeGroup = [&](const ChiGroup& group) {
        for (uint8_t c : group) {
            uint8_t& count = work[cardToIndex(c)];
            if (c == card && !offeredPlaced && work[cardIndex] == 0) {
                offeredPlaced = true;
                continue;
            }
            if (count == 0) return false;
            --count;
        }
        return true;
    };
    bool followed = takeGroup(groups[0]);
    for (uint8_t kind : followKinds) {
        // Stops when the chain is complete or broken, or when the client names no further kind.
        if (!followed || offeredPlaced || kind == 0) break;
        auto options = rules::chiOptions(work, card);
        auto pick = std::find_if(options.begin(), options.end(),
                                 [&](const ChiOption& option) { return option.chiKind == kind; });
        if (pick == options.end()) {
            followed = false;
            break;
        }
        groups.push_back(pick->groups[0]);
        followed = takeGroup(pick->groups[0]);
    }
    // Anything the request does not pin down exactly takes the rules' own forced groups.
    if (!followed || !offeredPlaced) return first->groups;
    return groups;
}

// Checks a client's answer against what his chair was offered. A refused request leaves the offer
// open and its timer running, so the client can try again. Passing is accepted on any open offer.
bool Table::onOperate(uint16_t chair, const CMD_C_OperateCard& request)
{
    if (m_phase != Phase::WaitOperate || chair >= kChairs) return false;
    Offer& offer = m_offers[chair];
    if (!offer.codes || offer.answered) return false;
    uint8_t code = request.cbOperateCode;
    if (code == OPERATE_NULL) {
        answerOffer(chair, OPERATE_NULL, {});
        return true;
    }
    if ((code == OPERATE_HU || code == OPERATE_PENG) && (offer.codes & code)) {
        answerOffer(chair, code, {});
        return true;
    }
    // Either of the two bits marks a chi; the kind itself is read from the request by chiChoice.
    if ((code & (OPERATE_CHI | 0x10)) && (offer.codes & OPERATE_CHI)) {
        auto groups = chiChoice(chair, request);
        if (!groups) return false;
        answerOffer(chair, OPERATE_CHI, std::move(*groups));
        return true;
    }
    return false;
}

// Records one chair's answer and settles the card once every chair with an offer has replied. Even
// a win waits for the others, since priority can only be judged with all answers in. The groups
// come by value, so callers may pass ones stored in the offer itself.
void Table::answerOffer(uint16_t chair, uint8_t code, std::vector<ChiGroup> groups)
{
    Offer& offer = m_offers[chair];
    offer.answered = true;
    offer.answer = code;
    offer.chiGroups = std::move(groups);
    if (m_timers[chair]) m_host.cancel(m_timers[chair]);
    m_timers[chair] = 0;
    // Any other answer to a peng offer counts as a refusal, a win or chi included. If the player
    // later draws a wei of this card, applyForced makes it a chou wei.
    if (code != OPERATE_PENG && (offer.codes & OPERATE_PENG)) m_seats[chair].refusedPeng.insert(m_currentCard);
    for (const auto& other : m_offers)
        if (other.codes && !other.answered) return;
    settleOffers();
}

// Carries out the strongest answer: a win, then the waiting forced meld, then a peng, then a chi.
// If the chair next to the owner answers chi and the one after it peng, the peng takes the card.
void Table::settleOffers()
{
    ++m_epoch;
    if (m_dealtHandWinCheck) {
        m_dealtHandWinCheck = false;
        if (m_offers[m_banker].answer == OPERATE_HU)
            finishHand(m_banker, true);
        else
            promptOutCard(m_banker, true);
        return;
    }
    // Priority goes round from the card's owner.
    std::array<uint16_t, kChairs> order{m_cardOwner, next(m_cardOwner), next(next(m_cardOwner))};
    for (uint16_t chair : order)
        if (m_offers[chair].answer == OPERATE_HU) return finishHand(chair, false);
    if (m_pendingForced.kind != ForcedKind::None) {
        Forced forced = m_pendingForced;
        // Cleared before it is applied, so that it cannot be carried out again for a later card.
        m_pendingForced = {};
        return applyForced(forced);
    }
    for (uint16_t chair : order)
        if (m_offers[chair].answer == OPERATE_PENG) return applyPeng(chair);
    for (uint16_t chair : order)
        if (m_offers[chair].answer == OPERATE_CHI) return applyChi(chair, m_offers[chair].chiGroups);
    passCurrentCard();
}

// Called when the card goes into a weave, which counts it from then on.
void Table::takeCurrentCard() { m_currentInPlay = false; }

// Carries out what findForced found. It relies on that result for the card counts and the existing
// weave, so nothing may change in the seat between the two calls except through answers to the
// offers.
void Table::applyForced(const Forced& forced)
{
    ++m_epoch;
    const uint16_t chair = forced.chair;
    const uint8_t card = m_currentCard;
    Seat& seat = m_seats[chair];
    uint8_t& count = seat.hand[cardToIndex(card)];
    takeCurrentCard();
    switch (forced.kind) {
        case ForcedKind::TiFromHand:
            // The three copies in the hand and the current card make up the four.
            count -= 3;
            seat.weaves.push_back(makeWeave(WEAVE_TI, card, 4));
            broadcast(SUB_S_USER_TI_CARD, CMD_S_UserTiCard{chair, card, 3}.encode());
            return afterTiOrPao(chair);
        case ForcedKind::TiOnWei:
            *findWeave(chair, WEAVE_WEI) = makeWeave(WEAVE_TI, card, 4);
            broadcast(SUB_S_USER_TI_CARD, CMD_S_UserTiCard{chair, card, 0}.encode());
            return afterTiOrPao(chair);
        case ForcedKind::Wei: {
            count -= 2;
            // A wei leaves tiPaoCount alone, so the player still gets to play a card. The kind
            // chosen here also decides whether the weave can grow later.
            uint8_t kind = seat.refusedPeng.count(card) ? WEAVE_CHOUWEI : WEAVE_WEI;
            seat.weaves.push_back(makeWeave(kind, card, 3));
            broadcast(SUB_S_USER_WEI_CARD, CMD_S_UserWeiCard{chair, card, kind}.encode());
            return promptOutCard(chair, true);
        }
        case ForcedKind::PaoFromHand:
            count -= 3;
            seat.weaves.push_back(makeWeave(WEAVE_PAO, card, 4));
            broadcast(SUB_S_USER_PAO_CARD, CMD_S_UserPaoCard{chair, card, 3}.encode());
            return afterTiOrPao(chair);
        // The mask names both kinds although findForced may have searched for wei alone. A chair
        // cannot hold a wei and a peng of one card, as that would take six copies, so the same
        // weave is found.
        case ForcedKind::PaoOnWeave:
            *findWeave(chair, WEAVE_WEI | WEAVE_PENG) = makeWeave(WEAVE_PAO, card, 4);
            broadcast(SUB_S_USER_PAO_CARD, CMD_S_UserPaoCard{chair, card, 0}.encode());
            return afterTiOrPao(chair);
        case ForcedKind::None: break;
    }
}

// The first ti or pao made in play is followed by a card from the player, later ones are not: the
// count goes from 0 to 1 and he plays, from 1 to 2 and he only continues. This keeps the hand's
// size fit for a win, as a set of four uses one card more than a set of three.
void Table::afterTiOrPao(uint16_t chair)
{
    ++m_seats[chair].tiPaoCount;
    promptOutCard(chair, m_seats[chair].tiPaoCount < 2);
}

// Two copies leave the hand and the current card is the third. The chair then plays, whoever's
// turn it was before.
void Table::applyPeng(uint16_t chair)
{
    const uint8_t card = m_currentCard;
    Seat& seat = m_seats[chair];
    seat.hand[cardToIndex(card)] -= 2;
    seat.weaves.push_back(makeWeave(WEAVE_PENG, card, 3));
    takeCurrentCard();
    broadcast(SUB_S_USER_PENG_CARD, CMD_S_UserPengCard{chair, card}.encode());
    promptOutCard(chair, true);
}

// Lays down the chosen groups. All their cards but the offered one must be in the hand: the counts
// are unsigned bytes, and taking a card that is not there would wrap 0 to 255.
void Table::applyChi(uint16_t chair, const std::vector<ChiGroup>& groups)
{
    const uint8_t card = m_currentCard;
    Seat& seat = m_seats[chair];
    bool offeredUsed = false;
    CMD_S_UserChiCard message;
    message.wActionUser = chair;
    message.cbActionCard = card;
    message.cbResultCount = static_cast<uint8_t>(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        Weave weave = makeThreeCardWeave(WEAVE_CHI, groups[g][0], groups[g][1], groups[g][2]);
        weave.centerCard = card;
        for (size_t k = 0; k < 3; ++k) {
            uint8_t c = groups[g][k];
            message.cbCardData[g][k] = c;
            // The first appearance of the card in the groups is the offered one and is not taken
            // from the hand. If two groups contain it, the second takes the copy in the hand, so
            // one copy leaves it.
            if (c == card && !offeredUsed) {
                offeredUsed = true;
                continue;
            }
            --seat.hand[cardToIndex(c)];
        }
        seat.weaves.push_back(weave);
    }
    takeCurrentCard();
    broadcast(SUB_S_USER_CHI_CARD, message.encode());
    promptOutCard(chair, true);
}

// A card nobody took goes to its owner's discards, whether he played it or drew it, and the chair
// after him draws.
void Table::passCurrentCard()
{
    m_seats[m_cardOwner].discards.push_back(m_currentCard);
    m_currentInPlay = false;
    drawFor(next(m_cardOwner));
}

// Picks the card with the lowest score for a bot, an offline player or one who ran out of time. On
// equal scores the lowest index wins. It returns 0 if nothing can be played, which cannot happen
// in WaitOutCard, as promptOutCard enters that phase only with a playable card.
uint8_t Table::chooseCardToPlay(uint16_t chair) const
{
    const CardCounts& hand = m_seats[chair].hand;
    int best = -1;
    int bestScore = 1 << 30;
    for (int index = 0; index < static_cast<int>(CARD_KINDS); ++index) {
        if (hand[index] != 1 && hand[index] != 2) continue;
        // A card that helps no run, pair or two-and-one of the hand is the cheapest to give up.
        int value = index % 10;
        // Breaking a pair costs 100. A single with one neighbour on each side and one card of its
        // value in the other size scores 10 + 10 + 20 = 40, while a lone card scores 0 and goes
        // first.
        int score = hand[index] == 2 ? 100 : 0;
        for (int step = -2; step <= 2; ++step) {
            // The limits keep the step within the ten cards of one size; one step up from index 9
            // would otherwise land on the other size.
            int neighbour = value + step;
            if (step != 0 && neighbour >= 0 && neighbour < 10) score += 10 * hand[index - value + neighbour];
        }
        // Adding 10 modulo 20 gives the same value in the other size: index 3 leads to 13, and 13
        // back to 3.
        score += 20 * hand[(index + 10) % 20];
        if (score < bestScore) {
            bestScore = score;
            best = index;
        }
    }
    return best < 0 ? 0 : indexToCard(static_cast<uint8_t>(best));
}

// The timer's move for a chair. Every case checks again that the table still waits for this chair.
void Table::actAutomatically(uint16_t chair, bool timedOut)
{
    switch (m_phase) {
        case Phase::WaitOutCard:
            if (chair == m_actor) onOutCard(chair, chooseCardToPlay(chair));
            return;
        case Phase::WaitContinue:
            if (chair == m_actor) onContinue(chair);
            return;
        case Phase::WaitOperate: {
            Offer& offer = m_offers[chair];
            if (!offer.codes || offer.answered) return;
            std::uniform_real_distribution<double> chance(0.0, 1.0);
            // An automatic chair always takes a win, and takes peng or chi by the chances of its
            // style. A person whose time ran out passes on everything, a win included. Chi is
            // tried only if peng was not taken, with a new random number.
            if (!timedOut && (offer.codes & OPERATE_HU)) return answerOffer(chair, OPERATE_HU, {});
            if (!timedOut && (offer.codes & OPERATE_PENG) && chance(m_rng) < m_style.pengChance)
                return answerOffer(chair, OPERATE_PENG, {});
            if (!timedOut && (offer.codes & OPERATE_CHI) && chance(m_rng) < m_style.chiChance)
                return answerOffer(chair, OPERATE_CHI, offer.chiOptions.front().groups);
            return answerOffer(chair, OPERATE_NULL, {});
        }
        case Phase::Free:
        case Phase::WaitPrefetch: return;
    }
}

// Ends the hand, with a winner of -1 when the stock ran out. The seats are left as they are, so
// state() and the card count still work until the next deal. On a win the winning card stays
// marked as in play, because it was never added to the hand.
void Table::finishHand(int winner, bool onDealtHand)
{
    ++m_epoch;
    clearTimers();
    m_phase = Phase::Free;
    m_winner = winner;
    HandSummary summary;
    summary.winner = winner;
    CMD_S_GameEnd& end = summary.end;
    end.wWinUser = winner < 0 ? kNoChair : static_cast<uint16_t>(winner);

    uint32_t winNumber = 0;
    uint16_t tun = 0;
    if (winner >= 0) {
        const Seat& seat = m_seats[winner];
        // The dealt hand already contains its last card, so the analysis is told of no extra one.
        const uint8_t huCard = onDealtHand ? 0 : m_currentCard;
        const uint32_t tableHuXi = rules::tableHuXi(seat.weaves);
        HuAnalysis analysis = rules::analyseHu(seat.hand, huCard, tableHuXi);
        const bool selfDrawn = !onDealtHand && m_currentFromStock && m_cardOwner == winner;
        const uint32_t huXi = analysis.handHuXi + tableHuXi;
        // Tun is 1 at 15 hu xi and grows by 1 for every 3 more: 17 gives 1, 18 gives 2, 21 gives
        // 3. Drawing the winning card oneself adds 1.
        tun = static_cast<uint16_t>((huXi >= 15 ? (huXi - 15) / 3 + 1 : 1) + (selfDrawn ? 1 : 0));

        int red = 0, big = 0, small = 0;
        auto countCard = [&](uint8_t card, int times) {
            if (!isValidCard(card)) return;
            if (isRed(card)) red += times;
            (isBigCard(card) ? big : small) += times;
        };
        auto countWeaves = [&](const std::vector<Weave>& weaves) {
            for (const auto& weave : weaves)
                for (uint8_t k = 0; k < weave.cardCount && k < 4; ++k) countCard(weave.cardList[k], 1);
        };
        // The hand's weaves from the analysis include the winning card. The eye is a pair kept
        // outside the weaves, so it is counted separately, twice.
        countWeaves(analysis.handWeaves);
        countWeaves(seat.weaves);
        if (analysis.eyeCard) countCard(analysis.eyeCard, 2);

        uint16_t flags = 0;
        uint32_t fan = 0;
        // Multipliers add up and do not multiply each other: no red cards and 18 big ones give 6 +
        // 6 = 12.
        auto add = [&](uint16_t flag, uint32_t multiplier) {
            flags |= flag;
            fan += multiplier;
        };
        if (selfDrawn) flags |= HU_FLAG_SELF_DRAWN;
        // 10 red cards give 2 and each further one adds 1, so 11 give 3. Big cards start at 6 for
        // 18 and small ones at 8 for 16, growing in the same way.
        if (red >= 10) add(HU_FLAG_RED, red <= 10 ? 2 : static_cast<uint32_t>(red - 8));
        if (red == 1) add(HU_FLAG_ONE_RED, 4);
        if (onDealtHand) add(HU_FLAG_DEALT_HAND, 6);
        if (red == 0) add(HU_FLAG_NO_RED, 6);
        if (big >= 18) add(HU_FLAG_BIG, big <= 18 ? 6 : static_cast<uint32_t>(big - 12));
        if (small >= 16) add(HU_FLAG_SMALL, small <= 16 ? 8 : static_cast<uint32_t>(small - 8));
        if (selfDrawn && stockLeft() == 0) add(HU_FLAG_LAST_CARD, 4);
        end.cbHuCard = huCard;
        end.wHuFlags = flags;
        end.wFanCount = static_cast<uint16_t>(fan);
        end.wTunCount = tun;
        // A hand without any multiplier counts once. With a tun of 3 and a fan of 4 the number is
        // 12.
        winNumber = tun * std::max<uint32_t>(fan, 1);
    }

    // Half the cell score, but at least 1, is taken from each chair, the winner too, and never
    // more than the chair has.
    const int32_t charge = std::max<int32_t>(1, m_cellScore / 2);
    std::array<int32_t, kChairs> charged{};
    int32_t winnings = 0;
    for (uint16_t chair = 0; chair < kChairs; ++chair) {
        charged[chair] = std::min(charge, std::max<int32_t>(0, m_gold[chair]));
        end.lExpense += charged[chair];
        summary.goldDelta[chair] = -charged[chair];
    }
    if (winner >= 0) {
        // Each loser owes the full amount, computed in 64 bits so that a large product does not
        // overflow. With a number of 12 and a cell score of 10 that is 120.
        const int64_t owed = static_cast<int64_t>(winNumber) * m_cellScore;
        for (uint16_t chair = 0; chair < kChairs; ++chair) {
            if (chair == winner) continue;
            // A loser pays at most what the charge left him: with 100 gold, a charge of 5 and 120
            // owed he pays 95 and ends at 0. The winner gets only what was really paid, so the
            // deltas of all chairs add up to minus lExpense.
            int32_t left = std::max<int32_t>(0, m_gold[chair] - charged[chair]);
            int32_t paid = static_cast<int32_t>(std::min<int64_t>(owed, left));
            summary.goldDelta[chair] -= paid;
            winnings += paid;
        }
        summary.goldDelta[winner] += winnings;
        summary.couponDelta[winner] = tun;
    }
    for (uint16_t chair = 0; chair < kChairs; ++chair) end.lGameScore[chair] = summary.goldDelta[chair];

    // The remaining hands are packed one after another in chair order, and cbCardCount tells the
    // client where each ends. Cards in weaves are not part of it.
    size_t at = 0;
    for (uint16_t chair = 0; chair < kChairs; ++chair) {
        uint8_t count = 0;
        for (uint8_t index = 0; index < CARD_KINDS; ++index)
            for (uint8_t k = 0; k < m_seats[chair].hand[index] && at < end.cbCardData.size(); ++k, ++count)
                end.cbCardData[at++] = indexToCard(index);
        end.cbCardCount[chair] = count;
    }
    for (size_t i = m_nextDraw, k = 0; i < m_stock.size() && k < end.cbLeftCardData.size(); ++i, ++k)
        end.cbLeftCardData[k] = m_stock[i];

    // The winner becomes the next banker; without a winner the role moves on by one chair.
    m_banker = winner >= 0 ? static_cast<uint16_t>(winner) : next(m_banker);
    // Comes last, when the phase, the timers and the next banker are all settled, so the host
    // finds the table ready for another hand.
    m_host.handEnded(summary);
}

// Builds the picture of the running hand for a player who comes back. He gets his own cards in
// full and only the number of cards for the others. The chair must be a valid one.
CMD_S_StatusPlay Table::playScene(uint16_t chair) const
{
    CMD_S_StatusPlay scene;
    scene.lCellScore = m_cellScore;
    scene.wBankerUser = m_banker;
    // While offers are open the card's owner counts as current, since m_actor still names whoever
    // was asked to play last.
    scene.wCurrentUser = m_phase == Phase::WaitOperate ? m_cardOwner : m_actor;
    scene.cbLeftCardCount = static_cast<uint8_t>(stockLeft());
    scene.cbCardIndex = m_seats[chair].hand;
    for (uint16_t c = 0; c < kChairs; ++c) {
        const Seat& seat = m_seats[c];
        unsigned total = 0;
        for (uint8_t count : seat.hand) total += count;
        scene.cbUserCardCount[c] = static_cast<uint8_t>(total);
        scene.cbWeaveCount[c] = static_cast<uint8_t>(std::min(seat.weaves.size(), MAX_TABLE_WEAVES));
        for (size_t w = 0; w < scene.cbWeaveCount[c]; ++w) scene.WeaveItemArray[c][w] = seat.weaves[w];
        // A row longer than the message can hold is cut at the end, keeping the oldest discards.
        size_t discards = std::min(seat.discards.size(), DISCARD_ROW);
        scene.cbDiscardCount[c] = static_cast<uint8_t>(discards);
        std::copy_n(seat.discards.begin(), discards, scene.cbDiscardCard[c].begin());
    }
    return scene;
}

// Sends the chair again what the table is waiting for from him, and nothing if it is not waiting.
// Neither the timer nor the epoch is touched, so asking again gains no time.
void Table::repeatPrompt(uint16_t chair)
{
    if ((m_phase == Phase::WaitOutCard || m_phase == Phase::WaitContinue) && m_actor == chair) {
        uint8_t plays = m_phase == Phase::WaitOutCard ? kPlayable : 0;
        m_host.sendToChair(chair, SUB_S_OUT_CARD_NOTIFY, CMD_S_OutCardNotify{plays, chair}.encode());
    } else if (m_phase == Phase::WaitOperate && m_offers[chair].codes && !m_offers[chair].answered) {
        m_host.sendToChair(chair, SUB_S_OPERATE_NOTIFY,
                           CMD_S_OperateNotify{chair, m_currentCard, m_offers[chair].codes}.encode());
    }
}

// Copies the whole table, all hands included, so it is not meant to be passed to a player as it
// is.
TableState Table::state() const
{
    TableState state;
    state.banker = m_handBanker;
    state.winner = m_winner;
    state.stockLeft = stockLeft();
    state.currentCard = m_currentCard;
    state.currentInPlay = m_currentInPlay;
    state.cardOwner = m_cardOwner;
    for (uint16_t chair = 0; chair < kChairs; ++chair) {
        const Seat& seat = m_seats[chair];
        state.hands[chair] = seat.hand;
        state.weaves[chair] = seat.weaves;
        state.discards[chair] = seat.discards;
        state.huXi[chair] = rules::tableHuXi(seat.weaves);
        std::vector<Weave> faceUp;
        // Only a plain wei is left out of the face-up sum; a chou wei counts.
        std::copy_if(seat.weaves.begin(), seat.weaves.end(), std::back_inserter(faceUp),
                     [](const Weave& weave) { return weave.weaveKind != WEAVE_WEI; });
        state.faceUpHuXi[chair] = rules::tableHuXi(faceUp);
    }
    return state;
}

// Checks that each kind of card exists exactly four times over hands, weaves, discards, the
// undrawn stock and the card in play. Code that moves a card has to keep m_currentInPlay in step,
// or the card is counted twice or not at all. During the deal the first card is in none of these
// places until the banker takes it, so the check holds only after that.
bool Table::cardsAccountedFor() const
{
    if (!m_dealt) return true;
    std::array<int, CARD_KINDS> seen{};
    for (const Seat& seat : m_seats) {
        for (size_t i = 0; i < CARD_KINDS; ++i) seen[i] += seat.hand[i];
        for (const auto& weave : seat.weaves)
            for (uint8_t k = 0; k < weave.cardCount && k < 4; ++k) {
                if (!isValidCard(weave.cardList[k])) return false;
                ++seen[cardToIndex(weave.cardList[k])];
            }
        for (uint8_t card : seat.discards) ++seen[cardToIndex(card)];
    }
    for (size_t i = m_nextDraw; i < m_stock.size(); ++i) ++seen[cardToIndex(m_stock[i])];
    if (m_currentInPlay) ++seen[cardToIndex(m_currentCard)];
    return std::all_of(seen.begin(), seen.end(), [](int count) { return count == 4; });
}

}  // namespace zipai_server
