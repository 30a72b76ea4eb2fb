#pragma once
// The decomposition walk in its plain form: every choice of n candidate weaves out of all
// candidates, in lexicographic order of their positions, each tried on a fresh copy of the
// counts. Far too slow for the game, kept as the reference that the fast search must match
// exactly (tests) and as the baseline it is measured against (benchmarks).

#include <cstdint>
#include <vector>

#include "rules/HandRecords.h"

namespace reference {

bool analyseCardExhaustive(const uint8_t counts[CARD_INDEX_COUNT], std::vector<tagAnalyseItem>& items);

// Highest hu xi among the walk's items, the later item winning ties.
bool bestDecompositionExhaustive(const uint8_t counts[CARD_INDEX_COUNT], tagAnalyseItem& best);

// The number of candidate weaves and of choices the walk tries for these counts.
struct WalkSize {
    size_t candidates;
    unsigned long long choices;
};
WalkSize exhaustiveWalkSize(const uint8_t counts[CARD_INDEX_COUNT]);

}  // namespace reference
