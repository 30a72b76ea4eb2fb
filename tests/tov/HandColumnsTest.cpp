// The hand's columns: how a hand is sorted into them, how a drag moves cards between them, and
// that no operation loses, doubles or scatters a card.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "rules/GameLogic.h"
#include "tov/HandColumns.h"

namespace {

using Cards = std::vector<uint8_t>;
using Columns = std::vector<Cards>;

constexpr uint8_t s(int value) { return static_cast<uint8_t>(value); }
constexpr uint8_t b(int value) { return static_cast<uint8_t>(0x10 + value); }

// Repeats the whole list, not each card: s(1), s(2) twice gives s1 s2 s1 s2. Equal cards arrive
// apart, and the sort has to bring them together.
Cards repeat(std::initializer_list<uint8_t> cards, int times)
{
    Cards out;
    for (int i = 0; i < times; ++i) out.insert(out.end(), cards.begin(), cards.end());
    return out;
}

// The used columns, in order, each from slot 0 up.
Columns columnsOf(const HandColumns& hand)
{
    Columns out;
    // Unused columns are skipped rather than returned as empty lists, so expected layouts name
    // only columns that hold cards.
    for (int c = 0; c < HAND_COLUMNS; ++c) {
        const CardStackInfo& column = hand.column(c);
        if (column.count > 0) out.emplace_back(column.cards, column.cards + column.count);
    }
    return out;
}

// Failure text: two big ones and a small five read as "[b1 b1 ] [s5 ] ".
std::string describe(const Columns& columns)
{
    std::string text;
    for (const Cards& column : columns) {
        text += "[";
        for (uint8_t card : column) text += (card & 0x10 ? "b" : "s") + std::to_string(card & 0x0F) + " ";
        text += "] ";
    }
    return text;
}

// Every column packed from slot 0 with its count true, and the hand holding exactly `cards`.
void expectSound(const HandColumns& hand, Cards cards)
{
    Cards held;
    for (int c = 0; c < HAND_COLUMNS; ++c) {
        const CardStackInfo& column = hand.column(c);
        ASSERT_GE(column.count, 0);
        // The bounds are fatal because the count is used below to read from the four slots; a
        // wrong count would read past them.
        ASSERT_LE(column.count, 4);
        // Holds in both directions: a column with s1, nothing, s3 and count 2 fails at slot 1,
        // which should be filled, and at slot 2, which should be empty.
        for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(column.cards[slot] != 0, slot < column.count) << "column " << c;
        held.insert(held.end(), column.cards, column.cards + column.count);
    }
    // Both lists are sorted, `cards` being a copy, so the order of the hand does not matter but a
    // lost or doubled card does.
    std::sort(held.begin(), held.end());
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(held, cards);
}

struct SortCase {
    const char* name;
    Cards hand;
    Columns expected;
};

TEST(HandColumnsSort, PutsEachShapeInItsColumnInOrder)
{
    // Ten pairs fill all ten columns, so the 21st card finds no column of its own and has to join
    // the last one.
    Cards pairs = repeat({s(1), s(2), s(3), s(4), s(5), b(1), b(2), b(3), b(4), b(5)}, 2);
    pairs.push_back(s(6));
    // Rows fix the priorities where a card fits several shapes. With b1 b2 b3 b7 b10 the big two
    // could complete either run; 1-2-3 takes it, and b7 and b10 are left as single columns.
    const SortCase cases[] = {
        {"21 cards: ten pairs, big first, and a single on top of the last column",
         pairs,
         {{b(1), b(1)},
          {b(2), b(2)},
          {b(3), b(3)},
          {b(4), b(4)},
          {b(5), b(5)},
          {s(1), s(1)},
          {s(2), s(2)},
          {s(3), s(3)},
          {s(4), s(4)},
          {s(5), s(5), s(6)}}},
        {"runs that score", {s(1), s(2), s(3), b(2), b(7), b(10)}, {{s(1), s(2), s(3)}, {b(2), b(7), b(10)}}},
        {"big one-two-three takes the big two first",
         {s(1), s(2), s(3), b(1), b(2), b(3), b(7), b(10)},
         {{b(1), b(2), b(3)}, {s(1), s(2), s(3)}, {b(7)}, {b(10)}}},
        {"a pair completed by the big card moves in front",
         {s(3), s(3), s(5), s(5), b(5)},
         {{s(5), s(5), b(5)}, {s(3), s(3)}}},
        {"a completed pair passes every pair before it, which keep their order",
         {s(2), s(2), s(3), s(3), s(7), s(7), b(7)},
         {{s(7), s(7), b(7)}, {s(2), s(2)}, {s(3), s(3)}}},
        {"a partial run leaves the far card", {s(4), s(5), s(7)}, {{s(4), s(5)}, {s(7)}}},
        {"a run with a gap", {b(3), b(5), s(9)}, {{b(3), b(5)}, {s(9)}}},
        {"big and small of one value", {b(9), s(9)}, {{b(9), s(9)}}},
        {"all alike: kans, big first", {s(4), s(4), s(4), b(6), b(6), b(6)}, {{b(6), b(6), b(6)}, {s(4), s(4), s(4)}}},
        {"four alike stand together", {s(2), s(2), s(2), s(2), s(3)}, {{s(2), s(2), s(2), s(2)}, {s(3)}}},
        {"plain runs, big first", {s(4), s(5), s(6), b(7), b(8), b(9)}, {{b(7), b(8), b(9)}, {s(4), s(5), s(6)}}},
        {"bytes that are not cards are left out", {0x00, s(1), 0x0B, 0x21, 0xFF}, {{s(1)}}},
        {"an empty hand", {}, {}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        HandColumns hand;
        hand.sort(c.hand.data(), static_cast<int>(c.hand.size()));
        EXPECT_EQ(columnsOf(hand), c.expected) << describe(columnsOf(hand));
    }
}

// Random hands drawn from the deck, of every length a hand can have: the sort keeps every card,
// packs every column and never needs more than ten.
TEST(HandColumnsSort, KeepsEveryCardOfAnyHand)
{
    // The fixed seed gives the same hands on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 rng(20140623);
    Cards deck(std::begin(CGameLogic::m_cbCardDataArray), std::end(CGameLogic::m_cbCardDataArray));
    for (int round = 0; round < 2000; ++round) {
        std::shuffle(deck.begin(), deck.end(), rng);
        // Lengths cycle from one card up to MAX_HAND_CARDS and then start again at one, so each
        // length comes up many times in 2000 rounds.
        const Cards hand(deck.begin(), deck.begin() + 1 + round % MAX_HAND_CARDS);
        HandColumns columns;
        columns.sort(hand.data(), static_cast<int>(hand.size()));
        SCOPED_TRACE(describe(columnsOf(columns)));
        expectSound(columns, hand);
        // A fatal failure inside expectSound only leaves that helper. This stops the test at the
        // first bad hand instead of repeating it for the remaining rounds.
        ASSERT_FALSE(HasFailure());
    }
}

TEST(HandColumnsSort, ReadsNoMoreThanAFullHand)
{
    // More cards than a hand may hold, and all alike, so the result is the same whichever ones are
    // read.
    const Cards tooMany(30, s(1));
    HandColumns hand;
    hand.sort(tooMany.data(), static_cast<int>(tooMany.size()));
    EXPECT_EQ(hand.cardCount(), static_cast<int>(MAX_HAND_CARDS));
    expectSound(hand, Cards(MAX_HAND_CARDS, s(1)));
}

TEST(HandColumnsDeal, FillsThreeToAColumnInOrder)
{
    // The byte's position decides the column, three to each: the zero at position 5 leaves column
    // 1 with two cards, and b(7) at position 6 still opens column 2.
    const Cards cards = {s(1), s(2), s(3), s(4), b(5), 0, b(7)};
    HandColumns hand;
    hand.deal(cards.data(), static_cast<int>(cards.size()));
    EXPECT_EQ(columnsOf(hand), (Columns{{s(1), s(2), s(3)}, {s(4), b(5)}, {b(7)}}));
    // A negative length deals nothing, but the earlier hand is cleared all the same.
    hand.deal(cards.data(), -4);
    EXPECT_EQ(hand.cardCount(), 0);
}

// A hand of [s1 s2 s3] [s4 s5] [b7] for the moves of a drag.
class HandColumnsMoves : public testing::Test {
protected:
    void SetUp() override { hand.deal(start.data(), static_cast<int>(start.size())); }
    // Checks the order of the columns and also that the six starting cards are still there, each
    // once and packed, after every move.
    void expectColumns(const Columns& expected)
    {
        EXPECT_EQ(columnsOf(hand), expected) << describe(columnsOf(hand));
        expectSound(hand, {s(1), s(2), s(3), s(4), s(5), b(7)});
    }

    const Cards start = {s(1), s(2), s(3), s(4), s(5), 0, b(7)};
    HandColumns hand;
};

TEST_F(HandColumnsMoves, OpenANewColumnAtEitherEnd)
{
    // True puts the new column after the last one, false before the first. Columns are renumbered
    // after each move, so the slot indices below refer to the layout just checked.
    ASSERT_TRUE(hand.openColumn(slotIndex(0, 1), true));
    expectColumns({{s(1), s(3)}, {s(4), s(5)}, {b(7)}, {s(2)}});
    ASSERT_TRUE(hand.openColumn(slotIndex(1, 0), false));
    expectColumns({{s(4)}, {s(1), s(3)}, {s(5)}, {b(7)}, {s(2)}});
    // The last card of a column: the column closes up.
    ASSERT_TRUE(hand.openColumn(slotIndex(3, 0), false));
    expectColumns({{b(7)}, {s(4)}, {s(1), s(3)}, {s(5)}, {s(2)}});
    EXPECT_FALSE(hand.openColumn(slotIndex(9, 0), true)) << "an empty slot";
}

TEST_F(HandColumnsMoves, NoNewColumnWhenTenAreInUse)
{
    // One card and two empty places per group of three make ten columns of one card each.
    const Cards singles = {s(1), 0,    0, s(3), 0,    0, s(5), 0,    0, s(7), 0,    0, s(9), 0,
                           0,    b(1), 0, 0,    b(3), 0, 0,    b(5), 0, 0,    b(7), 0, 0,    b(9)};
    hand.deal(singles.data(), static_cast<int>(singles.size()));
    ASSERT_EQ(hand.usedColumns(), HAND_COLUMNS);
    // Refused even though s(9) is alone and its own column would close up; the card must stay
    // where it was.
    EXPECT_FALSE(hand.openColumn(slotIndex(4, 0), true));
    EXPECT_EQ(hand.cardAt(slotIndex(4, 0)), s(9));
}

TEST_F(HandColumnsMoves, SwapInsertAndPlaceOnTop)
{
    // A swap exchanges two cards and changes no column's length.
    ASSERT_TRUE(hand.swapSlots(slotIndex(2, 0), slotIndex(0, 1)));
    expectColumns({{s(1), b(7), s(3)}, {s(4), s(5)}, {s(2)}});
    // Pushed in under s5: s5 moves up, the source column packs.
    ASSERT_TRUE(hand.insertAt(slotIndex(2, 0), slotIndex(1, 1)));
    expectColumns({{s(1), b(7), s(3)}, {s(4), s(2), s(5)}});
    // Column 1 holds three cards, and that is full for a move, although sorting may stand four
    // alike in one column.
    EXPECT_FALSE(hand.insertAt(slotIndex(0, 0), slotIndex(1, 0))) << "a full column takes no more";
    // The move before emptied column 2 and closed it up, so this target no longer exists.
    ASSERT_TRUE(hand.placeOnTop(slotIndex(0, 2), slotIndex(2, 1)) == false) << "an empty column is no target";
    ASSERT_TRUE(hand.openColumn(slotIndex(0, 2), true));
    // On top of the one-card column, from the middle of a full one.
    ASSERT_TRUE(hand.placeOnTop(slotIndex(0, 1), slotIndex(2, 2)));
    expectColumns({{s(1)}, {s(4), s(2), s(5)}, {s(3), b(7)}});
    // Into slot 0 of a two-card column.
    ASSERT_TRUE(hand.insertAt(slotIndex(0, 0), slotIndex(2, 0)));
    expectColumns({{s(4), s(2), s(5)}, {s(1), s(3), b(7)}});
}

TEST_F(HandColumnsMoves, MovesWithinOneColumn)
{
    // The top card of [s4 s5] pushed under its neighbour, and back on top.
    ASSERT_TRUE(hand.insertAt(slotIndex(1, 1), slotIndex(1, 0)));
    expectColumns({{s(1), s(2), s(3)}, {s(5), s(4)}, {b(7)}});
    ASSERT_TRUE(hand.placeOnTop(slotIndex(1, 0), slotIndex(1, 2)));
    expectColumns({{s(1), s(2), s(3)}, {s(4), s(5)}, {b(7)}});
}

TEST_F(HandColumnsMoves, RemovingTakesTheFirstCopyAndClosesTheGap)
{
    // Dealt as [s4 s1 s2] [s1]. The copy in the lower column goes, and s(2) moves down into its
    // slot.
    const Cards twice = {s(4), s(1), s(2), s(1)};
    hand.deal(twice.data(), static_cast<int>(twice.size()));
    ASSERT_TRUE(hand.removeCard(s(1)));
    EXPECT_EQ(columnsOf(hand), (Columns{{s(4), s(2)}, {s(1)}}));
    EXPECT_FALSE(hand.removeCard(b(9)));
    EXPECT_FALSE(hand.removeAt(slotIndex(5, 0)));
    EXPECT_FALSE(hand.removeAt(NO_SLOT));
    // HAND_SLOTS is one past the last slot; reading there gives 0, as for an empty place.
    EXPECT_EQ(hand.cardAt(HAND_SLOTS), 0);
    // The refused removals above must have left the hand unchanged.
    EXPECT_EQ(columnsOf(hand), (Columns{{s(4), s(2)}, {s(1)}}));
}

TEST(HandColumnShapes, EachShapeKnowsItsColumns)
{
    struct ShapeCase {
        Cards cards;
        // The expected result of each shape function: the column's first card when the shape fits,
        // or NOT_THIS_SHAPE. A single column answers 0, so 0 is a match and the results cannot be
        // used as plain true or false.
        uint8_t kan, youxi, maozi, duizi, wuxi, neighbour, daxiao, single;
    };
    constexpr uint8_t no = NOT_THIS_SHAPE;
    const ShapeCase cases[] = {
        {{s(4), s(4), s(4)}, s(4), no, no, no, no, no, no, no},
        {{b(4), b(4), b(4), b(4)}, b(4), no, no, no, no, no, no, no},
        {{s(2), s(7), s(10)}, no, s(2), no, no, no, no, no, no},
        {{b(1), b(2), b(3)}, no, b(1), no, no, b(1), no, no, no},
        {{s(5), s(5), b(5)}, no, no, s(5), no, no, no, no, no},
        {{s(5), s(5)}, no, no, no, s(5), no, no, no, no},
        {{s(4), s(5), s(6)}, no, no, no, no, s(4), no, no, no},
        {{b(8), b(10)}, no, no, no, no, no, b(8), no, no},
        {{b(9), s(9)}, no, no, no, no, no, no, b(9), no},
        {{s(3), b(8)}, no, no, no, no, no, no, no, 0},
        {{s(3)}, no, no, no, no, no, no, no, 0},
        {{}, no, no, no, no, no, no, no, no},
    };
    // Each column goes through all eight functions, so overlaps show up: b1 b2 b3 is both a
    // scoring run and a plain one, while s5 s5 b5 is no longer a pair. An empty column fits none,
    // not even the single.
    for (const ShapeCase& c : cases) {
        CardStackInfo column;
        std::copy(c.cards.begin(), c.cards.end(), column.cards);
        // The column is filled by hand here, without HandColumns, so its count has to be set to
        // match the cards.
        column.count = static_cast<int>(c.cards.size());
        SCOPED_TRACE(describe({c.cards}));
        EXPECT_EQ(isKanCard(column), c.kan);
        EXPECT_EQ(isYouxiShunziCard(column), c.youxi);
        EXPECT_EQ(isMaoziDuiziCard(column), c.maozi);
        EXPECT_EQ(isDuiziCard(column), c.duizi);
        EXPECT_EQ(isWuxiShunziCard(column), c.wuxi);
        EXPECT_EQ(isNeigbourCard(column), c.neighbour);
        EXPECT_EQ(isDaxiaoCard(column), c.daxiao);
        EXPECT_EQ(isSingleCard(column), c.single);
    }
}

}  // namespace
