/*
 * Resets the hand record by assigning a fresh one, so no field needs listing, and bounds the local
 * hand length.
 */
#include "tov/SceneData.h"

#include <algorithm>

void SceneData::clearForNewTable()
{
    const int prefetchDelay = nPrefetchDelay;
    const int cellScore = nCellScore;
    *this = SceneData{};
    nPrefetchDelay = prefetchDelay;
    nCellScore = cellScore;
}

uint8_t SceneData::localHandLength() const
{
    return static_cast<uint8_t>(std::clamp(nCardCount[VIEW_SEAT_ME], 0, static_cast<int>(MAX_HAND_CARDS)));
}
