// Whole hands at a table of the local game server, through the complete table, with every
// decision of the player an injected touch chosen by a seeded generator: a card dragged past
// the play line on his turn, a button of the operation box for every offer, with the chi chain
// picked option by option, the gift box's chest and its answer, and the settlement's once-more
// button for the next hand. Every hand must reach its end within a bounded stretch of game
// time, and whenever the animations have caught up the hand shown is the hand of the record.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "rules/Card.h"
#include "tests/tov/LiveTableFixture.h"
#include "tov/CardChiBox.h"
#include "tov/GameEndView.h"
#include "tov/TableMessages.h"
#include "ui/OpenGiftBox.h"

namespace tovtest {
namespace {

using namespace protocol;

constexpr int kHands = 21;
// A hand of 80 cards with bots that answer at once ends well within this much game time.
constexpr double kHandSeconds = 300;

class WholeHandsByTouch : public LiveTable {
protected:
    struct Counts {
        int plays = 0, passes = 0, pengs = 0, hus = 0, chis = 0, chiFollowUps = 0, giftBoxes = 0, drawn = 0;
    };

    template <class T>
    const T& anyOf(const std::vector<T>& choices)
    {
        return choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(m_random)];
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }

    // --- the player's decisions ---------------------------------------------------------

    // A card he may play (one held once or twice) that the hand shows.
    void playACard()
    {
        const SceneData& d = record();
        const std::vector<int> counts = countsOf(d.cbHandCardData, d.nCardCount[VIEW_SEAT_ME]);
        std::vector<uint8_t> playable;
        for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index)
            if ((counts[index] == 1 || counts[index] == 2) && cards().columns().findCard(indexToCard(index)) != NO_SLOT)
                playable.push_back(indexToCard(index));
        ASSERT_FALSE(playable.empty()) << "a turn with nothing to play";
        ASSERT_TRUE(dragToPlay(anyOf(playable)));
        m_nHandAtPlay = d.nCardCount[VIEW_SEAT_ME];
        ++m_counts.plays;
    }

    bool buttonsShown()
    {
        return box().isOpen() && box().cancelButton()->isVisible() && box().cancelButton()->getScale() >= 1;
    }

    // One touch on the open operation box: a button, or an option of the chi chain.
    void answerTheOffer()
    {
        for (int type = OprationBox::kChainBoxes; type >= 1; --type) {
            CardChiBox& chain = *box().chiBox(type);
            if (!chain.isVisible()) continue;
            if (!chain.isTakingTouches()) return;  // still sliding into place
            if (type > 1) ++m_counts.chiFollowUps;
            pick(type, std::uniform_int_distribution<int>(0, chain.optionCount() - 1)(m_random));
            return;
        }
        std::vector<engine::MenuItemSprite*> answers;
        if (box().huButton()->isEnabled()) {
            // A win is always taken.
            tapOn(box().huButton());
            ++m_counts.hus;
            return;
        }
        if (box().pengButton()->isEnabled() && chance(0.7)) answers.push_back(box().pengButton());
        if (box().chiButton()->isEnabled() && !m_chiListedNothing && chance(0.7)) answers.push_back(box().chiButton());
        if (answers.empty()) {
            tapOn(box().cancelButton());
            ++m_counts.passes;
            return;
        }
        engine::MenuItemSprite* answer = anyOf(answers);
        tapOn(answer);
        if (answer == box().pengButton()) {
            ++m_counts.pengs;
        } else if (!box().chiBox(1)->isVisible()) {
            // The rules list no chi for his hand: the box stays, and he answers otherwise.
            m_chiListedNothing = true;
        } else {
            ++m_counts.chis;
        }
    }

    // The gift box granted at the end of a hand: the chest, then, once the reward shows, the
    // hand's result (or another hand, when the hand was drawn).
    void openTheGiftBox(OpenGiftBox& gift)
    {
        if (gift.isWaitingForReward()) return;
        if (gift.chestPage()) {
            touchAt(&engine::TouchDispatcher::touchBegan, engine::Vec2(0.5f * 854, 0.52f * 480));
            touchAt(&engine::TouchDispatcher::touchEnded, engine::Vec2(0.5f * 854, 0.52f * 480));
            return;
        }
        const uint8_t* end = record().GameEndMessage;
        const bool resultWaits = (end[2] | end[3] << 8) != INVALID_CHAIR_ID;
        const engine::Vec2 answer((resultWaits ? 0.25f : 0.75f) * 854, 0.2f * 480);
        touchAt(&engine::TouchDispatcher::touchBegan, answer);
        touchAt(&engine::TouchDispatcher::touchEnded, answer);
        ++m_counts.giftBoxes;
    }

    // --- hands ---------------------------------------------------------------------------

    bool caughtUp() { return settled() && tableView().isDealFinished(); }

    // Plays the hand to its end; false when it did not end in time.
    bool playAHand()
    {
        m_chiListedNothing = false;
        const bool ended = playUntil(kHandSeconds, [&] {
            if (testing::Test::HasFatalFailure() || m_bHandEnded) return true;
            if (!box().isOpen()) m_chiListedNothing = false;
            if (!caughtUp()) return false;
            // The hand shows his played card gone before the server's answer takes it from the
            // record too.
            const int held = record().nCardCount[VIEW_SEAT_ME];
            if (held != m_nHandAtPlay) m_nHandAtPlay = -1;
            if (m_nHandAtPlay < 0) EXPECT_EQ(cards().columns().cardCount(), held);
            if (buttonsShown()) {
                answerTheOffer();
            } else if (cards().getIsMyTurn() && record().cbWaitOutCard) {
                playACard();
            }
            return false;
        });
        return ended && m_bHandEnded;
    }

    // From the end of a hand to the next table: its gift box and settlement answered by touch,
    // or the drawn hand's banner.
    bool reachTheNextTable()
    {
        SceneControl* ended = &table();
        if (record().GameEndMessage[2] == 0xFF && record().GameEndMessage[3] == 0xFF) ++m_counts.drawn;
        const bool moved = playUntil(60, [&] {
            if (SceneControl::listeningTable() != ended) return true;
            if (auto* gift = dynamic_cast<OpenGiftBox*>(tableView().getChildByTag(SceneView::kGiftBoxTag))) {
                openTheGiftBox(*gift);
                return false;
            }
            GameEndView* settlement = tableView().gameEndView();
            if (settlement && settlement->isVisible() && settlement->countdown() < GameEndView::kCountdownSeconds)
                if (auto* menu = dynamic_cast<engine::Menu*>(settlement->getChildByTag(GameEndView::kOnceMoreTag)))
                    tapOn(menu->getChildren().at(0));
            return false;
        });
        if (!moved) return false;
        m_pTable = SceneControl::listeningTable();
        m_bHandEnded = false;
        return playUntil(5, [&] { return engine::Director::instance().getRunningScene() == m_pTable; });
    }

    std::mt19937 m_random{20250611};
    Counts m_counts;
    bool m_chiListedNothing = false;
    // The record's hand when he last played, until the server's answer changes it.
    int m_nHandAtPlay = -1;
};

TEST_F(WholeHandsByTouch, TwentyOneHandsEveryDecisionATouchAndEveryHandEnds)
{
    startServers(424242, {}, [](zipai_server::ServerConfig& config) {
        // The match offer is the lobby's question, not the table's.
        config.talk.handsPerMatchOffer = 0;
    });
    logInAndSit();
    for (int hand = 1; hand <= kHands; ++hand) {
        SCOPED_TRACE("hand " + std::to_string(hand));
        ASSERT_TRUE(playAHand()) << "the hand did not end: box open " << box().isOpen() << ", my turn "
                                 << cards().getIsMyTurn()
                                 << " (the server waits for a card: " << int{record().cbWaitOutCard} << "), caught up "
                                 << caughtUp();
        if (hand < kHands) ASSERT_TRUE(reachTheNextTable()) << "no next table";
    }
    // Every kind of decision came up.
    EXPECT_GT(m_counts.plays, kHands);
    EXPECT_GT(m_counts.passes, 0);
    EXPECT_GT(m_counts.pengs + m_counts.chis, 0);
    EXPECT_EQ(tableView().leavePrompt(), nullptr);
    RecordProperty("plays", m_counts.plays);
    RecordProperty("passes", m_counts.passes);
    RecordProperty("pengs", m_counts.pengs);
    RecordProperty("chis", m_counts.chis);
    RecordProperty("chi_follow_ups", m_counts.chiFollowUps);
    RecordProperty("hus", m_counts.hus);
    RecordProperty("gift_boxes", m_counts.giftBoxes);
    RecordProperty("drawn_hands", m_counts.drawn);
}

}  // namespace
}  // namespace tovtest
