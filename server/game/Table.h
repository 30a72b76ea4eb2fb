#pragma once
// One table of three chairs playing hands of Zi Pai, without any socket: the host carries the
// messages to the seated clients, runs the timers and settles the money.
//
// How a hand is played here (where the client's view leaves the rules open):
//  - Deal: chair i takes deck[20 i .. 20 i + 19], deck[60] is the banker's first card,
//    deck[61..79] the stock, drawn in order. Every four alike in a dealt hand is put down as a
//    ti at once and replaced by a supple card from the stock; then the banker takes the first
//    card (a fourth copy makes a ti, and a supple card, too).
//  - The deal tells the clients to pause for its animation (the prefetch delay); play starts
//    when every human's client has answered SUB_C_PREFETCH_DONE, or after that pause and the
//    continue timeout.
//  - A player plays one card he holds once or twice (three alike in the hand are locked). A
//    player who has nothing to play is told so and answers with "continue"; after his second
//    ti or pao a player does not play either. The next chair then draws.
//  - A card in play, in this order: a win (the drawer, then the chairs after him; never the
//    player on his own played card); then the forced moves: the drawer's ti (three in his hand,
//    or his wei on the table), his wei (two in his hand; chou wei if he had refused to peng
//    that card), his pao on his own peng; anyone's pao on three in the hand or on his wei, and
//    on his peng when the card came from the stock; then peng (two in the hand) before chi
//    (the next chair after the player, or the drawer and the next chair for a stock card).
//    A forced move waits only for the players who may win on the card. A chou wei does not
//    grow into a ti or pao (the client upgrades only a plain wei or a peng in place).
//  - The banker whose 21 dealt cards already win is offered the win before he plays.
//  - Every offered chair answers (or times out, which passes); the highest answer wins.
//  - Settlement: tun = (hu xi - 15) / 3 + 1, one more when self-drawn; the win number is tun
//    times the sum of the hu-flag multipliers (1 when none); each loser pays win number x cell
//    score, at most his gold; every chair pays the table charge (cell score / 2, at least 1),
//    so the scores add up to minus the charge. The winner's coupons grow by his tun.
//  - A hand with no card left to draw ends without a winner.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "protocol/GameProtocol.h"
#include "server/common/ServerConfig.h"
#include "server/game/RulesAdapter.h"

namespace zipai_server {

constexpr size_t kChairs = protocol::GAME_PLAYERS;
constexpr uint16_t kNoChair = protocol::INVALID_CHAIR_ID;
constexpr size_t kDeckCards = DECK_CARD_COUNT;

struct HandSummary {
    protocol::CMD_S_GameEnd end;
    std::array<int32_t, kChairs> goldDelta{};
    std::array<int32_t, kChairs> couponDelta{};
    int winner = -1;
};

// The table as the server holds it, for in-process checks of what the clients were told.
struct TableState {
    uint16_t banker = kNoChair;  // of the hand under way, or of the last one
    int winner = -1;  // of the last hand; -1 while a hand is under way and after a drawn hand
    std::array<CardCounts, kChairs> hands{};
    std::array<std::vector<Weave>, kChairs> weaves;
    std::array<std::vector<uint8_t>, kChairs> discards;
    size_t stockLeft = 0;
    uint8_t currentCard = 0;
    bool currentInPlay = false;  // neither taken nor discarded yet
    uint16_t cardOwner = kNoChair;
    std::array<uint32_t, kChairs> huXi{};  // of every weave on the table
    std::array<uint32_t, kChairs> faceUpHuXi{};  // as the other players count it: a wei lies face down
};

class TableHost {
public:
    virtual ~TableHost() = default;
    // A game message (main MDM_GF_GAME) for the client on `chair`; bots receive nothing.
    virtual void sendToChair(uint16_t chair, uint16_t sub, const std::vector<uint8_t>& payload) = 0;
    virtual uint64_t schedule(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    virtual void cancel(uint64_t timer) = 0;
    // The hand is over: the host settles it and sends the game end.
    virtual void handEnded(const HandSummary& summary) = 0;
};

struct BotStyle {
    double pengChance = 0.85;
    double chiChance = 0.4;
};

class Table {
public:
    Table(TableHost& host, const TableTiming& timing, uint64_t seed, BotStyle style = {});
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // A chair answered by the table itself: a bot, or a human who went offline.
    void setAutomatic(uint16_t chair, bool automatic);
    bool isAutomatic(uint16_t chair) const { return m_automatic[chair]; }
    void setGold(uint16_t chair, int32_t gold) { m_gold[chair] = gold; }
    void setNextBanker(uint16_t chair) { m_banker = chair; }
    // The next hand is dealt from this deck instead of a shuffled one.
    void setPreparedDeck(const std::array<uint8_t, kDeckCards>& deck) { m_preparedDeck = deck; }

    void startHand(int32_t cellScore);
    bool isPlaying() const { return m_phase != Phase::Free; }
    int32_t cellScore() const { return m_cellScore; }
    uint16_t banker() const { return m_banker; }

    // Requests of the client on `chair`; out of turn or impossible ones are ignored (a timer
    // may have answered for the player a moment before). False when ignored.
    bool onOutCard(uint16_t chair, uint8_t card);
    bool onOperate(uint16_t chair, const protocol::CMD_C_OperateCard& request);
    bool onContinue(uint16_t chair);
    bool onPrefetchDone(uint16_t chair);

    protocol::CMD_S_StatusPlay playScene(uint16_t chair) const;
    // After a reconnection: tells the chair again what the table waits for from him.
    void repeatPrompt(uint16_t chair);

    // Every card of the deck is exactly once in a hand, a weave, a discard row, the stock or
    // in play.
    bool cardsAccountedFor() const;
    const CardCounts& hand(uint16_t chair) const { return m_seats[chair].hand; }
    const std::vector<Weave>& weaves(uint16_t chair) const { return m_seats[chair].weaves; }
    const std::vector<uint8_t>& discards(uint16_t chair) const { return m_seats[chair].discards; }
    size_t stockLeft() const { return m_stock.size() - m_nextDraw; }
    TableState state() const;

private:
    enum class Phase { Free, WaitPrefetch, WaitOutCard, WaitContinue, WaitOperate };

    struct Seat {
        CardCounts hand{};
        std::vector<Weave> weaves;
        std::vector<uint8_t> discards;
        int tiPaoCount = 0;
        std::set<uint8_t> refusedPeng;
    };

    enum class ForcedKind { None, TiFromHand, TiOnWei, Wei, PaoFromHand, PaoOnWeave };
    struct Forced {
        ForcedKind kind = ForcedKind::None;
        uint16_t chair = kNoChair;
    };

    struct Offer {
        uint8_t codes = 0;
        std::vector<ChiOption> chiOptions;
        bool answered = false;
        uint8_t answer = 0;
        std::vector<ChiGroup> chiGroups;
    };

    uint16_t next(uint16_t chair) const { return static_cast<uint16_t>((chair + 1) % kChairs); }
    void broadcast(uint16_t sub, const std::vector<uint8_t>& payload);
    void deal();
    int putDownDealtFours(uint16_t chair);
    void supplyAfterTi(uint16_t chair, int tiCount);
    void beginPlay();
    void promptOutCard(uint16_t chair, bool mayPlay);
    void drawFor(uint16_t chair);
    void resolveCurrentCard();
    Forced findForced() const;
    bool canWin(uint16_t chair) const;
    void openOffers(std::array<Offer, kChairs> offers);
    void answerOffer(uint16_t chair, uint8_t code, std::vector<ChiGroup> groups);
    void settleOffers();
    void applyForced(const Forced& forced);
    void applyPeng(uint16_t chair);
    void applyChi(uint16_t chair, const std::vector<ChiGroup>& groups);
    void afterTiOrPao(uint16_t chair);
    void passCurrentCard();
    void finishHand(int winner, bool onDealtHand);
    void armTimer(uint16_t chair);
    void actAutomatically(uint16_t chair, bool timedOut);
    uint8_t chooseCardToPlay(uint16_t chair) const;
    bool hasPlayableCard(uint16_t chair) const;
    std::optional<std::vector<ChiGroup>> chiChoice(uint16_t chair, const protocol::CMD_C_OperateCard& request) const;
    Weave* findWeave(uint16_t chair, uint8_t kinds);
    void takeCurrentCard();
    void clearTimers();

    TableHost& m_host;
    TableTiming m_timing;
    BotStyle m_style;
    std::mt19937_64 m_rng;
    std::array<bool, kChairs> m_automatic{};
    std::array<int32_t, kChairs> m_gold{};
    std::optional<std::array<uint8_t, kDeckCards>> m_preparedDeck;

    Phase m_phase = Phase::Free;
    std::array<Seat, kChairs> m_seats;
    std::vector<uint8_t> m_stock;
    size_t m_nextDraw = 0;
    int32_t m_cellScore = 0;
    uint16_t m_banker = 0;
    uint16_t m_handBanker = 0;
    int m_winner = -1;
    uint16_t m_actor = 0;  // the chair the table waits on to play or continue
    uint8_t m_currentCard = 0;  // the card in play
    uint16_t m_cardOwner = kNoChair;
    bool m_currentFromStock = false;
    bool m_currentInPlay = false;  // neither taken nor discarded yet
    bool m_dealtHandWinCheck = false;
    bool m_dealt = false;
    std::array<Offer, kChairs> m_offers;
    Forced m_pendingForced;
    uint64_t m_epoch = 0;  // bumps at every decision, so a stale timer does nothing
    std::array<uint64_t, kChairs> m_timers{};
    std::array<bool, kChairs> m_prefetchPending{};
    uint64_t m_prefetchTimer = 0;
};

}  // namespace zipai_server
