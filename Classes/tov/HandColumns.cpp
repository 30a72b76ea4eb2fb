/*
 * Tells what shape a hand column has, and keeps the local hand in ten such columns while cards are
 * dealt, sorted, moved and taken out. The shape tests read a column in slot order from the bottom,
 * so they rely on packed columns. Sorting counts the cards by index in a Sorter, whose steps draw
 * on those counts in a fixed order and fill columns from the left. An operation that takes one
 * card out leaves a gap for a moment and then calls packColumn, which closes it and sets the
 * column's count anew.
 */
#include "tov/HandColumns.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace {

constexpr uint8_t kBigIndex = 10;  // the first big card's index

bool equalCards(const CardStackInfo& column, int first, int second)
{
    return column.cards[first] == column.cards[second];
}

uint8_t shapeResult(const CardStackInfo& column, bool hasShape) { return hasShape ? column.cards[0] : NOT_THIS_SHAPE; }

bool holdsRun(const CardStackInfo& column, uint8_t first, uint8_t second, uint8_t third)
{
    return column.cards[0] == first && column.cards[1] == second && column.cards[2] == third;
}

}  // namespace

uint8_t isKanCard(const CardStackInfo& column)
{
    // The count must be tested too: empty slots hold 0 and compare equal, so an empty column would
    // pass as three alike. A fourth card is not compared.
    return shapeResult(column, column.count >= 3 && equalCards(column, 0, 1) && equalCards(column, 1, 2));
}

uint8_t isYouxiShunziCard(const CardStackInfo& column)
{
    // Only this order from the bottom up matches: 0x02, 0x07, 0x0A has the shape, 0x07, 0x02, 0x0A
    // has not.
    const bool run = holdsRun(column, 0x01, 0x02, 0x03) || holdsRun(column, 0x02, 0x07, 0x0A) ||
        holdsRun(column, 0x11, 0x12, 0x13) || holdsRun(column, 0x12, 0x17, 0x1A);
    return shapeResult(column, column.count == 3 && run);
}

uint8_t isMaoziDuiziCard(const CardStackInfo& column)
{
    // The pair has to lie in the two lower slots: 0x02, 0x02, 0x12 passes, 0x02, 0x12, 0x02 does
    // not.
    return shapeResult(
        column, column.count == 3 && equalCards(column, 0, 1) && column.cards[2] == oppositeCard(column.cards[0]));
}

uint8_t isDuiziCard(const CardStackInfo& column)
{
    return shapeResult(column, column.count == 2 && equalCards(column, 0, 1));
}

uint8_t isWuxiShunziCard(const CardStackInfo& column)
{
    const uint8_t* c = column.cards;
    // 1-2-3 passes here as well, so a caller that tells scoring runs apart has to ask
    // isYouxiShunziCard first.
    return shapeResult(column, column.count == 3 && c[1] == c[0] + 1 && c[2] == c[1] + 1);
}

uint8_t isNeigbourCard(const CardStackInfo& column)
{
    const uint8_t* c = column.cards;
    // The lower card must have the smaller value: 0x01, 0x03 passes, 0x03, 0x01 does not.
    return shapeResult(column, column.count == 2 && (c[1] == c[0] + 1 || c[1] == c[0] + 2));
}

uint8_t isDaxiaoCard(const CardStackInfo& column)
{
    return shapeResult(column, column.count == 2 && column.cards[1] == oppositeCard(column.cards[0]));
}

uint8_t isSingleCard(const CardStackInfo& column)
{
    if (column.count == 0) return NOT_THIS_SHAPE;
    // Being single means failing all the other tests, whatever the count: 0x01, 0x05, 0x09 in one
    // column gives 0 as well.
    for (auto shape :
         {isKanCard, isYouxiShunziCard, isMaoziDuiziCard, isDuiziCard, isWuxiShunziCard, isNeigbourCard, isDaxiaoCard})
        if (shape(column) != NOT_THIS_SHAPE) return NOT_THIS_SHAPE;
    return 0;
}

// --- sorting ---------------------------------------------------------------------------------

// One sort: the counts of the cards not yet placed, and the next free column.
class HandColumns::Sorter {
public:
    Sorter(CardStackInfo (&columns)[HAND_COLUMNS], const uint8_t* cards, int count) : m_columns(columns)
    {
        const int length = std::clamp(count, 0, static_cast<int>(MAX_HAND_CARDS));
        // The validity test comes before cardToIndex because its result indexes m_counts.
        for (int i = 0; i < length; ++i)
            if (isValidCard(cards[i])) ++m_counts[cardToIndex(cards[i])];
    }

    void run()
    {
        // Each step sees only what the earlier ones left, so the order decides who gets a
        // contested card. With a pair of small 5 and single big 4, 5 and 6, the big 5 goes into
        // the run, because takePlainRuns comes before completePairs.
        takeKans();
        takeScoringRuns();
        takePairs();
        takePlainRuns();
        completePairs(true);
        completePairs(false);
        takePartialRuns();
        takeBigAndSmallPairs();
        placeLeftovers();
    }

private:
    // Big indices first, then small, each colour ascending.
    template <class Visit>
    static void forEachIndexBigFirst(Visit visit)
    {
        for (uint8_t index = kBigIndex; index < CARD_INDEX_COUNT; ++index) visit(index);
        for (uint8_t index = 0; index < kBigIndex; ++index) visit(index);
    }

    bool hasFreeColumn() const { return m_next < HAND_COLUMNS; }
    // Exactly one copy left, so the steps built on this never break up a pair. The range test lets
    // callers ask for index + 1 or index + 2 past the last card.
    bool isSingle(uint8_t index) const { return index < CARD_INDEX_COUNT && m_counts[index] == 1; }

    // The caller has checked that a column is free and that m_counts covers the cards; neither is
    // tested here.
    void fill(std::initializer_list<uint8_t> indices)
    {
        CardStackInfo& column = m_columns[m_next++];
        for (uint8_t index : indices) {
            column.cards[column.count++] = indexToCard(index);
            --m_counts[index];
        }
    }

    void takeKans()
    {
        forEachIndexBigFirst([&](uint8_t index) {
            // More than four copies only come from a damaged list; they still all find a place.
            while (hasFreeColumn() && m_counts[index] >= 3) {
                // Five copies give a column of four and leave one card for later steps; seven give
                // a column of four and one of three.
                if (m_counts[index] >= 4)
                    fill({index, index, index, index});
                else
                    fill({index, index, index});
            }
        });
    }

    void takeScoringRuns()
    {
        // Card indices, not card bytes: 10, 11, 12 is big 1-2-3 and 11, 16, 19 is big 2-7-10. The
        // 1-2-3 runs are tried first, so of single 1, 2, 3, 7 and 10 in one colour the 2 goes to
        // 1-2-3, and 7 and 10 remain.
        static constexpr uint8_t kRuns[4][3] = {{10, 11, 12}, {0, 1, 2}, {11, 16, 19}, {1, 6, 9}};
        for (const auto& run : kRuns)
            if (hasFreeColumn() && isSingle(run[0]) && isSingle(run[1]) && isSingle(run[2]))
                fill({run[0], run[1], run[2]});
    }

    void takePairs()
    {
        forEachIndexBigFirst([&](uint8_t index) {
            if (hasFreeColumn() && m_counts[index] == 2) fill({index, index});
        });
    }

    void takePlainRuns()
    {
        forEachIndexBigFirst([&](uint8_t index) {
            // A run starts at 8 at the latest. Without this limit small 9 (index 8) would join
            // small 10 and big 1 (index 10), since the colours adjoin in the index.
            const bool startsRun = indexValue(index) <= 8;
            if (hasFreeColumn() && startsRun && isSingle(index) && isSingle(index + 1) && isSingle(index + 2))
                fill({index, static_cast<uint8_t>(index + 1), static_cast<uint8_t>(index + 2)});
        });
    }

    static bool isPairColumn(const CardStackInfo& column)
    {
        return column.count == 2 && column.cards[0] == column.cards[1];
    }

    // A pair takes the single of its value in the other colour as its third card, and the
    // completed column moves in front of the pairs before it, which keep their order.
    void completePairs(bool bigSingles)
    {
        // With no free column the singles wait for placeLeftovers, which stacks them without
        // regard to shape.
        if (!hasFreeColumn()) return;
        const uint8_t first = bigSingles ? kBigIndex : 0;
        for (int j = 0; j < m_next; ++j) {
            for (uint8_t single = first; single < first + kBigIndex; ++single) {
                CardStackInfo& column = m_columns[j];
                if (!isSingle(single) || !isPairColumn(column) || column.cards[0] != indexToCard(oppositeIndex(single)))
                    continue;
                column.cards[2] = indexToCard(single);
                column.count = 3;
                --m_counts[single];
                // Swapping with each earlier pair in turn rotates them by one place: with pairs A,
                // B and completed C, the first swap gives C, B, A and the second C, A, B.
                for (int k = 0; k < j; ++k)
                    if (isPairColumn(m_columns[k])) std::swap(m_columns[j], m_columns[k]);
            }
        }
    }

    void takePartialRuns()
    {
        forEachIndexBigFirst([&](uint8_t index) {
            if (!hasFreeColumn() || !isSingle(index)) return;
            const uint8_t value = indexValue(index);
            // A direct neighbour is preferred to a card two steps away, and the value limits keep
            // both within one colour. The choice is greedy: single 3, 5 and 6 give 3-5 and leave
            // the 6.
            if (value <= 9 && isSingle(index + 1))
                fill({index, static_cast<uint8_t>(index + 1)});
            else if (value <= 8 && isSingle(index + 2))
                fill({index, static_cast<uint8_t>(index + 2)});
        });
    }

    void takeBigAndSmallPairs()
    {
        for (uint8_t small = 0; small < kBigIndex; ++small) {
            const uint8_t big = oppositeIndex(small);
            // The big card is named first and so becomes the bottom card.
            if (hasFreeColumn() && isSingle(big) && isSingle(small)) fill({big, small});
        }
    }

    // Whatever is left stands alone; with every column taken it goes on top of the last column
    // that has room.
    void placeLeftovers()
    {
        forEachIndexBigFirst([&](uint8_t index) {
            while (m_counts[index] > 0) {
                if (hasFreeColumn()) {
                    fill({index});
                    continue;
                }
                CardStackInfo* roomy = lastColumnWithRoom();
                // With no room anywhere the remaining cards get no place in the columns.
                if (!roomy) return;
                roomy->cards[roomy->count++] = indexToCard(index);
                --m_counts[index];
            }
        });
    }

    CardStackInfo* lastColumnWithRoom()
    {
        // A column of four counts 4 and is passed over like a full column of three, so its hidden
        // fourth slot is never filled here.
        for (int column = HAND_COLUMNS - 1; column >= 0; --column)
            if (m_columns[column].count < COLUMN_SLOTS) return &m_columns[column];
        return nullptr;
    }

    CardStackInfo (&m_columns)[HAND_COLUMNS];
    uint8_t m_counts[CARD_INDEX_COUNT] = {};
    int m_next = 0;
};

// --- the columns -----------------------------------------------------------------------------

void HandColumns::clear() { std::fill(std::begin(m_columns), std::end(m_columns), CardStackInfo{}); }

void HandColumns::deal(const uint8_t* cards, int count)
{
    // Everything is laid out anew, so a later step of the deal has to pass all cards dealt so far,
    // not just the new ones.
    clear();
    const int length = std::clamp(count, 0, HAND_SLOTS);
    // A byte that is no card leaves its slot empty; packing afterwards lets the cards above it
    // drop.
    for (int i = 0; i < length; ++i)
        if (isValidCard(cards[i])) m_columns[slotColumn(i)].cards[slotRow(i)] = cards[i];
    for (int column = 0; column < HAND_COLUMNS; ++column) packColumn(column);
}

void HandColumns::sort(const uint8_t* cards, int count)
{
    // Sorter appends at each column's current count, so the columns must be empty before it runs.
    clear();
    Sorter(m_columns, cards, count).run();
}

uint8_t HandColumns::cardAt(int slot) const
{
    // Only rows 0 to 2 can be addressed, so the fourth card of four alike is not reachable through
    // a slot.
    return isHandSlot(slot) ? m_columns[slotColumn(slot)].cards[slotRow(slot)] : 0;
}

int HandColumns::usedColumns() const
{
    return static_cast<int>(std::count_if(std::begin(m_columns), std::end(m_columns),
                                          [](const CardStackInfo& column) { return column.count > 0; }));
}

int HandColumns::cardCount() const
{
    int cards = 0;
    for (const CardStackInfo& column : m_columns) cards += column.count;
    return cards;
}

int HandColumns::visibleCopies(uint8_t card) const
{
    // Empty slots read as 0, so card 0 must not count as a match. Four alike in one column count
    // as three, as the fourth is not visible.
    int copies = 0;
    for (int slot = 0; slot < HAND_SLOTS; ++slot)
        if (card != 0 && cardAt(slot) == card) ++copies;
    return copies;
}

int HandColumns::findCard(uint8_t card) const
{
    if (card == 0) return NO_SLOT;
    for (int slot = 0; slot < HAND_SLOTS; ++slot)
        if (cardAt(slot) == card) return slot;
    return NO_SLOT;
}

// Does not check the slot; callers first make sure through cardAt that it holds a card.
uint8_t HandColumns::takeOut(int slot)
{
    CardStackInfo& column = m_columns[slotColumn(slot)];
    const uint8_t card = std::exchange(column.cards[slotRow(slot)], 0);
    if (card != 0) --column.count;
    return card;
}

bool HandColumns::removeAt(int slot)
{
    if (cardAt(slot) == 0) return false;
    takeOut(slot);
    // In a column of four, packing also brings the hidden fourth card down into visible slot 2.
    packColumn(slotColumn(slot));
    return true;
}

// When findCard answers NO_SLOT, cardAt reads 0 for it and removeAt returns false.
bool HandColumns::removeCard(uint8_t card) { return removeAt(findCard(card)); }

bool HandColumns::openColumn(int slot, bool atRight)
{
    // The test on used columns guarantees room in `rebuilt`: at most nine are in use here, and the
    // new one makes ten.
    if (cardAt(slot) == 0 || usedColumns() >= HAND_COLUMNS) return false;
    const uint8_t card = takeOut(slot);
    // Packed before the copy, so that a column emptied by takeOut has count 0 and is skipped
    // below.
    packColumn(slotColumn(slot));
    CardStackInfo rebuilt[HAND_COLUMNS];
    int next = 0;
    const CardStackInfo alone{{card}, 1};
    if (!atRight) rebuilt[next++] = alone;
    for (const CardStackInfo& column : m_columns)
        if (column.count > 0) rebuilt[next++] = column;
    if (atRight) rebuilt[next++] = alone;
    std::copy(std::begin(rebuilt), std::end(rebuilt), std::begin(m_columns));
    return true;
}

bool HandColumns::swapSlots(int first, int second)
{
    if (cardAt(first) == 0 || cardAt(second) == 0) return false;
    // Both slots stay filled, so no count changes and nothing needs packing.
    std::swap(m_columns[slotColumn(first)].cards[slotRow(first)], m_columns[slotColumn(second)].cards[slotRow(second)]);
    return true;
}

bool HandColumns::insertAt(int from, int to)
{
    if (cardAt(from) == 0 || cardAt(to) == 0) return false;
    CardStackInfo& target = m_columns[slotColumn(to)];
    if (target.count >= COLUMN_SLOTS) return false;
    const uint8_t card = takeOut(from);
    // The target holds at most two cards, so its top place is free to move into.
    std::copy_backward(target.cards + slotRow(to), target.cards + COLUMN_SLOTS, target.cards + COLUMN_SLOTS + 1);
    target.cards[slotRow(to)] = card;
    ++target.count;
    // The source is packed only now: if both slots lie in one column, packing it earlier would
    // shift the place `to` names.
    resortColumnCard(slotColumn(from));
    packColumn(slotColumn(to));
    return true;
}

bool HandColumns::placeOnTop(int from, int to)
{
    const int row = slotRow(to);
    CardStackInfo& target = m_columns[slotColumn(to)];
    if (cardAt(from) == 0 || cardAt(to) != 0 || row == 0 || target.count == 0) return false;
    // The card lands directly on the stack, not at the touched slot: touching row 2 above a single
    // card puts it in slot 1.
    const int place = row == 2 && target.cards[1] != 0 ? 2 : 1;
    const uint8_t card = cardAt(from);
    target.cards[place] = card;
    ++target.count;
    // Taken out after being placed, which also works within one column: A, B with A moved to slot
    // 2 becomes A, B, A, then a gap, B, A, and packs to B, A.
    takeOut(from);
    dropCardToButtom(slotColumn(from));
    packColumn(slotColumn(to));
    return true;
}

void HandColumns::resortColumnCard(int column) { packColumn(column); }

void HandColumns::dropCardToButtom(int column) { packColumn(column); }

// Counts filled slots including the fourth, but closes no gaps.
void HandColumns::refreshCardInfo()
{
    for (CardStackInfo& column : m_columns)
        column.count =
            static_cast<int>(std::count_if(column.cards, column.cards + 4, [](uint8_t c) { return c != 0; }));
}

void HandColumns::packColumn(int column)
{
    if (column < 0 || column >= HAND_COLUMNS) return;
    CardStackInfo& stack = m_columns[column];
    // A stable partition keeps the cards in their order while the zeros move to the top; the count
    // then follows from where the cards end.
    const auto end = std::stable_partition(stack.cards, stack.cards + 4, [](uint8_t card) { return card != 0; });
    stack.count = static_cast<int>(end - stack.cards);
}
