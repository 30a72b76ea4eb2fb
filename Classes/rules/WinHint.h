#pragma once
// The win hint: which cards would complete a hand waiting for one card, which discards leave
// a hand waiting, and how many copies of a card the player has not seen yet. Pure functions
// of count arrays, like the rest of the rules; the table decides what the player can see.

#include <cstdint>

#include "rules/Card.h"

namespace rules {

// A card that would win, and the hu xi the won hand then holds, the weaves already on the
// table included.
struct WinningCard {
    uint8_t card;
    uint8_t huXi;
};

constexpr bool operator==(const WinningCard& a, const WinningCard& b) { return a.card == b.card && a.huXi == b.huXi; }

// The cards a hand waits on, in index order (small one .. big ten).
struct WaitingCards {
    uint8_t count = 0;
    WinningCard cards[CARD_INDEX_COUNT] = {};
};

// One card the hand may play that leaves it waiting, with what it then waits on.
struct WinningDiscard {
    uint8_t card;
    WaitingCards waits;
};

// Every such discard, in index order.
struct DiscardHints {
    uint8_t count = 0;
    WinningDiscard discards[CARD_INDEX_COUNT] = {};
};

// The cards that, taken as the current card, win for `handCounts` with `tableHuXi` already
// on the table (the same test as CGameLogic::GetHuCardInfo). A card the hand holds four
// times cannot come and is not listed; input that is no hand waits on nothing.
WaitingCards findWinningCards(const uint8_t handCounts[CARD_INDEX_COUNT], unsigned tableHuXi);

// For each card the hand may play (one it holds once or twice: three alike stay together),
// the cards the hand would then wait on; discards that leave it waiting on nothing are left
// out.
DiscardHints findWinningDiscards(const uint8_t handCounts[CARD_INDEX_COUNT], unsigned tableHuXi);

// Copies of each card not yet seen: four of each, less the visible ones (never below 0).
void countUnseen(const uint8_t visibleCounts[CARD_INDEX_COUNT], uint8_t unseen[CARD_INDEX_COUNT]);

}  // namespace rules
