// The win hint at a table of the local game server, dealt a prepared hand: the player deals and
// must play, and the marks drawn on his hand are on the cards whose play leaves the hand the
// server holds waiting; the card he holds shows what then wins; once he has played it, the
// waiting panel counts the stock card turned face up as seen.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "core/ScreenHelpers.h"
#include "engine/LabelTTF.h"
#include "engine/SdlRenderer.h"
#include "engine/Sprite.h"
#include "rules/Card.h"
#include "rules/WinHint.h"
#include "tests/tov/LabelTexts.h"
#include "tests/tov/LiveTableFixture.h"
#include "tov/WinHintLayer.h"

namespace tovtest {
namespace {

// Seeds the server's chairs so that the player deals.
constexpr uint64_t kPlayerDeals = 2;

// 18 hu xi with a lone big 9: played, it leaves the hand waiting on small 8 (see the rules'
// tests). The next chair turns a small 8 from the stock.
LiveTable::Deck waitingDeal(uint16_t player, uint16_t)
{
    const std::vector<uint8_t> hand = {big(1),   big(2),   big(3),   big(2),   big(7),   big(10),  small(5),
                                       small(5), small(5), small(1), small(2), small(3), small(6), small(7),
                                       small(8), big(4),   big(5),   big(6),   small(9), small(10)};
    DeckBuilder deck;
    deck.hand(player, hand).firstCard(big(9)).stock({small(8)});
    return deck.build();
}

class WinHintServer : public LiveTable {
protected:
    WinHintLayer& hint() { return *cards().winHint(); }

    // The visible marks, where they are drawn.
    std::vector<engine::Vec2> marksOnScreen()
    {
        std::vector<engine::Vec2> found;
        engine::SpriteFrame* mark = spriteFrame("hint_mark.png");
        std::function<void(engine::Node&)> search = [&](engine::Node& node) {
            if (!node.isVisible()) return;
            auto* sprite = dynamic_cast<engine::Sprite*>(&node);
            if (sprite && sprite->isFrameDisplayed(mark)) found.push_back(centreOf(sprite));
            for (engine::Node* child : node.getChildren()) search(*child);
        };
        search(hint());
        return found;
    }
    void shoot(const std::string& name)
    {
        std::unique_ptr<engine::SdlRenderer> renderer = engine::SdlRenderer::createOffscreen(854, 480);
        ASSERT_NE(renderer, nullptr);
        const std::string folder = std::string(ZIPAI_ASSET_DIR) + "/../screenshots";
        ASSERT_TRUE(engine::FileUtils::createDirectories(folder));
        engine::Director::instance().drawScene(*renderer);
        EXPECT_TRUE(renderer->saveScreenshot(folder + "/" + name + ".png"));
    }
};

TEST_F(WinHintServer, TheMarksAreOnTheCardsThatLeaveTheServersHandWaiting)
{
    startServers(kPlayerDeals, waitingDeal);
    logInAndSit();
    const SceneData& d = record();
    // The server may ask for his card while the hand is still being dealt: the marks are looked
    // at once the whole hand, first card included, is in his hand view.
    ASSERT_TRUE(playUntil(30, [&] {
        return tableView().isDealFinished() && settled() && cards().getIsMyTurn() && d.cbWaitOutCard &&
            cards().columns().cardCount() == d.nCardCount[VIEW_SEAT_ME];
    }));
    ASSERT_EQ(playerChair(), bankerChair()) << "the seed no longer makes the player deal";
    stepSeconds(0.2);

    // What the server holds decides which plays leave the hand waiting.
    const zipai_server::TableState server = serverTable();
    uint8_t counts[CARD_INDEX_COUNT] = {};
    for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) counts[index] = server.hands[playerChair()][index];
    const rules::DiscardHints discards = rules::findWinningDiscards(counts, 0);
    std::set<uint8_t> winning;
    for (uint8_t i = 0; i < discards.count; ++i) winning.insert(discards.discards[i].card);
    ASSERT_TRUE(winning.count(big(9)));
    const std::vector<uint8_t> marked = hint().markedCards();
    EXPECT_EQ(std::set<uint8_t>(marked.begin(), marked.end()), winning);

    // One mark drawn on each marked card of the hand, and none elsewhere.
    const std::vector<engine::Vec2> marks = marksOnScreen();
    EXPECT_EQ(marks.size(), marked.size());
    for (const engine::Vec2& mark : marks) {
        bool onAMarkedCard = false;
        for (int slot = 0; slot < HAND_SLOTS; ++slot) {
            engine::Sprite* card = cards().slotSprite(slot);
            if (!card || !card->isVisible() || !winning.count(cards().columns().cardAt(slot))) continue;
            const engine::Vec2 local = card->getParent()->convertToNodeSpace(mark);
            onAMarkedCard = onAMarkedCard || card->getBoundingBox().containsPoint(local);
        }
        EXPECT_TRUE(onAMarkedCard) << mark.x << "," << mark.y;
    }
    shoot("win-hint-server-marks");

    // Held, the big 9 shows its win: small 8 for 18 hu xi, three copies unseen.
    const int slot = cards().columns().findCard(big(9));
    ASSERT_NE(slot, NO_SLOT);
    const engine::Vec2 face = centreOf(cards().slotSprite(slot));
    touchAt(&engine::TouchDispatcher::touchBegan, face);
    stepSeconds(0.6);
    ASSERT_EQ(hint().heldCard(), big(9));
    const std::vector<std::string> held = labelTexts(hint().holdPanel());
    EXPECT_TRUE(saysText(held, "18胡"));
    EXPECT_TRUE(saysText(held, "剩3张"));
    touchAt(&engine::TouchDispatcher::touchEnded, face);
    step();

    // Played, the hand waits on small 8; the next chair turns one face up from the stock, and
    // only one copy is left unseen.
    ASSERT_TRUE(dragToPlay(big(9)));
    ASSERT_TRUE(playUntil(10, [&] { return settled() && d.cbCurrentCard == small(8); }));
    stepSeconds(0.2);
    EXPECT_TRUE(hint().markedCards().empty());
    ASSERT_NE(hint().waitingPanel(), nullptr);
    const std::vector<std::string> waiting = labelTexts(hint().waitingPanel());
    ASSERT_FALSE(waiting.empty());
    EXPECT_EQ(waiting.front(), "听牌");
    EXPECT_TRUE(saysText(waiting, "18胡"));
    EXPECT_TRUE(saysText(waiting, "剩2张"));
    shoot("win-hint-server-waiting");
}

}  // namespace
}  // namespace tovtest
