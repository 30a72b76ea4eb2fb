#pragma once
// The win test: takes fours and kans out of the hand, weighs the two readings of a current
// card that completes a held pair, and scores the best decomposition of the rest.

#include <cstdint>

#include "rules/HandRecords.h"

namespace rules {

// Fills `best` with the decomposition a won hand is scored with: the highest hu xi, ties
// going to the one that ranks last. An empty array succeeds with an empty item.
using BestDecompositionFinder = bool (*)(const uint8_t counts[CARD_INDEX_COUNT], tagAnalyseItem& best);

bool findBestDecomposition(const uint8_t counts[CARD_INDEX_COUNT], tagAnalyseItem& best);

// False for a hand that does not win, and for input that is no hand: a count above 4, a
// current card byte that is not a card, or more cards than one decomposition can hold.
bool judgeHuCard(const uint8_t handCounts[CARD_INDEX_COUNT], uint8_t currentCard, unsigned tableHuXi,
                 tagHuCardInfo& info, BestDecompositionFinder findBest);

}  // namespace rules
