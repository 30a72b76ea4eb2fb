// Cards played by dragging them, at a table of the project's own game server over loopback,
// against two bots. The hand view sits on a small root view of the test's that does what the
// table's root view does for the hand: it hands the view the record's hand after the deal and
// every card drawn, opens the player's turn, takes every peng offered and passes the rest, and
// reports each
// of the player's plays and weaves once its animation would have run, in the order they came.

#include <atomic>
#include <deque>
#include <mutex>

#include "core/Notifications.h"
#include "engine/Sprite.h"
#include "entity/SessionConnect.h"
#include "server/ServerHost.h"
#include "tests/support/TestAccounts.h"
#include "tests/tov/TableFixture.h"
#include "tests/tov/ViewFixture.h"
#include "tov/CardView.h"
#include "tov/ICardViewOwner.h"

namespace tovtest {
namespace {

using zipai_server::TableState;

// What the action view would report to the hand view, each item this many frames after the
// one before (an out card's animation takes about this long).
constexpr int kAnimationFrames = 18;

class HandTable : public engine::Layer, public ISceneView, public ICardViewOwner {
public:
    static HandTable* create() { return finishCreate(new HandTable()); }

    bool init() override
    {
        if (!Layer::init()) return false;
        cards = CardView::create();
        addChild(cards, 4);
        schedule([this](float) { reportDue(); }, "report");
        return true;
    }

    engine::Node* viewNode() override { return this; }
    void setData(SceneData& data) override
    {
        m_pData = &data;
        cards->setData(data);
    }
    void SetUserState(uint8_t, uint16_t, const std::string&, const tagUserData&, uint32_t) override {}

    void onLogicUpdata(int message) override
    {
        messages.push_back(message);
        SceneData& d = *m_pData;
        const uint16_t seat = d.wCurrentView;
        switch (message) {
            case LM_GAME_START:
                resortHand();
                sendViewMessage(LOGIC_DEAL_OVER);
                break;
            case LM_SCENE_HAND: resortHand(); break;
            case LM_FIRST_CARD: later([this, card = d.cbFirstCard, seat] { cards->addFirstCard(card, seat); }); break;
            case LM_SUPPLE_CARD:
                later([this, card = d.cbCurrentCard, seat] { cards->suppleCardDeal(card, seat); });
                break;
            case LM_MY_TURN: later([this] { cards->setIsMyTurn(true); }); break;
            case LM_OUT_CARD: later([this, card = d.cbCurrentCard, seat] { cards->outCardDeal(card, seat); }); break;
            case LM_PENG: later([this, card = d.cbPengCard, seat] { cards->penCardDeal(card, seat); }); break;
            case LM_WEI:
            case LM_CHOUWEI: later([this, card = d.cbWeiCard, seat] { cards->weiCardDeal(card, seat); }); break;
            case LM_TI: later([this, card = d.cbTiCard, seat] { cards->tiCardDeal(card, seat); }); break;
            case LM_PAO: later([this, card = d.cbPaoCard, seat] { cards->paoCardDeal(card, seat); }); break;
            case LM_CHI:
            case LM_CHI_BI: {
                std::vector<uint8_t> chi(std::begin(d.ChiCardMessage), std::end(d.ChiCardMessage));
                later([this, chi, seat] { cards->chiCardDeal(chi.data(), seat); });
                break;
            }
            // A peng opens the player's turn; every other offer is passed.
            case LM_OPERATE_NOTIFY:
                sendViewMessage(d.cbOperateCode & protocol::OPERATE_PENG ? LOGIC_PENG : LOGIC_PASS);
                break;
            case LM_GAME_END:
            case LM_GAME_END_DRAW: handOver = true; break;
            default: break;
        }
    }

    void sendViewMessage(int logicMessage) override
    {
        logicMessages.push_back(logicMessage);
        static_cast<SceneControl*>(getParent())->sendLogicMessage(logicMessage);
    }
    void cannelAuto() override {}

    bool reportsPending() const { return !m_reports.empty(); }

    CardView* cards = nullptr;
    bool handOver = false;
    std::vector<int> messages;
    std::vector<int> logicMessages;

private:
    HandTable() = default;

    void resortHand()
    {
        cards->sortHandCard(m_pData->cbHandCardData, m_pData->localHandLength());
        cards->showHandCard();
    }
    void later(std::function<void()> report)
    {
        m_lastDue = std::max(m_frame, m_lastDue) + kAnimationFrames;
        m_reports.push_back({m_lastDue, std::move(report)});
    }
    void reportDue()
    {
        ++m_frame;
        if (m_reports.empty() || m_reports.front().first > m_frame) return;
        std::function<void()> report = std::move(m_reports.front().second);
        m_reports.pop_front();
        report();
    }

    SceneData* m_pData = nullptr;
    std::deque<std::pair<long, std::function<void()>>> m_reports;
    long m_frame = 0;
    long m_lastDue = 0;
};

class CardPlayServer : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        ASSERT_TRUE(registerTableAssets());
        SceneControl::setViewMaker([]() -> ISceneView* { return HandTable::create(); });
    }
    void TearDown() override
    {
        TableTest::TearDown();
        host.stop();
    }

    void start(std::chrono::milliseconds outCardTimeout)
    {
        zipai_server::ServerHostOptions options;
        options.config.seed = 4242;
        options.config.timing.botDelay = std::chrono::milliseconds(300);
        options.config.timing.dealPause = std::chrono::seconds(0);
        options.config.timing.outCardTimeout = outCardTimeout;
        options.config.timing.operateTimeout = std::chrono::seconds(60);
        options.config.timing.continueTimeout = std::chrono::seconds(60);
        options.tableObserver = [this](uint32_t user, uint16_t main, uint16_t sub, const TableState* state) {
            if (user != m_userId.load() || main != protocol::MDM_GF_GAME || sub != protocol::SUB_S_OUT_CARD || !state)
                return;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_outCards.push_back(*state);
        };
        std::string error;
        ASSERT_TRUE(host.start(options, error)) << error;
        build_settings::overrideLoginServer("127.0.0.1", host.loginPort());
        zipai_server::NewAccount account = supporttest::testAccount("dragger", "dragger-pw");
        account.gold = 50000;
        m_userId = supporttest::createAccount(host.store(), account);

        ASSERT_TRUE(logInAs("dragger", "dragger-pw"));
        openTable();
        ASSERT_TRUE(runConnect(session_connect::enterGameServer()));
    }

    HandTable& hand() { return *static_cast<HandTable*>(table().getSceneView()); }
    CardView& cards() { return *hand().cards; }
    uint16_t myChair() { return static_cast<uint16_t>(room().getMeChairID()); }

    // The plays the server made for the local chair, as its table stood after each.
    std::vector<TableState> myPlays()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<TableState> mine;
        for (const TableState& state : m_outCards)
            if (state.cardOwner == myChair()) mine.push_back(state);
        return mine;
    }

    // A slot of the hand whose card may be moved (not one of a kan).
    int movableSlot()
    {
        for (int slot = 0; slot < HAND_SLOTS; ++slot) {
            const uint8_t card = cards().columns().cardAt(slot);
            if (card && cards().columns().visibleCopies(card) != 3) return slot;
        }
        return NO_SLOT;
    }
    void drag(int slot, const engine::Vec2& to)
    {
        const engine::Rect box = cards().slotSprite(slot)->getBoundingBox();
        const engine::Vec2 from(box.getMidX(), box.getMaxY() - 8);
        engine::TouchDispatcher& touches = engine::Director::instance().getTouchDispatcher();
        auto inWindow = [](const engine::Vec2& at) { return engine::Director::instance().convertToUI(at); };
        touches.touchBegan(inWindow(from).x, inWindow(from).y);
        touches.touchMoved(inWindow(to).x, inWindow(to).y);
        touches.touchEnded(inWindow(to).x, inWindow(to).y);
    }
    // The view's hand as counts per card.
    std::vector<int> shownCounts()
    {
        std::vector<int> counts(CARD_INDEX_COUNT, 0);
        for (int slot = 0; slot < HAND_SLOTS; ++slot)
            if (uint8_t card = cards().columns().cardAt(slot)) ++counts[cardToIndex(card)];
        return counts;
    }
    static std::vector<int> countsOfChair(const TableState& state, uint16_t chair)
    {
        return std::vector<int>(state.hands[chair].begin(), state.hands[chair].end());
    }
    bool waitForMyTurn()
    {
        // A hand may end without a card asked of the player; the next one is played on a new
        // table, as the root view starts it.
        return stepUntil(
            [&] {
                if (hand().handOver) {
                    SceneControl* next = SceneControl::create();
                    engine::Director::instance().replaceScene(next);
                    m_pTable = next;
                    step();
                    EXPECT_TRUE(next->requestNextHand());
                }
                return cards().getIsMyTurn() && !hand().reportsPending();
            },
            60000);
    }

    zipai_server::ServerHost host;
    std::atomic<uint32_t> m_userId{0};
    std::mutex m_mutex;
    std::vector<TableState> m_outCards;
};

TEST_F(CardPlayServer, ACardDraggedAboveTheLineIsPlayedAtTheServer)
{
    start(std::chrono::seconds(60));
    ASSERT_TRUE(waitForMyTurn());
    const int slot = movableSlot();
    ASSERT_NE(slot, NO_SLOT);
    const uint8_t card = cards().columns().cardAt(slot);
    const std::vector<int> before = shownCounts();

    // Let go below the line, beside the hand: the card only moves.
    drag(slot, {20, 110});
    step(30);
    EXPECT_TRUE(hand().logicMessages.empty() || hand().logicMessages.back() != LOGIC_OUT_CARD);
    EXPECT_TRUE(myPlays().empty());
    EXPECT_EQ(shownCounts(), before);
    EXPECT_EQ(record().cbWaitOutCard, 1);

    // Above the line: the request goes out, the card leaves once its play has been shown.
    const int moved = cards().columns().findCard(card) == NO_SLOT ? movableSlot() : cards().columns().findCard(card);
    drag(moved, {427, 330});
    ASSERT_EQ(hand().logicMessages.back(), LOGIC_OUT_CARD);
    EXPECT_EQ(shownCounts(), before) << "still shown while it flies";
    ASSERT_TRUE(stepUntil([&] { return !myPlays().empty(); }, 5000));
    const TableState played = myPlays().front();
    EXPECT_EQ(played.currentCard, card);
    ASSERT_TRUE(stepUntil([&] { return shownCounts() != before; }, 5000));
    EXPECT_EQ(shownCounts(), countsOfChair(played, myChair()));

    // Out of turn nothing goes out.
    const size_t sent = hand().logicMessages.size();
    drag(movableSlot(), {427, 330});
    step(30);
    EXPECT_EQ(std::count(hand().logicMessages.begin() + sent, hand().logicMessages.end(), LOGIC_OUT_CARD), 0);
    EXPECT_EQ(myPlays().size(), 1u);
}

TEST_F(CardPlayServer, AfterTheServerPlayedForThePlayerADragPlaysNothing)
{
    start(std::chrono::milliseconds(1500));
    ASSERT_TRUE(waitForMyTurn());
    const std::vector<int> before = shownCounts();
    // The time runs out: the server plays a card of the hand for him.
    ASSERT_TRUE(stepUntil([&] { return !myPlays().empty() && record().cbWaitOutCard == 0; }, 10000));
    ASSERT_TRUE(cards().getIsMyTurn()) << "the play is not shown yet";
    const size_t sent = hand().logicMessages.size();
    drag(movableSlot(), {427, 330});
    step(2);
    EXPECT_EQ(std::count(hand().logicMessages.begin() + sent, hand().logicMessages.end(), LOGIC_OUT_CARD), 0);
    // The view learns of the play when it has been shown, and the hand agrees with the server.
    ASSERT_TRUE(stepUntil([&] { return shownCounts() != before; }, 5000));
    EXPECT_FALSE(cards().getIsMyTurn());
    EXPECT_EQ(shownCounts(), countsOfChair(myPlays().front(), myChair()));
}

}  // namespace
}  // namespace tovtest
