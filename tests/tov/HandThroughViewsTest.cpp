// Whole hands at a table of the project's own game server, over loopback, against two bots,
// played through the real table views: every card the player plays is dragged past the play
// line with injected touches, every offer is answered through the table's logic messages (a
// peng or a win when offered, else a pass), and the clock is stepped frame by frame. Whenever
// the animations have caught up with the game, what the views show is held against the record:
// the hand card by card, every seat's weaves and discard row, and the stock.

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/LabelTTF.h"
#include "tests/tov/LiveServersFixture.h"
#include "tests/tov/PlayerPacedServer.h"
#include "tov/HuxiCard.h"
#include "tov/TableMessages.h"
#include "ui/OpenGiftBox.h"

namespace tovtest {
namespace {

using namespace protocol;

class HandThroughViews : public LiveServersTest {
protected:
    void startServers(uint64_t seed)
    {
        LiveServersTest::startServers(playerPacedServer(seed), "views", "views-pw",
                                      [](zipai_server::NewAccount& account) { account.gold = 50000; });
    }

    void logInAndSit()
    {
        sitDown([this] {
            watchGameMessages([this](const tagGameBuffer& message) {
                if (message.wSubCmdID == SUB_S_DEAL_FIRST_CARD) m_firstCardDealt = true;
                if (message.wSubCmdID == SUB_S_OUT_CARD) m_awaitingPlay = 0;
                if (message.wSubCmdID == SUB_S_GAME_END) m_handEnded = true;
            });
        });
    }

    // --- the player --------------------------------------------------------------------

    // The card dragged to the table; it stays in the record until the server's play of it.
    void play(uint8_t card)
    {
        ASSERT_TRUE(dragToPlay(card)) << "card " << int{card} << " is not shown in the hand";
        ++m_plays;
        m_awaitingPlay = card;
    }

    void answerOffer()
    {
        const uint8_t codes = record().cbOperateCode;
        int answer = LOGIC_PASS;
        if (codes & OPERATE_HU) {
            answer = LOGIC_HU;
        } else if (codes & OPERATE_PENG) {
            answer = LOGIC_PENG;
            ++m_pengs;
        }
        table().sendLogicMessage(answer);
        ++m_offers;
    }

    // A gift box granted at the end of a hand: the player taps the chest, then, once the
    // reward shows, the hand's result (or another hand, when the hand was drawn).
    void openAnyGiftBox()
    {
        auto* box = dynamic_cast<OpenGiftBox*>(tableView().getChildByTag(SceneView::kGiftBoxTag));
        if (!box || box->isWaitingForReward()) return;
        if (box->chestPage()) {
            tapAt(engine::Vec2(0.5f * 854, 0.52f * 480));
            return;
        }
        const uint8_t* end = record().GameEndMessage;
        const bool resultWaits = (end[2] | end[3] << 8) != INVALID_CHAIR_ID;
        tapAt(engine::Vec2((resultWaits ? 0.25f : 0.75f) * 854, 0.2f * 480));
        ++m_giftBoxes;
    }

    // --- what the views show -----------------------------------------------------------

    // The same weave, whatever order it draws its cards in (a chi shows its taken card on top).
    static bool sameCards(tagWeaveItem shown, tagWeaveItem held)
    {
        std::sort(shown.cardList, shown.cardList + 4);
        std::sort(held.cardList, held.cardList + 4);
        return sameWeave(shown, held);
    }

    void checkViewsAgainstTheRecord()
    {
        const SceneData& d = record();
        SCOPED_TRACE("after " + std::to_string(m_checks) + " checks");
        ++m_checks;
        // The hand, card by card.
        std::vector<int> shown(CARD_INDEX_COUNT, 0);
        for (int slot = 0; slot < HAND_SLOTS; ++slot)
            if (const uint8_t card = cards().columns().cardAt(slot)) {
                ++shown[cardToIndex(card)];
                ASSERT_NE(cards().slotSprite(slot), nullptr);
                EXPECT_TRUE(cards().slotSprite(slot)->isVisible());
            }
        // The player's own play is shown at once and leaves the record when the server takes it.
        std::vector<int> held = countsOf(d.cbHandCardData, d.nCardCount[VIEW_SEAT_ME]);
        if (m_awaitingPlay && held[cardToIndex(m_awaitingPlay)] > 0) --held[cardToIndex(m_awaitingPlay)];
        EXPECT_EQ(shown, held);
        for (uint16_t seat = 0; seat < VIEW_SEATS; ++seat) {
            SCOPED_TRACE("seat " + std::to_string(seat));
            EXPECT_EQ(cards().weaveView(seat)->weaveCount(), d.nWeaveCount[seat]);
            for (int w = 0; w < d.nWeaveCount[seat]; ++w)
                EXPECT_TRUE(sameCards(cards().weaveView(seat)->weave(w), d.WeaveItemArray[seat][w])) << "weave " << w;
            EXPECT_EQ(cards().discardNode(seat)->getChildrenCount(), static_cast<size_t>(d.nDiscardCount[seat]));
            if (d.nWeaveCount[seat] > 0)
                EXPECT_EQ(cards().huXiNumber(seat)->getString(), std::to_string(d.nHuXi[seat]));
        }
        if (d.nLeftCardCount > 0 && d.nLeftCardCount <= 20)
            EXPECT_EQ(cards().stockLabel()->getString(), std::to_string(d.nLeftCardCount));
    }

    // Plays one hand to its end; false when it did not end within `seconds` of game time.
    bool playAHand(double seconds)
    {
        for (int frame = 0; frame < static_cast<int>(seconds * 30); ++frame) {
            step();
            if (testing::Test::HasFailure()) return false;
            if (m_handEnded) return true;
            if (!tableView().isBoxOpened()) m_answered = false;
            const bool caughtUp = settled() && tableView().isDealFinished() && m_firstCardDealt;
            // Caught up, the table can only be waiting for the server, which answers in real time
            // however fast the frames run.
            std::this_thread::sleep_for(caughtUp ? std::chrono::microseconds(1000) : std::chrono::microseconds(200));
            if (!caughtUp) continue;
            checkViewsAgainstTheRecord();
            if (cards().getIsMyTurn() && record().cbWaitOutCard) {
                const uint8_t card = cardToPlay();
                if (card) play(card);
            } else if (tableView().isBoxOpened() && !m_answered) {
                answerOffer();
                m_answered = true;
            }
        }
        ADD_FAILURE() << "the hand did not end: deal finished " << tableView().isDealFinished() << ", first card "
                      << m_firstCardDealt << ", animations caught up " << settled() << ", offer open "
                      << tableView().isBoxOpened() << " (answered " << m_answered << "), my turn "
                      << cards().getIsMyTurn() << " (expected " << int{record().cbWaitOutCard} << ")";
        return false;
    }

    // The next hand's table: a drawn hand builds it by itself, a win's once-more asks for it.
    void nextHand()
    {
        SceneControl* ended = &table();
        m_firstCardDealt = m_handEnded = m_answered = false;
        m_awaitingPlay = 0;
        if (SceneControl::listeningTable() == ended) tableView().ResetScence();
        ASSERT_NE(SceneControl::listeningTable(), ended);
        m_pTable = SceneControl::listeningTable();
        ASSERT_TRUE(stepFor(3, [&] { return engine::Director::instance().getRunningScene() == m_pTable; }));
    }

    bool m_firstCardDealt = false;
    bool m_handEnded = false;
    // The card the player played by dragging, until the server's play of it comes back.
    uint8_t m_awaitingPlay = 0;
    // The offer shown now has been answered (the table clears the offer at its next message).
    bool m_answered = false;
    int m_checks = 0;
    int m_plays = 0;
    int m_offers = 0;
    int m_pengs = 0;
    int m_giftBoxes = 0;
};

TEST_F(HandThroughViews, HandsPlayedByDraggingCardsShowWhatTheRecordHoldsToTheirEnd)
{
    startServers(20240611);
    logInAndSit();
    for (int hand = 1; hand <= 3; ++hand) {
        SCOPED_TRACE("hand " + std::to_string(hand));
        ASSERT_TRUE(playAHand(900));
        // The last animations of the hand catch up too, unless a drawn hand has already built
        // the next table (and with it a new record).
        ASSERT_TRUE(stepFor(120, [&] {
            openAnyGiftBox();
            return settled() || tableView().hasHandedOver();
        }));
        if (!tableView().hasHandedOver()) checkViewsAgainstTheRecord();
        if (hand < 3) nextHand();
    }
    EXPECT_GT(m_plays, 3);
    EXPECT_GT(m_checks, m_plays);
    RecordProperty("plays", m_plays);
    RecordProperty("offers", m_offers);
    RecordProperty("checks", m_checks);
    RecordProperty("gift_boxes", m_giftBoxes);
}

}  // namespace
}  // namespace tovtest
