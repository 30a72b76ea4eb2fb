// The cards as a player sees them, drawn offscreen on the table's background and written as
// PNG files into the build tree (screenshots/): the hand after the deal, a table with weaves
// and discards on every seat, and a card being dragged. Each is checked at known pixels: card
// faces are pale paper, face-down cards are not, a dimmed card shows the table through it.

#include "engine/FileUtils.h"
#include "engine/LabelTTF.h"
#include "engine/SdlRenderer.h"
#include "tests/support/ScreenshotFolder.h"
#include "tests/tov/CardViewFixture.h"
#include "tov/HuxiCard.h"

namespace cardtest {
namespace {

const std::string kFolder = supporttest::screenshotFolder();

class CardScreenshot : public CardViewTest {
protected:
    void SetUp() override
    {
        CardViewTest::SetUp();
        renderer = engine::SdlRenderer::createOffscreen(854, 480);
        ASSERT_NE(renderer, nullptr);
        ASSERT_TRUE(engine::FileUtils::createDirectories(kFolder));
        // The table's background, as the root view lays it under the cards.
        engine::Sprite* back = engine::Sprite::create("back.jpg");
        ASSERT_NE(back, nullptr);
        back->setPosition(427, 240);
        table->addChild(back, 0);
    }

    void shoot(const std::string& name)
    {
        director().drawScene(*renderer);
        EXPECT_TRUE(renderer->saveScreenshot(kFolder + "/" + name + ".png"));
    }
    // The pixel at design point `at` (y up).
    engine::Color4B pixel(const engine::Vec2& at) const
    {
        return renderer->readPixel(static_cast<int>(at.x), 479 - static_cast<int>(at.y));
    }
    static int brightness(const engine::Color4B& c) { return (c.r + c.g + c.b) / 3; }
    // A point on the paper of a card at `centre`, clear of its printed value.
    static engine::Vec2 paperOf(const engine::Vec2& centre, float halfWidth)
    {
        return centre + engine::Vec2(-halfWidth + 4, 0);
    }

    void deal(const Cards& cards)
    {
        std::copy(cards.begin(), cards.end(), data.cbHandCardData);
        data.nCardCount[VIEW_SEAT_ME] = static_cast<int>(cards.size());
        view->ShowPoolCard(true);
        for (int i = 1; i <= static_cast<int>(cards.size()); ++i) {
            view->sendOneCardAction();
            view->ShowLeftCard(40 - i);
            view->setHandCardDate(data.cbHandCardData, i);
            view->showHandCard();
            stepFrames(2);
        }
        view->ShowLeftCard(20);
        view->sortHandCard(data.cbHandCardData, data.nCardCount[VIEW_SEAT_ME]);
        view->showHandCard();
        stepFrames(20);
    }

    std::unique_ptr<engine::SdlRenderer> renderer;
};

const Cards kHand = {small(1), small(2), small(3), big(2), big(7),   big(10),   small(5), small(5), big(5),   small(8),
                     small(8), small(8), big(4),   big(6), small(9), small(10), big(9),   small(4), small(6), big(1)};

TEST_F(CardScreenshot, TheHandAfterTheDeal)
{
    deal(kHand);
    shoot("cards-after-deal");
    ASSERT_EQ(view->columns().cardCount(), 20);
    // Every bottom card shows its paper; the top of the column shows its card over the table.
    for (int c = 0; c < HAND_COLUMNS; ++c) {
        engine::Sprite* bottom = view->slotSprite(slotIndex(c, 0));
        if (!bottom || view->columns().column(c).count == 0) continue;
        EXPECT_GT(brightness(pixel(paperOf(bottom->getPosition(), 30))), 170) << "column " << c;
    }
    // The stock and its count stand at the top middle.
    EXPECT_EQ(view->stockLabel()->getString(), "20");
    EXPECT_NE(brightness(pixel({427, 374})), brightness(pixel({427, 300})));
}

TEST_F(CardScreenshot, WeavesAndDiscardsOnEverySeat)
{
    deal({small(1), small(2), small(3), big(4), big(4), small(7), small(8), small(9), big(1), big(10)});
    const tagWeaveItem weaves[] = {
        {WEAVE_CHI, 3, small(5), {small(5), small(4), small(6), 0}},
        {WEAVE_TI, 4, big(8), {big(8), big(8), big(8), big(8)}},
        {WEAVE_PENG, 3, small(2), {small(2), small(2), small(2), 0}},
        {WEAVE_WEI, 3, small(10), {small(10), small(10), small(10), 0}},
    };
    for (uint16_t seat = 0; seat < VIEW_SEATS; ++seat) {
        view->reFreshWeave(seat, 4, weaves, 9 + 3 * seat);
        for (int i = 0; i < 8; ++i) data.cbDiscardCard[seat][i] = i % 2 ? big(1 + i) : small(2 + i);
        data.nDiscardCount[seat] = 8;
        view->refreshDisCard(seat, 8);
    }
    stepFrames(2);
    shoot("cards-weaves-discards");

    // The local seat's ti: three cards face down (green backs), the fourth face up (paper).
    const float x = view->weaveView(VIEW_SEAT_ME)->weaveX(1);
    const float y = 0.56f * 480;
    const engine::Color4B faceDown = pixel({x, y + 22 + 8});
    const engine::Color4B faceUp = pixel({x - 9, y + 66 + 2});
    EXPECT_GT(faceDown.g, faceDown.r + 20);
    EXPECT_GE(faceUp.r, faceUp.g);
    EXPECT_GT(brightness(faceUp), 170);
    // The newest discard of the left seat is dimmed: darker than the one before it.
    const engine::Node* newest = view->discardNode(VIEW_SEAT_LEFT)->getChildByTag(CardView::kNewestDiscardTag);
    ASSERT_NE(newest, nullptr);
    const engine::Vec2 first = view->discardNode(VIEW_SEAT_LEFT)->getChildren().front()->getPosition();
    EXPECT_LT(brightness(pixel(paperOf(newest->getPosition(), 12))), brightness(pixel(paperOf(first, 12))) - 30);
    for (uint16_t seat = 0; seat < VIEW_SEATS; ++seat) EXPECT_TRUE(view->huXiCaption(seat)->isVisible());
}

TEST_F(CardScreenshot, DraggingACard)
{
    deal(kHand);
    myTurn();
    const int slot = slotIndex(2, 0);
    const engine::Vec2 origin = slotCentre(slot);
    touchBegan(slotFace(slot));
    touchMoved({430, 300});
    stepFrames(6);
    shoot("cards-dragging");
    ASSERT_NE(view->dragCard(), nullptr);
    // The card under the finger is a card face; its place in the hand is dimmed.
    EXPECT_GT(brightness(pixel(paperOf({430, 300}, 30))), 170);
    EXPECT_LT(brightness(pixel(paperOf(origin, 30))), 170);
    touchEnded({430, 230});
}

}  // namespace
}  // namespace cardtest
