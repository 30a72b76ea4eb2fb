// The win hint on the table: the marks on the hand's cards while the player must play, the
// panel a held card opens, the waiting panel, the table's switch and its stored setting, and
// what the hint counts as seen.

#include <set>

#include "core/StoredSettings.h"
#include "engine/LabelTTF.h"
#include "engine/MenuItem.h"
#include "engine/SdlRenderer.h"
#include "engine/Sprite.h"
#include "rules/WinHint.h"
#include "tests/tov/LabelTexts.h"
#include "tests/tov/SceneViewFixture.h"
#include "tov/TableHint.h"
#include "tov/WinHintLayer.h"

namespace tovtest {
namespace {

using namespace protocol;

const std::string kFolder = std::string(ZIPAI_ASSET_DIR) + "/../screenshots";

// Big 1-2-3 (6), big 2-7-10 (6), a kan of small 5 (3), small 1-2-3 (3), small 6-7-8, big
// 4-5-6, small 9 10 and a lone big 9: 18 hu xi in the hand, and the big 9 played leaves it
// waiting on small 8.
const Cards kDealt = {big(1),   big(2),   big(3),   big(2),   big(7),   big(10),  small(5),
                      small(5), small(5), small(1), small(2), small(3), small(6), small(7),
                      small(8), big(4),   big(5),   big(6),   small(9), small(10)};
constexpr uint8_t kFirstCard = big(9);

class WinHintView : public SceneViewTest {
protected:
    void SetUp() override
    {
        SceneViewTest::SetUp();
        m_renderer = engine::SdlRenderer::createOffscreen(854, 480);
        ASSERT_NE(m_renderer, nullptr);
        ASSERT_TRUE(engine::FileUtils::createDirectories(kFolder));
        seatPlayers();
        openTable();
        m_peer = connectGame();
        ASSERT_TRUE(m_peer->valid());
    }

    WinHintLayer& hint() { return *cards().winHint(); }

    // The player is banker, takes the first card and must play.
    void dealAndTurn()
    {
        dealAndShow(kDealt, VIEW_SEAT_ME, kFirstCard);
        game(SUB_S_DEAL_FIRST_CARD, CMD_S_DealFirstCard{1}.encode());
        ASSERT_TRUE(stepFor(5, [&] { return settled(); }));
        myTurn();
        step();
    }

    engine::Vec2 faceOf(uint8_t card)
    {
        engine::Sprite* sprite = cards().slotSprite(cards().columns().findCard(card));
        const engine::Size size = sprite->getContentSize();
        return sprite->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    static void touch(void (engine::TouchDispatcher::*phase)(float, float, int), const engine::Vec2& at)
    {
        const engine::Vec2 frame = engine::Director::instance().convertToUI(at);
        (engine::Director::instance().getTouchDispatcher().*phase)(frame.x, frame.y, 0);
    }

    void shoot(const std::string& name)
    {
        engine::Director::instance().drawScene(*m_renderer);
        EXPECT_TRUE(m_renderer->saveScreenshot(kFolder + "/" + name + ".png"));
    }

    std::unique_ptr<engine::SdlRenderer> m_renderer;
    std::unique_ptr<nettest::Peer> m_peer;
};

TEST_F(WinHintView, MarksTheCardsWhosePlayLeavesTheHandWaiting)
{
    dealAndTurn();
    ASSERT_EQ(record().localHandLength(), 21);
    std::vector<uint8_t> expected;
    uint8_t counts[CARD_INDEX_COUNT] = {};
    for (uint8_t card : record().cbHandCardData)
        if (isValidCard(card)) ++counts[cardToIndex(card)];
    const rules::DiscardHints discards = rules::findWinningDiscards(counts, 0);
    ASSERT_GT(discards.count, 0);
    std::set<uint8_t> marked;
    for (uint8_t card : hint().markedCards()) marked.insert(card);
    std::set<uint8_t> winning;
    for (uint8_t i = 0; i < discards.count; ++i) winning.insert(discards.discards[i].card);
    EXPECT_EQ(marked, winning);
    EXPECT_TRUE(marked.count(big(9)));
    // Three alike are never played, so never marked.
    EXPECT_FALSE(marked.count(small(5)));
    shoot("win-hint-marks");

    // Held still for a moment, the big 9 shows what then wins: small 8 for 18 hu xi, with
    // three copies unseen (the hand holds one).
    touch(&engine::TouchDispatcher::touchBegan, faceOf(big(9)));
    stepSeconds(0.2);
    EXPECT_EQ(hint().holdPanel(), nullptr);
    stepSeconds(0.4);
    ASSERT_NE(hint().holdPanel(), nullptr);
    EXPECT_EQ(hint().heldCard(), big(9));
    const std::vector<std::string> shown = labelTexts(hint().holdPanel());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "打出后胡");
    EXPECT_TRUE(saysText(shown, "18胡"));
    EXPECT_TRUE(saysText(shown, "剩3张"));
    shoot("win-hint-held");
    touch(&engine::TouchDispatcher::touchEnded, faceOf(big(9)));
    step();
    EXPECT_EQ(hint().holdPanel(), nullptr);

    // A touch that moves away is a drag, not a hold.
    const engine::Vec2 from = faceOf(big(9));
    touch(&engine::TouchDispatcher::touchBegan, from);
    touch(&engine::TouchDispatcher::touchMoved, engine::Vec2(from.x + 30, from.y + 30));
    stepSeconds(0.6);
    EXPECT_EQ(hint().holdPanel(), nullptr);
    touch(&engine::TouchDispatcher::touchEnded, from);
    stepFor(1, [&] { return cards().dragCard() == nullptr; });
}

TEST_F(WinHintView, WhileWaitingAPanelShowsWhatTheHandWaitsOn)
{
    dealAndTurn();
    // The big 9 goes out and comes back from the server as played.
    record().cbCurrentCard = big(9);
    table().sendLogicMessage(LOGIC_OUT_CARD);
    outCard(VIEW_SEAT_ME, big(9));
    ASSERT_TRUE(stepFor(3, [&] { return settled(); }));
    step();
    EXPECT_TRUE(hint().markedCards().empty());
    ASSERT_NE(hint().waitingPanel(), nullptr);
    EXPECT_TRUE(hint().waitingPanel()->isVisible());
    const std::vector<std::string> shown = labelTexts(hint().waitingPanel());
    EXPECT_EQ(shown.front(), "听牌");
    EXPECT_TRUE(saysText(shown, "18胡"));
    shoot("win-hint-waiting");

    // The right player plays a small 8: one fewer unseen.
    outCard(VIEW_SEAT_RIGHT, small(8));
    ASSERT_TRUE(stepFor(3, [&] { return settled(); }));
    step();
    const std::vector<std::string> after = labelTexts(hint().waitingPanel());
    EXPECT_TRUE(saysText(after, "剩2张"));
}

TEST_F(WinHintView, TheSwitchHidesTheHintAndIsStored)
{
    EXPECT_TRUE(stored_settings::winHintOn());
    dealAndTurn();
    ASSERT_FALSE(hint().markedCards().empty());
    ASSERT_NE(hint().switchButton(), nullptr);
    hint().switchButton()->activate();
    step();
    EXPECT_FALSE(hint().isEnabled());
    EXPECT_TRUE(hint().markedCards().empty());
    EXPECT_FALSE(stored_settings::winHintOn());
    // Holding a card shows nothing either.
    touch(&engine::TouchDispatcher::touchBegan, faceOf(big(9)));
    stepSeconds(0.6);
    EXPECT_EQ(hint().holdPanel(), nullptr);
    touch(&engine::TouchDispatcher::touchEnded, faceOf(big(9)));
    stepFor(1, [&] { return cards().dragCard() == nullptr; });
    shoot("win-hint-off");

    // The next table starts with the hint off, until it is switched on again.
    openTable();
    EXPECT_FALSE(hint().isEnabled());
    hint().switchButton()->activate();
    EXPECT_TRUE(stored_settings::winHintOn());
}

// What the hint counts as seen on a prepared table: the hand, every face-up weave, every
// discard and the card in play when it lies face up; another player's wei lies face down.
TEST(WinHintSeenCards, CountsOnlyWhatThePlayerCanSee)
{
    SceneData d;
    d.clearForNewTable();
    const uint8_t hand[] = {0x01, 0x01, 0x02, 0x13};
    std::copy(std::begin(hand), std::end(hand), d.cbHandCardData);
    d.nCardCount[VIEW_SEAT_ME] = 4;
    d.nWeaveCount[VIEW_SEAT_RIGHT] = 2;
    d.WeaveItemArray[VIEW_SEAT_RIGHT][0] = makeAlikeWeave(WEAVE_WEI, 0x05, 3);  // face down
    d.WeaveItemArray[VIEW_SEAT_RIGHT][1] = makeAlikeWeave(WEAVE_PENG, 0x06, 3);
    d.nWeaveCount[VIEW_SEAT_ME] = 1;
    d.WeaveItemArray[VIEW_SEAT_ME][0] = makeAlikeWeave(WEAVE_WEI, 0x07, 3);  // his own
    d.nWeaveCount[VIEW_SEAT_LEFT] = 1;
    d.WeaveItemArray[VIEW_SEAT_LEFT][0] = makeThreeCardWeave(WEAVE_CHI, 0x01, 0x02, 0x03);
    d.nDiscardCount[VIEW_SEAT_LEFT] = 2;
    d.cbDiscardCard[VIEW_SEAT_LEFT][0] = 0x13;
    d.cbDiscardCard[VIEW_SEAT_LEFT][1] = 0x1A;
    d.cbCurrentCard = 0x1A;

    uint8_t visible[CARD_INDEX_COUNT];
    countVisibleCards(d, true, visible);
    uint8_t unseen[CARD_INDEX_COUNT];
    rules::countUnseen(visible, unseen);
    struct Expect {
        uint8_t card;
        int unseen;
    };
    const Expect table[] = {
        {0x01, 1},  // two in the hand, one in the left chi
        {0x02, 2}, {0x03, 3}, {0x05, 4},  // the right wei shows nothing
        {0x06, 1}, {0x07, 1},  // a peng; his own wei
        {0x13, 2},  // hand and a discard
        {0x1A, 2},  // a discard and the card in play
        {0x11, 4},
    };
    for (const Expect& e : table) EXPECT_EQ(unseen[cardToIndex(e.card)], e.unseen) << int{e.card};
    // A card turned face down is not seen.
    countVisibleCards(d, false, visible);
    EXPECT_EQ(visible[cardToIndex(0x1A)], 1);
}

}  // namespace
}  // namespace tovtest
