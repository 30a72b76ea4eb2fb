#pragma once
// A table of the project's own game server, over loopback, against bots, through the real table
// views, dealt a prepared deal: the player plays the first card he may and takes every win and
// peng he is offered, through the table's logic messages. The deals are given by the chairs'
// parts in them, so that they play out the same wherever the server seats the player and the
// banker; the bots take every peng and never chi.

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "core/Notifications.h"
#include "core/ScreenHelpers.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"
#include "protocol/GameProtocol.h"
#include "server/ServerHost.h"
#include "server/game/RulesAdapter.h"
#include "tests/server/TableFixture.h"
#include "tests/tov/LiveServersFixture.h"
#include "tests/tov/PlayerPacedServer.h"
#include "tov/GameEndView.h"
#include "tov/OwnPlayer.h"
#include "tov/TablePictures.h"

namespace tovtest {

// Level 6 of the local servers (1,000,000 to 5,000,000): no hand here moves a player out of it.
constexpr int32_t kGold = 2000000;

// Every card face, small one to ten, then big.
inline const std::vector<uint8_t> kEveryCard = [] {
    std::vector<uint8_t> cards;
    for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) cards.push_back(indexToCard(index));
    return cards;
}();

inline std::vector<uint8_t> times(int n, uint8_t card) { return std::vector<uint8_t>(static_cast<size_t>(n), card); }
inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& more)
{
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// A prepared deal by the chairs' parts in it: the banker, the chair after him and the one
// after that.
struct Deal {
    const char* name;
    std::vector<uint8_t> banker;  // 20 cards
    uint8_t firstCard;
    std::vector<uint8_t> next;
    std::vector<uint8_t> last;  // the chair before the banker
    std::vector<uint8_t> stockHead;
    // What the server is to settle: the winner's part (0 banker, 1 next), the hu flags, fan
    // count and tun.
    int winner;
    uint16_t flags;
    uint16_t fan;
    uint16_t tun;
};

// The banker wins on his 21 dealt cards: seven big kans, no red card.
inline const Deal kDealtHand{"dealt hand",
                             times(3, big(1)) + times(3, big(3)) + times(3, big(4)) + times(3, big(5)) +
                                 times(3, big(6)) + times(3, big(8)) + times(2, big(9)),
                             big(9),
                             {},
                             {},
                             {},
                             0,
                             protocol::HU_FLAG_DEALT_HAND | protocol::HU_FLAG_NO_RED | protocol::HU_FLAG_BIG,
                             6 + 6 + 9,
                             10};
// The banker's one loose card, the small five, completes the next player's hand of six red
// kans: a win on another's card.
inline const Deal kOnAnothersCard{"another's card",
                                  times(3, small(1)) + times(3, small(8)) + times(3, small(9)) + times(3, big(1)) +
                                      times(3, big(3)) + times(3, big(4)) + times(2, big(6)),
                                  small(5),
                                  times(3, small(2)) + times(3, small(7)) + times(3, small(10)) + times(3, big(2)) +
                                      times(3, big(7)) + times(3, big(10)) + std::vector<uint8_t>{small(4), small(6)},
                                  {},
                                  {},
                                  1,
                                  protocol::HU_FLAG_RED,
                                  10,
                                  5};
// Nobody takes the banker's small five; the next player draws the big two and wins on it with
// small kans and the one red card. Every hand is given, so that no dealt four takes the big two
// from the stock as its supple card.
inline const Deal kSelfDrawn{
    "self-drawn",
    times(3, small(2)) + times(3, small(10)) + times(3, big(4)) + times(3, big(6)) + times(3, big(8)) +
        times(3, big(9)) + times(2, big(7)),
    small(5),
    times(3, small(1)) + times(3, small(3)) + times(3, small(4)) + times(3, small(6)) + times(3, small(8)) +
        times(3, small(9)) + std::vector<uint8_t>{big(1), big(3)},
    {small(1), small(2), small(3), small(4), small(6), small(7), small(7), small(8), small(9), small(10),
     big(1),   big(1),   big(4),   big(5),   big(5),   big(6),   big(8),   big(9),   big(10),  big(10)},
    {big(2), small(5), small(5), small(5)},
    1,
    protocol::HU_FLAG_SELF_DRAWN | protocol::HU_FLAG_ONE_RED | protocol::HU_FLAG_SMALL,
    4 + 10,
    5};

// Nobody takes the banker's small five nor any of the eighteen stock cards after it (ones and
// tens, which no hand holds, and two more small fives); the next player draws the last card of
// the stock, the big five, and wins on it.
inline const Deal kLastCard{
    "last card",
    times(3, small(2)) + times(3, big(2)) + times(3, small(8)) + times(3, big(8)) + times(3, small(4)) +
        times(3, small(7)) + times(2, big(6)),
    small(5),
    times(3, small(3)) + times(3, big(3)) + times(3, small(9)) + times(3, big(9)) + times(3, small(6)) +
        times(3, big(7)) + std::vector<uint8_t>{big(4), big(6)},
    {small(2), small(3), small(4), small(5), small(6), small(7), small(8), small(9), big(2), big(3),
     big(4),   big(4),   big(4),   big(5),   big(5),   big(5),   big(6),   big(7),   big(8), big(9)},
    times(1, small(5)) + times(4, small(1)) + times(2, big(1)) + times(1, small(5)) + times(2, big(1)) +
        times(4, small(10)) + times(4, big(10)) + times(1, big(5)),
    1,
    protocol::HU_FLAG_SELF_DRAWN | protocol::HU_FLAG_LAST_CARD,
    4,
    6};

class ServerTableTest : public LiveServersTest {
protected:
    // `adjust` changes the servers' settings before they start.
    void startServers(uint64_t seed, const std::function<void(zipai_server::ServerHostOptions&)>& adjust = {})
    {
        zipai_server::ServerHostOptions options = playerPacedServer(seed);
        options.config.talk.botExpressionChance = 0;
        options.config.talk.handsPerMatchOffer = 0;
        // The bots take every peng and never chi: the prepared deals play out one way.
        options.botStyle.pengChance = 1;
        options.botStyle.chiChance = 0;
        options.tableObserver = [this](uint32_t user, uint16_t main, uint16_t sub,
                                       const zipai_server::TableState* state) {
            if (user != m_userId || main != protocol::MDM_GF_GAME || sub != protocol::SUB_S_GAME_END || !state) return;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_atGameEnd = *state;
        };
        if (adjust) adjust(options);
        LiveServersTest::startServers(options, "settled", "settled-pw", [this](zipai_server::NewAccount& account) {
            account.gold = m_startingGold;
            // No gift box in the way of the settlement.
            account.gamesToGiftBox = 100;
        });
    }

    // Enters the game and deals `deal` once the server has seated the player (the prepared
    // deck takes the banker the server chose).
    void sitAndDeal(const Deal& deal)
    {
        sitDown();
        ASSERT_TRUE(stepUntil([&] { return seatedAtTheServer(); }));
        m_host.onGameThread([&](zipai_server::GameServer& server) {
            const zipai_server::Table& seated = *server.tableOf(m_userId);
            m_banker = seated.banker();
            m_playerChair = 0;
            while (m_playerChair < zipai_server::kChairs && seated.isAutomatic(m_playerChair)) ++m_playerChair;
            const uint16_t next = (m_banker + 1) % 3;
            DeckBuilder deck;
            deck.hand(m_banker, deal.banker).firstCard(deal.firstCard).stock(deal.stockHead);
            if (!deal.next.empty()) deck.hand(next, deal.next);
            if (!deal.last.empty()) deck.hand((next + 1) % 3, deal.last);
            server.setPreparedDeck(deck.build());
        });
    }
    bool seatedAtTheServer()
    {
        bool seated = false;
        m_host.onGameThread([&](zipai_server::GameServer& server) { seated = server.tableOf(m_userId) != nullptr; });
        return seated;
    }

    // Plays until `done` holds; false when it did not within `seconds` of game time (a frame
    // takes at least a millisecond of real time).
    bool playUntil(double seconds, const std::function<bool()>& done)
    {
        for (int frame = 0; frame < static_cast<int>(seconds * 30); ++frame) {
            step();
            if (testing::Test::HasFailure()) return false;
            if (done()) return true;
            if (!tableView().isBoxOpened()) m_answered = false;
            // The server answers in real time, however fast the frames run.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!settled() || !tableView().isDealFinished()) continue;
            if (tableView().isBoxOpened() && !m_answered) {
                const uint8_t codes = record().cbOperateCode;
                table().sendLogicMessage(codes & protocol::OPERATE_HU         ? LOGIC_HU
                                             : codes & protocol::OPERATE_PENG ? LOGIC_PENG
                                                                              : LOGIC_PASS);
                m_answered = true;
            } else if (cards().getIsMyTurn() && record().cbWaitOutCard && cardToPlay()) {
                record().cbCurrentCard = cardToPlay();
                table().sendLogicMessage(LOGIC_OUT_CARD);
            }
        }
        return false;
    }
    // Steps a frame every 20 ms of real time, at most `frames` frames, until `done` holds: for
    // what the servers send while the table's own clock must not run far ahead.
    bool stepSlowlyUntil(const std::function<bool()>& done, int frames = 100)
    {
        for (int frame = 0; frame < frames && !done(); ++frame) {
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }
    bool playToTheSettlement(double seconds)
    {
        return playUntil(seconds, [&] { return tableView().gameEndView()->isVisible(); });
    }
    // Steps until the whole settlement has been presented: rows, tun column, the roll.
    void presentTheSettlement()
    {
        stepSeconds(6);
        ASSERT_NE(view().countdownLabel(), nullptr);
    }

    GameEndView& view() { return *tableView().gameEndView(); }
    engine::Node& background() { return *view().background(); }
    zipai_server::TableState atGameEnd()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_atGameEnd;
    }

    // Everything the settlement shows, held against the game end the server sent, its own
    // analysis of the winner's hand, and the gold it stored.
    void expectTheSettlementShowsWhatTheServerSettled(const Deal& deal)
    {
        const protocol::CMD_S_GameEnd& end = view().gameEnd();
        const uint16_t winnerChair = static_cast<uint16_t>((m_banker + deal.winner) % 3);
        ASSERT_EQ(end.wWinUser, winnerChair);
        EXPECT_EQ(end.wHuFlags, deal.flags);
        EXPECT_EQ(end.wFanCount, deal.fan);
        EXPECT_EQ(end.wTunCount, deal.tun);

        // The fan list: the client's own multipliers add up to the server's fan count.
        const engine::Size bg = background().getContentSize();
        int multipliers = 0;
        for (engine::Node* child : background().getChildren())
            if (auto* label = dynamic_cast<engine::LabelTTF*>(child); label && label->getString().size() > 1 &&
                label->getString()[0] == 'x' && label->getPositionX() == std::floor(0.37f * bg.width))
                multipliers += std::stoi(label->getString().substr(1));
        EXPECT_EQ(multipliers, deal.fan);
        EXPECT_EQ(view().totalMultiplier(), deal.fan);

        // The tun column: hu xi as the server's analysis counts it, tun, cell score, win number.
        const zipai_server::TableState state = atGameEnd();
        const uint32_t tableHuXi = zipai_server::rules::tableHuXi(state.weaves[winnerChair]);
        const zipai_server::HuAnalysis analysis =
            zipai_server::rules::analyseHu(state.hands[winnerChair], end.cbHuCard, tableHuXi);
        ASSERT_TRUE(analysis.wins);
        std::map<float, std::string, std::greater<>> column;  // by height, top first
        for (engine::Node* child : background().getChildren())
            if (auto* strip = dynamic_cast<engine::LabelAtlas*>(child);
                strip && strip->getPositionX() == std::floor(0.86f * bg.width))
                column[strip->getPositionY()] = strip->getString();
        std::vector<std::string> lines;
        for (const auto& line : column) lines.push_back(line.second);
        std::vector<std::string> expected = {std::to_string(analysis.handHuXi + tableHuXi)};
        if (deal.flags & protocol::HU_FLAG_SELF_DRAWN) expected.push_back("+1");
        expected.push_back(std::to_string(end.wTunCount));
        expected.push_back(std::to_string(record().nCellScore));
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(view().winNumber(), end.wTunCount * std::max<int>(1, end.wFanCount));

        // The winner's weaves hold his cards, the card he won on and his table weaves.
        std::vector<uint8_t> held;
        for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index)
            held.insert(held.end(), state.hands[winnerChair][index], indexToCard(index));
        if (end.cbHuCard) held.push_back(end.cbHuCard);
        for (const tagWeaveItem& weave : state.weaves[winnerChair])
            held.insert(held.end(), weave.cardList, weave.cardList + weave.cardCount);
        std::vector<uint8_t> shown;
        for (engine::Node* child : background().getChildren()) {
            if (child->getZOrder() < 97 || child->getZOrder() > 101) continue;
            for (uint8_t card : kEveryCard)
                if (shows(child, table_picture::tableCard(card))) shown.push_back(card);
        }
        std::sort(held.begin(), held.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, held);

        // Scores: the winner's rolled up to its size, both others as the size of theirs; the
        // player's gold as the server stored it.
        const uint16_t mine = own_player::chair();
        for (uint16_t chair = 0; chair < 3; ++chair) {
            const std::string size = addCommaToNumber(std::abs(end.lGameScore[chair]));
            if (chair == winnerChair)
                EXPECT_EQ(
                    static_cast<engine::LabelAtlas*>(view().getChildByTag(GameEndView::kWinnerScoreTag))->getString(),
                    "+" + size);
            else
                EXPECT_TRUE(std::any_of(view().getChildren().begin(), view().getChildren().end(),
                                        [&](engine::Node* c) {
                                            auto* strip = dynamic_cast<engine::LabelAtlas*>(c);
                                            return strip && strip->getString() == "-" + size;
                                        }))
                    << "chair " << chair;
        }
        EXPECT_EQ(m_host.store().findByName("settled")->gold, m_startingGold + end.lGameScore[mine]);
        EXPECT_NE(view().chargeLabel()->getString().find(std::to_string(end.lExpense / 3)), std::string::npos);
    }

    static bool shows(const engine::Node* node, const std::string& name)
    {
        const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        engine::SpriteFrame* frame = spriteFrame(name);
        return sprite && frame && sprite->isFrameDisplayed(frame);
    }

    std::mutex m_mutex;
    zipai_server::TableState m_atGameEnd;
    uint16_t m_banker = 0;
    uint16_t m_playerChair = 0;
    // The player's gold when the servers start; set before `startServers`.
    int32_t m_startingGold = kGold;
    bool m_answered = false;
};

}  // namespace tovtest
