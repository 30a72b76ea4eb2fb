#pragma once
// The local hand as the player arranges it: up to ten columns of up to three cards (four when
// four alike stand together), column 0 leftmost, each packed from slot 0 upwards. A slot index
// names one place of the hand, 3 × column + slot, for the 30 places a player can see and touch.
//
// The columns hold no more than the cards they were given: every operation takes cards from one
// place and puts them into another, and leaves every column packed and its count true.

#include <cstdint>

#include "rules/Card.h"

constexpr int HAND_COLUMNS = 10;
constexpr int COLUMN_SLOTS = 3;  // the slots of a column a player sees and touches
constexpr int HAND_SLOTS = HAND_COLUMNS * COLUMN_SLOTS;
constexpr int NO_SLOT = -1;

// One hand column: slot 0 the bottom card .. slot 2 the top card; slot 3 only for a column of
// four alike. An empty slot holds 0.
struct CardStackInfo {
    uint8_t cards[4] = {};
    int count = 0;
};

constexpr int slotColumn(int slot) { return slot / COLUMN_SLOTS; }
constexpr int slotRow(int slot) { return slot % COLUMN_SLOTS; }
constexpr int slotIndex(int column, int row) { return column * COLUMN_SLOTS + row; }
constexpr bool isHandSlot(int slot) { return slot >= 0 && slot < HAND_SLOTS; }

// Shapes of a column: each returns the column's first card when the column has the shape, and
// 0xFF otherwise.
constexpr uint8_t NOT_THIS_SHAPE = 0xFF;
uint8_t isKanCard(const CardStackInfo& column);  // three or four alike
uint8_t isYouxiShunziCard(const CardStackInfo& column);  // a run that scores hu xi: 1-2-3 or 2-7-10
uint8_t isMaoziDuiziCard(const CardStackInfo& column);  // a pair and the opposite card
uint8_t isDuiziCard(const CardStackInfo& column);  // a pair
uint8_t isWuxiShunziCard(const CardStackInfo& column);  // three in a row
uint8_t isNeigbourCard(const CardStackInfo& column);  // two a step or two apart
uint8_t isDaxiaoCard(const CardStackInfo& column);  // the same value in both colours
// 0 for a column that holds cards and has none of the shapes above; 0xFF otherwise.
uint8_t isSingleCard(const CardStackInfo& column);

class HandColumns {
public:
    void clear();

    // A step of the deal: card i goes to column i / 3, slot i mod 3, for the first `count`
    // cards (at most the 30 visible places).
    void deal(const uint8_t* cards, int count);
    // The hand sorted into columns: kans, the runs that score hu xi, pairs, runs, pairs
    // completed by the opposite card, partial runs, big-and-small pairs, then singles. Bytes
    // that are not cards are left out; at most MAX_HAND_CARDS are read.
    void sort(const uint8_t* cards, int count);

    const CardStackInfo& column(int column) const { return m_columns[column]; }
    // The card at a visible slot; 0 for an empty or unknown slot.
    uint8_t cardAt(int slot) const;
    // Columns that hold a card.
    int usedColumns() const;
    int cardCount() const;
    // Copies of `card` among the visible slots of all columns.
    int visibleCopies(uint8_t card) const;
    // The first slot, in slot order, that holds `card`; NO_SLOT when none does.
    int findCard(uint8_t card) const;

    // Takes out the card at `slot` and closes the gap above it. False when the slot is empty.
    bool removeAt(int slot);
    // Takes out the first copy of `card` in slot order. False when the hand holds none.
    bool removeCard(uint8_t card);

    // The card at `slot` in a column of its own, after the other columns (atRight) or before
    // them; empty columns close up. False (nothing changes) when all columns are in use or the
    // slot is empty.
    bool openColumn(int slot, bool atRight);
    // The cards at two slots change places.
    bool swapSlots(int first, int second);
    // The card at `from` is pushed in at `to` (a slot of a column with fewer than three cards):
    // the cards from that slot upwards move up one.
    bool insertAt(int from, int to);
    // The card at `from` goes on top of the column of `to` (an empty slot of that column).
    bool placeOnTop(int from, int to);

    // Packs a column of at most two cards (the card of slot 1 or 2 drops into the lower gap).
    void resortColumnCard(int column);
    // Closes the gap left in a column by a removed card: the cards above drop one slot.
    void dropCardToButtom(int column);
    // Every column's count as its number of filled slots.
    void refreshCardInfo();

private:
    class Sorter;

    void packColumn(int column);
    // Empties `slot` and returns its card; the column keeps the gap until it is packed.
    uint8_t takeOut(int slot);

    CardStackInfo m_columns[HAND_COLUMNS];
};
