// The end of a hand at a table of the project's own game server, over loopback, against two
// bots, through the real table views: prepared deals that the server settles as a win on the
// banker's dealt hand, on another player's card and on a card the winner drew himself; the
// settlement shown against what the server computed and stored; once more starting the next
// hand, and the countdown going back to the lobby. The player plays the first card he may and
// takes every win and peng he is offered, through the table's logic messages.

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "core/Notifications.h"
#include "core/ScreenHelpers.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"
#include "entity/SessionConnect.h"
#include "protocol/GameProtocol.h"
#include "server/ServerHost.h"
#include "server/game/RulesAdapter.h"
#include "tests/server/TableFixture.h"
#include "tests/support/TestAccounts.h"
#include "tests/tov/SceneViewFixture.h"
#include "tov/GameEndView.h"
#include "tov/OwnPlayer.h"
#include "tov/TablePictures.h"

namespace tovtest {
namespace {

using namespace protocol;
using engine::Vec2;
using zipai_server::TableState;

// Level 6 of the local servers (1,000,000 to 5,000,000): no hand here moves a player out of it.
constexpr int32_t kGold = 2000000;

constexpr uint8_t s(int v) { return static_cast<uint8_t>(v); }
constexpr uint8_t b(int v) { return static_cast<uint8_t>(0x10 + v); }
// Every card face, small one to ten, then big.
const std::vector<uint8_t> kEveryCard = [] {
    std::vector<uint8_t> cards;
    for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) cards.push_back(indexToCard(index));
    return cards;
}();

std::vector<uint8_t> times(int n, uint8_t card) { return std::vector<uint8_t>(static_cast<size_t>(n), card); }
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& more)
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
const Deal kDealtHand{"dealt hand",
                      times(3, b(1)) + times(3, b(3)) + times(3, b(4)) + times(3, b(5)) + times(3, b(6)) +
                          times(3, b(8)) + times(2, b(9)),
                      b(9),
                      {},
                      {},
                      {},
                      0,
                      HU_FLAG_DEALT_HAND | HU_FLAG_NO_RED | HU_FLAG_BIG,
                      6 + 6 + 9,
                      10};
// The banker's one loose card, the small five, completes the next player's hand of six red
// kans: a win on another's card.
const Deal kOnAnothersCard{"another's card",
                           times(3, s(1)) + times(3, s(8)) + times(3, s(9)) + times(3, b(1)) + times(3, b(3)) +
                               times(3, b(4)) + times(2, b(6)),
                           s(5),
                           times(3, s(2)) + times(3, s(7)) + times(3, s(10)) + times(3, b(2)) + times(3, b(7)) +
                               times(3, b(10)) + std::vector<uint8_t>{s(4), s(6)},
                           {},
                           {},
                           1,
                           HU_FLAG_RED,
                           10,
                           5};
// Nobody takes the banker's small five; the next player draws the big two and wins on it with
// small kans and the one red card. Every hand is given, so that no dealt four takes the big two
// from the stock as its supple card.
const Deal kSelfDrawn{"self-drawn",
                      times(3, s(2)) + times(3, s(10)) + times(3, b(4)) + times(3, b(6)) + times(3, b(8)) +
                          times(3, b(9)) + times(2, b(7)),
                      s(5),
                      times(3, s(1)) + times(3, s(3)) + times(3, s(4)) + times(3, s(6)) + times(3, s(8)) +
                          times(3, s(9)) + std::vector<uint8_t>{b(1), b(3)},
                      {s(1), s(2), s(3), s(4), s(6), s(7), s(7), s(8), s(9),  s(10),
                       b(1), b(1), b(4), b(5), b(5), b(6), b(8), b(9), b(10), b(10)},
                      {b(2), s(5), s(5), s(5)},
                      1,
                      HU_FLAG_SELF_DRAWN | HU_FLAG_ONE_RED | HU_FLAG_SMALL,
                      4 + 10,
                      5};

class SettlementServer : public SceneViewTest {
protected:
    void TearDown() override
    {
        SceneViewTest::TearDown();
        m_host.stop();
    }

    void startServers(uint64_t seed)
    {
        zipai_server::ServerHostOptions options;
        options.config.seed = seed;
        options.config.timing.botDelay = std::chrono::milliseconds(0);
        options.config.timing.dealPause = std::chrono::seconds(0);
        options.config.timing.outCardTimeout = std::chrono::seconds(600);
        options.config.timing.operateTimeout = std::chrono::seconds(600);
        options.config.timing.continueTimeout = std::chrono::seconds(600);
        options.config.talk.botExpressionChance = 0;
        options.config.talk.handsPerMatchOffer = 0;
        // The bots take every peng and never chi: the prepared deals play out one way.
        options.botStyle.pengChance = 1;
        options.botStyle.chiChance = 0;
        options.tableObserver = [this](uint32_t user, uint16_t main, uint16_t sub, const TableState* state) {
            if (user != m_userId || main != MDM_GF_GAME || sub != SUB_S_GAME_END || !state) return;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_atGameEnd = *state;
        };
        std::string error;
        ASSERT_TRUE(m_host.start(options, error)) << error;
        build_settings::overrideLoginServer("127.0.0.1", m_host.loginPort());
        zipai_server::NewAccount account = supporttest::testAccount("settled", "settled-pw");
        account.gold = kGold;
        // No gift box in the way of the settlement.
        account.gamesToGiftBox = 100;
        m_userId = supporttest::createAccount(m_host.store(), account);
    }

    // Logs in, opens the table as the lobby does, and deals `deal` once the server has seated
    // the player (the prepared deck takes the banker the server chose).
    void sitAndDeal(const Deal& deal)
    {
        m_notices.watch(notice::MSG_UI_ANS_LOGINFINISH);
        ASSERT_TRUE(runConnect(session_connect::logInAccount("settled", "settled-pw", false)));
        ASSERT_TRUE(stepUntil([&] { return m_notices.count(notice::MSG_UI_ANS_LOGINFINISH) == 1; }));
        openTable();
        ASSERT_TRUE(runConnect(session_connect::enterGameServer()));
        ASSERT_TRUE(stepUntil([&] { return seatedAtTheServer(); }));
        m_host.onGameThread([&](zipai_server::GameServer& server) {
            m_banker = server.tableOf(m_userId)->banker();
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

    // Plays until the settlement shows; false when it did not within `seconds` of game time.
    bool playToTheSettlement(double seconds)
    {
        for (int frame = 0; frame < static_cast<int>(seconds * 30); ++frame) {
            step();
            if (testing::Test::HasFailure()) return false;
            if (tableView().gameEndView()->isVisible()) return true;
            if (!tableView().isBoxOpened()) m_answered = false;
            if (!settled() || !tableView().isDealFinished()) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            if (cards().getIsMyTurn() && record().cbWaitOutCard) {
                record().cbCurrentCard = firstPlayable();
                table().sendLogicMessage(LOGIC_OUT_CARD);
            } else if (tableView().isBoxOpened() && !m_answered) {
                const uint8_t codes = record().cbOperateCode;
                table().sendLogicMessage(codes & OPERATE_HU         ? LOGIC_HU
                                             : codes & OPERATE_PENG ? LOGIC_PENG
                                                                    : LOGIC_PASS);
                m_answered = true;
            }
        }
        return false;
    }
    uint8_t firstPlayable()
    {
        const std::vector<int> counts = countsOf(record().cbHandCardData, record().nCardCount[VIEW_SEAT_ME]);
        for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index)
            if (counts[index] == 1 || counts[index] == 2) return indexToCard(index);
        return 0;
    }
    // Steps until the whole settlement has been presented: rows, tun column, the roll.
    void presentTheSettlement()
    {
        stepSeconds(6);
        ASSERT_NE(view().countdownLabel(), nullptr);
    }

    GameEndView& view() { return *tableView().gameEndView(); }
    engine::Node& background() { return *view().background(); }
    TableState atGameEnd()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_atGameEnd;
    }

    // Everything the settlement shows, held against the game end the server sent, its own
    // analysis of the winner's hand, and the gold it stored.
    void expectTheSettlementShowsWhatTheServerSettled(const Deal& deal)
    {
        const CMD_S_GameEnd& end = view().gameEnd();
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
        const TableState state = atGameEnd();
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
        if (deal.flags & HU_FLAG_SELF_DRAWN) expected.push_back("+1");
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
        EXPECT_EQ(m_host.store().findByName("settled")->gold, kGold + end.lGameScore[mine]);
        EXPECT_NE(view().chargeLabel()->getString().find(std::to_string(end.lExpense / 3)), std::string::npos);
    }

    static bool shows(const engine::Node* node, const std::string& name)
    {
        const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        engine::SpriteFrame* frame = spriteFrame(name);
        return sprite && frame && sprite->isFrameDisplayed(frame);
    }

    zipai_server::ServerHost m_host;
    std::atomic<uint32_t> m_userId{0};
    std::mutex m_mutex;
    TableState m_atGameEnd;
    uint16_t m_banker = 0;
    bool m_answered = false;
};

TEST_F(SettlementServer, AWinOnTheDealtHandAndOnceMoreStartsTheNextHand)
{
    startServers(11);
    sitAndDeal(kDealtHand);
    ASSERT_TRUE(playToTheSettlement(60));
    presentTheSettlement();
    expectTheSettlementShowsWhatTheServerSettled(kDealtHand);

    // Once more: a new table, which the server deals the next hand to.
    SceneControl* settled = &table();
    engine::Node* menu = view().getChildByTag(GameEndView::kOnceMoreTag);
    const Vec2 button = menu->convertToWorldSpace(Vec2());
    const Vec2 frame = engine::Director::instance().convertToUI(button);
    engine::Director::instance().getTouchDispatcher().touchBegan(frame.x, frame.y);
    engine::Director::instance().getTouchDispatcher().touchEnded(frame.x, frame.y);
    ASSERT_NE(SceneControl::listeningTable(), settled);
    m_pTable = SceneControl::listeningTable();
    ASSERT_TRUE(stepFor(30, [&] { return record().nCardCount[VIEW_SEAT_ME] >= 20 && tableView().isDealFinished(); }));
    EXPECT_EQ(engine::Director::instance().getRunningScene(), m_pTable);
    EXPECT_EQ(tableView().tableState(), SceneView::kStatePlaying);
}

TEST_F(SettlementServer, AWinOnAnotherPlayersCardAndTheCountdownGoesBackToTheLobby)
{
    startServers(12);
    sitAndDeal(kOnAnothersCard);
    ASSERT_TRUE(playToTheSettlement(60));
    presentTheSettlement();
    expectTheSettlementShowsWhatTheServerSettled(kOnAnothersCard);
    EXPECT_FALSE(runningScreen<HallLayer>());
    ASSERT_TRUE(stepFor(20, [] { return runningScreen<HallLayer>() != nullptr; }));
    EXPECT_FALSE(EntityMgr::instance()->getMsgDispatch()->isGameServerConnected());
}

TEST_F(SettlementServer, AWinOnACardTheWinnerDrewHimself)
{
    startServers(13);
    sitAndDeal(kSelfDrawn);
    ASSERT_TRUE(playToTheSettlement(60));
    presentTheSettlement();
    expectTheSettlementShowsWhatTheServerSettled(kSelfDrawn);
}

}  // namespace
}  // namespace tovtest
