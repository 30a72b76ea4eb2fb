// The hand view on a bare table: where the hand's columns stand and what they show, the deal,
// the removal of cards by plays and weaves, auto-play's choice, the discard rows, the weaves
// with their hu xi, and the stock. Counts from the record are bounded before they drive a
// drawing loop.

#include <cmath>

#include "engine/LabelTTF.h"
#include "engine/SpriteFrame.h"
#include "protocol/GameProtocol.h"
#include "tests/support/WindowBoxes.h"
#include "tests/tov/CardViewFixture.h"
#include "tests/tov/MostWeaves.h"
#include "tov/HuxiCard.h"
#include "tov/TableMessages.h"
#include "tov/TablePictures.h"
#include "tov/WeiCardSprite.h"

namespace cardtest {
namespace {

// Drives a CardView by direct calls and compares what it draws with geometry worked out here by
// hand. A test first writes cards or counts into the SceneData record or a message, then calls the
// view method that consumes them, and last reads back columns, sprites, positions and labels. Hand
// tests share expectLaidOut, which rebuilds the expected layout from the number of used columns.
// Table tests look sprites up by position, tag or z-order, and step frames where an animation must
// finish before its result can be measured.
constexpr float kW = 854;
constexpr float kH = 480;

class CardViewLayout : public CardViewTest {
protected:
    // Every used column j at x0 + 63 j, its slots at 50, 110, 170 showing their cards, empty
    // slots of used columns transparent, and the edges and the column total computed from N.
    void expectLaidOut()
    {
        const int used = view->columns().usedColumns();
        // The block of columns is centred and shifted 30 to the right, then floored to a whole
        // pixel. With 3 columns this is (854 - 189) / 2 + 30 = 362.5, so x0 is 362.
        const float x0 = std::floor((kW - 63.0f * used) / 2 + 30);
        EXPECT_EQ(view->columnTotal(), used);
        EXPECT_FLOAT_EQ(view->handLeftEdge(), x0 - 31);
        // The right edge is floored on its own and not derived from x0. With 3 columns it is
        // floor(521.5 + 30) - 31 = 520.
        EXPECT_FLOAT_EQ(view->handRightEdge(), std::floor((kW + 63.0f * used) / 2 + 30) - 31);
        int j = 0;
        for (int c = 0; c < HAND_COLUMNS; ++c) {
            const CardStackInfo& column = view->columns().column(c);
            for (int row = 0; row < COLUMN_SLOTS; ++row) {
                const int slot = slotIndex(c, row);
                ASSERT_NE(view->slotSprite(slot), nullptr) << slot;
                const uint8_t card = column.cards[row];
                // This check runs before the skip below, so the slots of wholly empty columns must
                // show the transparent picture too. A zero card byte means an empty slot.
                EXPECT_TRUE(slotShows(slot, card ? table_picture::handCard(card) : "ui_zipxtm.png")) << slot;
                // An unused column has no place of its own on screen, so its slots' positions and
                // z-orders are left unchecked.
                if (column.count == 0) continue;
                // The x comes from j, the rank among used columns, not from c. An empty column
                // between two used ones therefore leaves no gap.
                EXPECT_EQ(view->slotSprite(slot)->getPosition(), engine::Vec2(x0 + 63.0f * j, 50.0f + 60 * row))
                    << "slot " << slot;
                // Lower rows lie in front: rows 0, 1 and 2 get z-orders 3, 2 and 1, so each card
                // covers the foot of the one above it.
                EXPECT_EQ(view->slotSprite(slot)->getZOrder(), 3 - row);
            }
            if (column.count > 0) ++j;
        }
    }
};

TEST_F(CardViewLayout, HandsStandInCentredColumns)
{
    // The ten pairs and the odd small(6) added below make 21 cards of eleven different values. Ten
    // columns are expected for them, so at least one column has to mix values.
    Cards pairs = {small(1), small(1), small(2), small(2), small(3), small(3), small(4), small(4), small(5), small(5),
                   big(1),   big(1),   big(2),   big(2),   big(3),   big(3),   big(4),   big(4),   big(5),   big(5)};
    pairs.push_back(small(6));
    const struct {
        const char* name;
        Cards hand;
        int columns;
    } cases[] = {
        {"all alike", {small(4), small(4), small(4), big(6), big(6), big(6)}, 2},
        {"pairs and a single", {small(3), small(3), small(5), small(5), big(8)}, 3},
        {"runs", {small(1), small(2), small(3), small(4), small(5), small(6), big(7), big(8), big(9)}, 3},
        {"21 cards", pairs, 10},
        {"four alike", {big(2), big(2), big(2), big(2), small(9)}, 2},
        {"one card", {big(10)}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        holdHand(c.hand);
        EXPECT_EQ(view->columns().usedColumns(), c.columns);
        // Guards against a sort that reaches the right number of columns by dropping or doubling a
        // card.
        EXPECT_EQ(view->columns().cardCount(), static_cast<int>(c.hand.size()));
        expectLaidOut();
    }
    // Ten columns from x 142; a hand of three from x 362.
    holdHand(pairs);
    // Ten columns take 630 of the 854 width: (854 - 630) / 2 + 30 = 142. The left edge lies 31
    // further left at 111, and the right edge is 742 + 30 - 31 = 741.
    EXPECT_EQ(view->slotSprite(0)->getPositionX(), 142);
    EXPECT_EQ(view->handLeftEdge(), 111);
    EXPECT_EQ(view->handRightEdge(), 741);
    holdHand({small(1), small(2), small(3), small(4), small(5), big(7)});
    EXPECT_EQ(view->slotSprite(0)->getPositionX(), 362);
    EXPECT_EQ(view->handRightEdge(), 520);
}

TEST_F(CardViewLayout, TheFourthOfFourAlikeStandsOnTopOfItsColumn)
{
    holdHand({big(2), big(2), big(2), big(2)});
    // The fourth card has no slot sprite at its height, so it is searched for among the hand
    // node's children. Its y is one row above the third slot: 50 + 3 * 60 = 230. Counting matches
    // instead of stopping at the first also catches a card drawn twice.
    int fourth = 0;
    for (engine::Node* child : view->handNode()->getChildren())
        if (child->getPosition() == engine::Vec2(view->slotSprite(0)->getPositionX(), 230)) ++fourth;
    EXPECT_EQ(fourth, 1);
}

TEST_F(CardViewLayout, AColumnLeftEmptyClosesUp)
{
    holdHand({small(1), small(2), small(3), big(5), small(9), small(9)});
    ASSERT_EQ(shownColumns(), (std::vector<Cards>{{small(1), small(2), small(3)}, {small(9), small(9)}, {big(5)}}));
    // Playing the lone big(5) empties its column. The two columns left are centred afresh, so the
    // first moves from x 362 to (854 - 126) / 2 + 30 = 394, which expectLaidOut then checks.
    view->outCardDeal(big(5), VIEW_SEAT_ME);
    EXPECT_EQ(shownColumns(), (std::vector<Cards>{{small(1), small(2), small(3)}, {small(9), small(9)}}));
    expectLaidOut();
    // A play of a card the hand does not hold changes nothing.
    view->outCardDeal(big(5), VIEW_SEAT_ME);
    EXPECT_EQ(view->columns().cardCount(), 5);
}

TEST_F(CardViewLayout, WeavesTakeTheirCardsOutOfTheHand)
{
    holdHand({small(4), small(4), small(4), small(7), small(7), big(1), big(2), big(3), big(9)});
    // The hand gives up its two small(7) here and its three small(4) for the ti below. That leaves
    // four of the nine cards: big(1), big(2), big(3) and big(9).
    view->penCardDeal(small(7), VIEW_SEAT_ME);
    EXPECT_EQ(shownColumns(), (std::vector<Cards>{{small(4), small(4), small(4)}, {big(1), big(2), big(3)}, {big(9)}}));
    view->tiCardDeal(small(4), VIEW_SEAT_ME);
    EXPECT_EQ(shownColumns(), (std::vector<Cards>{{big(1), big(2), big(3)}, {big(9)}}));
    expectLaidOut();
    // Another seat's weaves leave the local hand alone; so does a wei of a card not held.
    view->weiCardDeal(big(9), VIEW_SEAT_LEFT);
    view->paoCardDeal(small(10), VIEW_SEAT_ME);
    EXPECT_EQ(view->columns().cardCount(), 4);
}

TEST_F(CardViewLayout, AChiTakesEachGroupCardTheHandHolds)
{
    // The two counted groups name small(5) twice while the hand holds it once. Taking out a card
    // that is already gone must do no harm, and the small(9) named by the uncounted third group
    // must stay.
    holdHand({small(4), small(6), small(5), big(5), big(5), small(9)});
    protocol::CMD_S_UserChiCard chi;
    chi.cbActionCard = small(5);
    chi.cbResultCount = 2;
    chi.cbCardData[0] = {small(4), small(5), small(6)};
    chi.cbCardData[1] = {small(5), big(5), big(5)};
    // A third group beyond the count is not read.
    chi.cbCardData[2] = {small(9), small(9), small(9)};
    view->chiCardDeal(chi.encode().data(), VIEW_SEAT_ME);
    EXPECT_EQ(shownColumns(), (std::vector<Cards>{{small(9)}}));
    // A group count far past three reads no further than the message's three groups.
    holdHand({small(9), big(1)});
    // With the count at 200 the third group is read as well, so small(9) now leaves the hand.
    // big(1) is in no group and stays.
    chi.cbResultCount = 200;
    view->chiCardDeal(chi.encode().data(), VIEW_SEAT_ME);
    EXPECT_EQ(shownColumns(), (std::vector<Cards>{{big(1)}}));
}

TEST_F(CardViewLayout, TheDealFillsColumnsThreeByThree)
{
    const Cards hand = {big(1), small(2), small(3), big(4), small(5), small(6), small(7)};
    std::copy(hand.begin(), hand.end(), data.cbHandCardData);
    // The deal keeps the order of the record and does not sort: four cards become a column of
    // three and a column of one, even though big(1), small(2) and small(3) form no set.
    view->setHandCardDate(data.cbHandCardData, 4);
    view->showHandCard();
    EXPECT_EQ(shownColumns(), (std::vector<Cards>{{big(1), small(2), small(3)}, {big(4)}}));
    expectLaidOut();
    // A count past the twenty cards of a deal is held to them.
    view->setHandCardDate(data.cbHandCardData, 500);
    EXPECT_EQ(view->columns().cardCount(), 7);
}

TEST_F(CardViewLayout, TheFirstCardOpensThePlayersTurn)
{
    // The temporary vector lives until the end of this full statement, so its iterator stays valid
    // for the whole copy.
    std::copy_n(Cards{small(2), small(2), big(10)}.begin(), 3, data.cbHandCardData);
    data.nCardCount[VIEW_SEAT_ME] = 3;
    // Another seat's first card must neither open the local turn nor build the local columns,
    // although the record already holds a hand.
    view->addFirstCard(big(10), VIEW_SEAT_RIGHT);
    EXPECT_FALSE(view->getIsMyTurn());
    EXPECT_EQ(view->columns().cardCount(), 0);
    view->addFirstCard(big(10), VIEW_SEAT_ME);
    EXPECT_TRUE(view->getIsMyTurn());
    EXPECT_EQ(data.cbWaitOutCard, 1);
    // big(10) is already in the record and shows up once: the columns are built from the record,
    // and the card passed in is not added a second time.
    EXPECT_EQ(shownColumns(), (std::vector<Cards>{{small(2), small(2)}, {big(10)}}));
}

TEST_F(CardViewLayout, AutoPlayTakesTheFirstSingleCardHeld)
{
    // The singles are big(3), small(9) and big(1). The expected choice is small(9), although
    // big(3) comes first in the list handed in, so the order of that list does not decide.
    holdHand({big(3), small(7), small(7), small(9), big(1)});
    myTurn();
    view->atocmaticOutCard();
    // Auto-play hands the card over through cbCurrentCard and sends a single request to the table.
    // The test then calls outCardDeal itself to take the card out of the columns.
    EXPECT_EQ(table->logicMessages, std::vector<int>{LOGIC_OUT_CARD});
    EXPECT_EQ(data.cbCurrentCard, small(9));
    EXPECT_FALSE(view->getIsMyTurn());
    view->outCardDeal(small(9), VIEW_SEAT_ME);
    EXPECT_EQ(view->columns().findCard(small(9)), NO_SLOT);

    // Pairs only: nothing is played and the turn stays.
    table->logicMessages.clear();
    holdHand({small(7), small(7), big(2), big(2)});
    myTurn();
    view->atocmaticOutCard();
    EXPECT_TRUE(table->logicMessages.empty());
    EXPECT_TRUE(view->getIsMyTurn());
}

class CardViewTable : public CardViewTest {};

TEST_F(CardViewTable, DiscardRowsOfEachSeat)
{
    // All twenty entries are filled but the count is 7, so exactly seven children show that the
    // count, not the contents, decides how many cards are drawn.
    for (int i = 0; i < 20; ++i) data.cbDiscardCard[VIEW_SEAT_ME][i] = small(1 + i % 10);
    data.nDiscardCount[VIEW_SEAT_ME] = 7;
    view->refreshDisCard(VIEW_SEAT_ME, 7);
    engine::Node* row = view->discardNode(VIEW_SEAT_ME);
    ASSERT_EQ(row->getChildrenCount(), 7u);
    // 24 × 30 table cards: rows of three from the right edge, growing upwards from 0.25 h.
    auto at = [&](int i) {
        for (engine::Node* card : row->getChildren())
            if (card->getZOrder() == -i) return card->getPosition();
        return engine::Vec2(-1, -1);
    };
    // Neighbours are 22 apart and rows 27 apart. Card 0 is at x 840 and y 120, card 2 at 840 - 44
    // = 796, and card 3 starts the second row at y 147.
    EXPECT_EQ(at(0), engine::Vec2(kW - 12 - 2, 0.25f * kH));
    EXPECT_EQ(at(2), engine::Vec2(kW - 12 - 2 - 2 * 22, 0.25f * kH));
    EXPECT_EQ(at(3), engine::Vec2(kW - 12 - 2, 0.25f * kH + 27));
    EXPECT_EQ(at(6), engine::Vec2(kW - 12 - 2, 0.25f * kH + 54));
    engine::Node* newest = row->getChildByTag(CardView::kNewestDiscardTag);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->getPosition(), at(6));
    EXPECT_EQ(newest->getOpacity(), 100);

    // The right seat's row of five runs leftwards, the left seat's rightwards, both from 0.54 h
    // downwards; the newest of another seat lights the last one up again.
    for (int i = 0; i < 6; ++i) data.cbDiscardCard[VIEW_SEAT_RIGHT][i] = data.cbDiscardCard[VIEW_SEAT_LEFT][i] = big(2);
    data.nDiscardCount[VIEW_SEAT_RIGHT] = data.nDiscardCount[VIEW_SEAT_LEFT] = 6;
    view->refreshDisCard(VIEW_SEAT_RIGHT, 6);
    // The pointer still refers to the local seat's sprite, so refreshing the right seat must
    // change that sprite's opacity without rebuilding the local row.
    EXPECT_EQ(newest->getOpacity(), 255);
    view->refreshDisCard(VIEW_SEAT_LEFT, 6);
    // Returns positions in child order, which has to match the discard order for the indices
    // below. Index 5 is the first card of the second row, since these rows hold five.
    auto positions = [](engine::Node* node) {
        std::vector<engine::Vec2> out;
        for (engine::Node* card : node->getChildren()) out.push_back(card->getPosition());
        return out;
    };
    const std::vector<engine::Vec2> right = positions(view->discardNode(VIEW_SEAT_RIGHT));
    const std::vector<engine::Vec2> left = positions(view->discardNode(VIEW_SEAT_LEFT));
    ASSERT_EQ(right.size(), 6u);
    EXPECT_EQ(right[0], engine::Vec2(kW - 14, 0.54f * kH));
    EXPECT_EQ(right[4], engine::Vec2(kW - 14 - 4 * 22, 0.54f * kH));
    EXPECT_EQ(right[5], engine::Vec2(kW - 14, 0.54f * kH - 27));
    ASSERT_EQ(left.size(), 6u);
    EXPECT_EQ(left[1], engine::Vec2(14 + 22, 0.54f * kH));
    EXPECT_EQ(left[5], engine::Vec2(14, 0.54f * kH - 27));
}

TEST_F(CardViewTable, DiscardCountsAreBounded)
{
    // Covers a negative count, one just past the twenty entries used above and one far beyond. The
    // row is rebuilt from the record, so a count that is not held to its limit would read past the
    // array.
    for (const int count : {-3, 21, 1000}) {
        data.nDiscardCount[VIEW_SEAT_LEFT] = count;
        view->refreshDisCard(VIEW_SEAT_LEFT, count);
        EXPECT_LE(view->discardNode(VIEW_SEAT_LEFT)->getChildrenCount(), DISCARD_ROW_CARDS) << count;
    }
    // 7 is no valid seat: the refresh has to return without using it as an index, and the lookup
    // gives null.
    view->refreshDisCard(7, 3);
    EXPECT_EQ(view->discardNode(7), nullptr);
}

TEST_F(CardViewTable, WeavesShowTheirCardsAndTheSeatsHuXi)
{
    const tagWeaveItem weaves[] = {
        // A chi stored with the card it took first: that card is drawn on top, dimmed.
        {WEAVE_CHI, 3, small(5), {small(5), small(4), small(6), 0}},
        {WEAVE_TI, 4, big(8), {big(8), big(8), big(8), big(8)}},
        {WEAVE_PENG, 3, small(2), {small(2), small(2), small(2), 0}},
        {WEAVE_CHOUWEI, 3, big(3), {big(3), big(3), big(3), 0}},
        {WEAVE_WEI, 3, small(10), {small(10), small(10), small(10), 0}},
    };
    view->reFreshWeave(VIEW_SEAT_ME, 5, weaves, 12);
    HuxiCard* shown = view->weaveView(VIEW_SEAT_ME);
    EXPECT_EQ(shown->origin(), engine::Vec2(0.38f * kW, 0.56f * kH));
    // The first and last cards change places: {5, 4, 6} becomes {6, 4, 5}. That is why small(6) is
    // expected at the foot and small(5) at the top further down.
    EXPECT_EQ(shown->weave(0).cardList[2], small(5));
    const float y = 0.56f * kH;
    // Finds a card by its exact centre. Cards of a weave stand 22 apart, so the centres are y, y +
    // 22, y + 44 and y + 66. A missing child, or one that is no sprite, gives null.
    auto cardAt = [&](float x, float cardY) -> engine::Sprite* {
        for (engine::Node* child : shown->getChildren())
            if (child->getPosition() == engine::Vec2(x, cardY)) return dynamic_cast<engine::Sprite*>(child);
        return nullptr;
    };
    auto shows = [&](engine::Sprite* card, const std::string& picture) {
        return card && card->isFrameDisplayed(spriteFrameNamed(picture));
    };
    const float x0 = shown->weaveX(0);
    EXPECT_TRUE(shows(cardAt(x0, y), table_picture::tableCard(small(6))));
    // An assertion rather than an expectation, because the next lines dereference this card.
    ASSERT_TRUE(shows(cardAt(x0, y + 44), table_picture::tableCard(small(5))));
    EXPECT_EQ(cardAt(x0, y + 44)->getOpacity(), 100);
    EXPECT_EQ(cardAt(x0, y + 44)->getZOrder(), -2);
    // A ti: three face down and the fourth face up.
    const float x1 = shown->weaveX(1);
    EXPECT_EQ(x1, x0 + 22);
    EXPECT_TRUE(shows(cardAt(x1, y + 44), table_picture::kTableCardBack));
    EXPECT_TRUE(shows(cardAt(x1, y + 66), table_picture::tableCard(big(8))));
    EXPECT_TRUE(shows(cardAt(shown->weaveX(2), y + 22), table_picture::tableCard(small(2))));
    // A chou wei: two face down, the top one face up.
    EXPECT_TRUE(shows(cardAt(shown->weaveX(3), y + 22), table_picture::kTableCardBack));
    EXPECT_TRUE(shows(cardAt(shown->weaveX(3), y + 44), table_picture::tableCard(big(3))));
    // The cast also proves the kind of sprite: the card at the foot of a wei must be a
    // WeiCardSprite, which carries its card and its seat.
    auto* wei = dynamic_cast<WeiCardSprite*>(cardAt(shown->weaveX(4), y));
    ASSERT_NE(wei, nullptr);
    EXPECT_EQ(wei->card(), small(10));
    EXPECT_EQ(wei->seat(), VIEW_SEAT_ME);

    EXPECT_EQ(view->huXiNumber(VIEW_SEAT_ME)->getString(), "12");
    // Only the local seat was refreshed, yet the captions of all seats must be visible.
    for (uint16_t seat = 0; seat < VIEW_SEATS; ++seat) EXPECT_TRUE(view->huXiCaption(seat)->isVisible());
}

// The caption frames its number with the same small gap on either side, one digit or three.
TEST_F(CardViewTable, TheHuXiCaptionFramesItsNumberEvenly)
{
    const auto width = [](const std::string& text) {
        return engine::LabelTTF::create(text, table_picture::kFontName, 14)->getContentSize().width;
    };
    const float bare = width("共胡");
    // The width of one space is measured as the difference between two rendered texts, so the
    // bounds below follow whatever font is in use.
    const float space = width("共 胡") - bare;
    const tagWeaveItem peng = makeAlikeWeave(WEAVE_PENG, big(6), 3);
    for (const int huXi : {0, 7, 24, 300}) {
        SCOPED_TRACE(huXi);
        view->reFreshWeave(VIEW_SEAT_LEFT, 1, &peng, huXi);
        const engine::LabelTTF* caption = view->huXiCaption(VIEW_SEAT_LEFT);
        const engine::LabelTTF* number = view->huXiNumber(VIEW_SEAT_LEFT);
        const std::string text = caption->getString();
        // Each of the two characters takes three bytes in UTF-8, hence the substrings of length 3.
        EXPECT_EQ(text.substr(0, 3), "共");
        EXPECT_EQ(text.substr(text.size() - 3), "胡");
        // What the caption has beyond its two characters, less the number, is split over both
        // sides. If the space between the characters were 24 wide and the number 16, the gap would
        // be 4, the smallest allowed.
        const float gap = (caption->getContentSize().width - bare - number->getContentSize().width) / 2;
        EXPECT_GE(gap, 4);
        EXPECT_LE(gap, 4 + space);
        EXPECT_FLOAT_EQ(number->getPositionX(), caption->getContentSize().width / 2);
    }
}

TEST_F(CardViewTable, TheRightSeatsWeavesRunLeftwards)
{
    const tagWeaveItem peng = makeAlikeWeave(WEAVE_PENG, big(6), 3);
    const tagWeaveItem weaves[] = {peng, peng, peng};
    view->reFreshWeave(VIEW_SEAT_RIGHT, 3, weaves, 3);
    HuxiCard* shown = view->weaveView(VIEW_SEAT_RIGHT);
    EXPECT_EQ(shown->origin(), engine::Vec2(0.96f * kW, 0.65f * kH));
    // The first column stands 6 to the right of the origin, and each further weave goes 22 to the
    // left, so weave 2 is 44 from weave 0.
    EXPECT_FLOAT_EQ(shown->weaveX(0), 0.96f * kW + 6);
    EXPECT_FLOAT_EQ(shown->weaveX(2), 0.96f * kW + 6 - 44);
    // Three weaves of three cards make nine sprites. The left seat's view exists as well but stays
    // empty, so weaves must not land at the wrong seat.
    EXPECT_EQ(shown->getChildrenCount(), 9u);
    EXPECT_EQ(view->weaveView(VIEW_SEAT_LEFT)->getChildrenCount(), 0u);
}

// The most weaves a seat can lay down, face-down and face-up mixed, with full discard rows: every
// column stands centred in its own slot on the seat's common foot, neighbours overlap by no more
// than a card's width beyond the pitch, and nothing runs into the hu xi total, the discards, the
// stock or the window's edge.
TEST_F(CardViewTable, EverySeatsWeaveColumnsStandInTheirOwnSlots)
{
    const auto mix = tovtest::mostWeavesMixed();
    for (int i = 0; i < static_cast<int>(DISCARD_ROW_CARDS); ++i)
        for (uint16_t seat = 0; seat < VIEW_SEATS; ++seat) data.cbDiscardCard[seat][i] = big(1 + i % 10);
    view->ShowPoolCard(true);
    // The stock slides in from above the window, and its box is measured only once below. The
    // frames let it come to rest first.
    stepFrames(10);
    const engine::Rect window(0, 0, kW, kH);
    const engine::Rect stock = supporttest::windowBox(*view->getChildByTag(CardView::kStockTag));
    const engine::Size card = spriteFrameNamed(table_picture::kTableCardBack)->originalSize();

    for (uint16_t seat = 0; seat < VIEW_SEATS; ++seat) {
        SCOPED_TRACE(seat);
        data.nDiscardCount[seat] = static_cast<int>(DISCARD_ROW_CARDS);
        view->refreshDisCard(seat, data.nDiscardCount[seat]);
        view->reFreshWeave(seat, TABLE_WEAVES, mix.data(), 88);
        const HuxiCard& shown = *view->weaveView(seat);
        std::vector<engine::Rect> columns(TABLE_WEAVES);
        for (const engine::Rect& box : supporttest::spriteBoxes(shown)) {
            EXPECT_EQ(box.size, card);
            int k = 0;
            // Walks to the column nearest to the card, going on while the next column is closer.
            // This needs the column positions to run in one direction, but either direction will
            // do. A card 44 from column 0 passes distances 44 and 22 and stops at column 2 with 0.
            while (k + 1 < static_cast<int>(TABLE_WEAVES) &&
                   std::abs(shown.weaveX(k + 1) - box.getMidX()) < std::abs(shown.weaveX(k) - box.getMidX()))
                ++k;
            EXPECT_FLOAT_EQ(box.getMidX(), shown.weaveX(k)) << "weave " << k;
            // A width of zero marks a column with no card yet. Uniting with that empty box would
            // stretch the column to the window's origin.
            columns[k] = columns[k].size.width > 0 ? supporttest::unite(columns[k], box) : box;
        }
        for (int k = 0; k < static_cast<int>(TABLE_WEAVES); ++k) {
            // The origin is the centre of the lowest card, so the foot of a column lies half a
            // card's height below it.
            EXPECT_FLOAT_EQ(columns[k].getMinY(), shown.origin().y - card.height / 2) << "weave " << k;
            // The boxes are upright rectangles, so two opposite corners inside the window are
            // enough to prove that the whole column is inside.
            EXPECT_TRUE(window.containsPoint({columns[k].getMinX(), columns[k].getMinY()}) &&
                        window.containsPoint({columns[k].getMaxX(), columns[k].getMaxY()}))
                << "weave " << k;
            if (k > 0) {
                // Cards 24 wide at a pitch of 22 may overlap by 2.
                EXPECT_LE(supporttest::overlapWidth(columns[k - 1], columns[k]), card.width - HuxiCard::kWeavePitch)
                    << "weaves " << k - 1 << " and " << k;
            }
            EXPECT_FALSE(supporttest::overlaps(columns[k], supporttest::windowBox(*view->huXiCaption(seat))));
            EXPECT_FALSE(supporttest::overlaps(columns[k], stock)) << "weave " << k;
            for (uint16_t other = 0; other < VIEW_SEATS; ++other)
                for (const engine::Rect& discard : supporttest::spriteBoxes(*view->discardNode(other)))
                    EXPECT_FALSE(supporttest::overlaps(columns[k], discard)) << "weave " << k << ", seat " << other;
        }
    }
}

TEST_F(CardViewTable, WeaveCountsAreBounded)
{
    tagWeaveItem weaves[TABLE_WEAVES];
    // Each weave claims 200 cards although its list has four entries. The child count below shows
    // that both limits hold: weaves stop at the table's maximum and cards at four per weave.
    std::fill(std::begin(weaves), std::end(weaves), tagWeaveItem{WEAVE_PENG, 200, small(1), {1, 1, 1, 1}});
    view->reFreshWeave(VIEW_SEAT_LEFT, 90, weaves, 5);
    HuxiCard* shown = view->weaveView(VIEW_SEAT_LEFT);
    EXPECT_EQ(shown->weaveCount(), static_cast<int>(TABLE_WEAVES));
    EXPECT_EQ(shown->getChildrenCount(), TABLE_WEAVES * 4);
    // A null list with a count of 2 must clear the weaves shown before and not be read.
    view->reFreshWeave(VIEW_SEAT_LEFT, 2, nullptr, 5);
    EXPECT_EQ(shown->weaveCount(), 0);
}

TEST_F(CardViewTable, TheStockShowsItsCount)
{
    engine::Node* stock = view->getChildByTag(CardView::kStockTag);
    ASSERT_NE(stock, nullptr);
    EXPECT_FALSE(stock->isVisible());
    view->ShowPoolCard(true);
    EXPECT_TRUE(stock->isVisible());
    EXPECT_TRUE(view->stockLabel()->isVisible());
    // The stock starts at y 561.6, above the 480 high window, and has slid down to 387 after seven
    // frames.
    EXPECT_EQ(stock->getPosition(), engine::Vec2(427, 561.6f));
    stepFrames(7);
    EXPECT_EQ(stock->getPosition(), engine::Vec2(427, 387));
    // Counts above 20 are shown doubled and counts from 20 down as they are: 21 gives 42, but 20
    // gives 20.
    for (const auto& [count, text] : {std::pair{39, "78"}, {21, "42"}, {20, "20"}, {1, "1"}}) {
        view->ShowLeftCard(count);
        EXPECT_EQ(view->stockLabel()->getString(), text);
    }
    for (const int none : {0, -6}) {
        // Shown again on every pass, since the pass before has hidden it. Without this the second
        // count would pass on a stock that was already hidden.
        view->ShowPoolCard(true);
        view->ShowLeftCard(none);
        EXPECT_FALSE(stock->isVisible()) << none;
        EXPECT_FALSE(view->stockLabel()->isVisible()) << none;
    }
}

TEST_F(CardViewTable, EverySecondDealStepFliesACardToEachSeat)
{
    // The view has permanent children of its own, so the flying cards are counted as a difference
    // from this number.
    const std::size_t before = view->getChildrenCount();
    view->sendOneCardAction();
    EXPECT_EQ(view->getChildrenCount(), before);
    view->sendOneCardAction();
    ASSERT_EQ(view->getChildrenCount(), before + 3);
    std::vector<engine::Sprite*> flying;
    for (engine::Node* child : view->getChildren())
        if (child->getZOrder() == CardView::kDealZOrder) flying.push_back(static_cast<engine::Sprite*>(child));
    // Stops the test before the indexing below if a card is missing.
    ASSERT_EQ(flying.size(), 3u);
    // No frame has been stepped yet, so this is where the flight starts: 427 + 55 = 482 across and
    // 432 - 37 = 395 up. The third card starts at the mirrored x, 372.
    EXPECT_EQ(flying[0]->getPosition(), engine::Vec2(kW / 2 + 55, 0.9f * kH - 2 - 35));
    EXPECT_TRUE(flying[0]->isFlipX());
    EXPECT_EQ(flying[1]->getRotation(), -90);
    EXPECT_EQ(flying[2]->getPosition(), engine::Vec2(kW / 2 - 55, 0.9f * kH - 2 - 35));
    EXPECT_FLOAT_EQ(flying[0]->getScale(), 0.8f);
    stepFrames(16);
    // After sixteen frames the three cards must have removed themselves, or every deal would leave
    // sprites behind.
    EXPECT_EQ(view->getChildrenCount(), before);
}

}  // namespace
}  // namespace cardtest
