// The player's decisions as he sees them, drawn offscreen and written as PNG files into the
// build tree (screenshots/): the operation box with its whole chi chain open, the turn timer
// running at his seat, and the table under the auto-play lock. Each is checked at pixels where
// something known must show.

#include <gtest/gtest.h>

#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "tests/tov/SceneViewFixture.h"
#include "tests/ui/ScreenCapture.h"
#include "tov/CardChiBox.h"
#include "tov/OprationBox.h"
#include "tov/TableMessages.h"
#include "tov/TimerView.h"
#include "tov/TrusteeLayer.h"

namespace tovtest {
namespace {

using namespace protocol;

class DecisionScreenshot : public SceneViewTest {
protected:
    void SetUp() override
    {
        SceneViewTest::SetUp();
        seatPlayers();
        record().nCellScore = 100;
        openTable();
        m_peer = connectGame();
        ASSERT_TRUE(m_peer->valid());
        // Two small ones, twos and threes and two big ones: a chi of a third small one takes
        // all three option boxes.
        dealAndShow({small(1), small(1), small(2),  small(2), small(3), small(3), big(1), big(1), small(5), small(6),
                     small(8), small(9), small(10), big(3),   big(4),   big(5),   big(6), big(8), big(9),   big(10)},
                    VIEW_SEAT_LEFT, big(2));
    }

    static engine::Vec2 centreOf(const engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    static void tapAt(const engine::Vec2& at)
    {
        const engine::Vec2 frame = engine::Director::instance().convertToUI(at);
        engine::Director::instance().getTouchDispatcher().touchBegan(frame.x, frame.y, 0);
        engine::Director::instance().getTouchDispatcher().touchEnded(frame.x, frame.y, 0);
    }
    OprationBox& box() { return *tableView().oprationBox(); }
    void pick(int type, int k) { tapAt(centreOf(box().chiBox(type)->cardSprite(3 * k + 1))); }
    void offerASmallOne()
    {
        outCard(VIEW_SEAT_LEFT, small(1));
        game(SUB_S_OPERATE_NOTIFY,
             CMD_S_OperateNotify{chairOf(VIEW_SEAT_ME), small(1), OPERATE_CHI | OPERATE_PENG}.encode());
        ASSERT_TRUE(stepFor(5, [&] { return settled() && box().isOpen(); }));
        stepSeconds(0.4);
    }
    static int brightness(const engine::Color4B& c) { return c.r + c.g + c.b; }
    // A light card face, as the option cards show.
    static bool isCardFace(const engine::Color4B& c) { return c.r > 200 && c.g > 190 && c.b > 150; }
    double cardFaceShare(const engine::Rect& area) const
    {
        int faces = 0, all = 0;
        for (float y = area.getMinY(); y < area.getMaxY(); ++y)
            for (float x = area.getMinX(); x < area.getMaxX(); ++x, ++all) faces += isCardFace(m_screen.pixel(x, y));
        return all ? static_cast<double>(faces) / all : 0;
    }

    uitest::ScreenCapture m_screen;
    std::unique_ptr<nettest::Peer> m_peer;
};

TEST_F(DecisionScreenshot, TheOperationBoxWithItsChiChainOpen)
{
    offerASmallOne();
    m_screen.shoot("table-operation-box");
    // The buttons on their panel at the right edge: the panel's dark lacquer, the buttons'
    // many colours.
    const engine::Rect buttons = box().background()->getBoundingBox();
    EXPECT_GT(m_screen.colours(engine::Rect(buttons.origin.x + 20, buttons.origin.y + 15, 300, 84)), 40u);

    tapAt(centreOf(box().chiButton()));
    pick(1, 2);
    stepSeconds(0.6);
    pick(2, 2);
    stepSeconds(0.6);
    ASSERT_TRUE(box().chiBox(3)->isVisible());
    m_screen.shoot("table-chi-chain");
    // Every option shows its three cards face up where its sprites stand: light card faces
    // round the numerals (the offered card on top dimmed), never the bare frame.
    for (int type = 1; type <= 3; ++type) {
        const CardChiBox& chain = *box().chiBox(type);
        for (int k = 0; k < chain.optionCount(); ++k) {
            SCOPED_TRACE(testing::Message() << "box " << type << " option " << k);
            const engine::Vec2 bottom = centreOf(chain.cardSprite(3 * k));
            const engine::Vec2 top = centreOf(chain.cardSprite(3 * k + 2));
            EXPECT_GT(cardFaceShare(engine::Rect(bottom.x - 4, bottom.y, 8, top.y - bottom.y)), 0.25);
        }
    }
    // The title over box 3 and the selection frame round the picked option of box 2.
    EXPECT_GT(m_screen.colours(box().chiBox(3)->title()->getBoundingBox()), 1u);
    EXPECT_TRUE(box().chiBox(2)->selectionMarker()->isVisible());
}

TEST_F(DecisionScreenshot, TheTurnTimerAtThePlayersSeat)
{
    game(SUB_S_OUT_CARD_NOTIFY, CMD_S_OutCardNotify{1, chairOf(VIEW_SEAT_ME)}.encode());
    ASSERT_TRUE(stepFor(3, [&] { return settled() && cards().getIsMyTurn(); }));
    stepSeconds(22.2);
    TimerView& timer = *tableView().timerView();
    ASSERT_TRUE(timer.isVisible());
    EXPECT_EQ(timer.count(), 8u);
    m_screen.shoot("table-turn-timer");
    // The digits stand at 0.3 w, 0.57 h, light on the table's green.
    int light = 0;
    for (int dx = -23; dx <= 23; ++dx)
        for (int dy = -14; dy <= 14; ++dy) light += brightness(m_screen.pixel(0.3f * 854 + dx, 0.57f * 480 + dy)) > 600;
    EXPECT_GT(light, 60);
    // The ring round the player's seat panel turns.
    EXPECT_GT(m_screen.colours(timer.highlight()->getBoundingBox()), 20u);
}

TEST_F(DecisionScreenshot, TheTableUnderTheAutoPlayLock)
{
    m_screen.shoot("table-before-lock");
    const engine::Color4B corner = m_screen.pixel(60, 300);
    game(SUB_S_OUT_CARD_NOTIFY, CMD_S_OutCardNotify{1, chairOf(VIEW_SEAT_ME)}.encode());
    ASSERT_TRUE(stepFor(3, [&] { return settled(); }));
    tableView().onTimerOver();
    offerASmallOne();
    tableView().onTimerOver();
    sendCard(VIEW_SEAT_RIGHT, big(7));
    ASSERT_TRUE(tableView().isAutoPlay());
    stepSeconds(0.7);
    m_screen.shoot("table-auto-play-lock");
    // The whole table darkened, the lock bright in the middle.
    EXPECT_LT(brightness(m_screen.pixel(60, 300)), brightness(corner) * 2 / 3);
    const engine::Rect lock = tableView().trusteeLayer()->lock()->getBoundingBox();
    EXPECT_GT(m_screen.colours(lock), 20u);
    EXPECT_GT(brightness(m_screen.pixel(lock.getMidX(), lock.getMidY())), brightness(m_screen.pixel(60, 300)));
}

}  // namespace
}  // namespace tovtest
