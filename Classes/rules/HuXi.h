#pragma once
// Hu xi of a single weave. Kept inline and constexpr so that the candidate tables can be
// built at compile time.

#include <cstdint>

#include "rules/WeaveItem.h"

namespace rules {

constexpr bool hasValues(const tagWeaveItem& weave, uint8_t first, uint8_t second, uint8_t third)
{
    return cardValue(weave.cardList[0]) == first && cardValue(weave.cardList[1]) == second &&
        cardValue(weave.cardList[2]) == third;
}

// Only 1-2-3 and 2-7-10 score as chi, and only when stored in ascending order.
constexpr bool isScoringChi(const tagWeaveItem& weave)
{
    return hasValues(weave, 1, 2, 3) || hasValues(weave, 2, 7, 10);
}

constexpr uint8_t weaveHuXi(const tagWeaveItem& weave)
{
    const bool big = isBigCard(weave.cardList[0]);
    switch (weave.weaveKind) {
        case WEAVE_TI: return big ? 12 : 9;
        case WEAVE_PAO: return big ? 9 : 6;
        case WEAVE_WEI:
        case WEAVE_CHOUWEI: return big ? 6 : 3;
        case WEAVE_PENG: return big ? 3 : 1;
        case WEAVE_CHI: return isScoringChi(weave) ? (big ? 6 : 3) : 0;
        default: return 0;
    }
}

}  // namespace rules
