/*
 * Finds the cards that win for the local player and how many of each he has not yet seen. Both
 * questions work on arrays of counts by card index: the hand alone goes to the search for wins,
 * while the hand with all open cards goes to the count of unseen ones.
 */
#include "tov/TableHint.h"

#include <algorithm>

namespace {

// Bytes without a valid index are skipped, and a count stays at 255 instead of wrapping to 0.
void see(uint8_t card, uint8_t visible[CARD_INDEX_COUNT])
{
    const uint8_t index = cardToIndex(card);
    if (index < CARD_INDEX_COUNT && visible[index] < 0xFF) ++visible[index];
}

bool shownFaceUp(uint16_t seat, const tagWeaveItem& weave)
{
    return seat == VIEW_SEAT_ME || weave.weaveKind != WEAVE_WEI;
}

void handCounts(const SceneData& data, uint8_t counts[CARD_INDEX_COUNT])
{
    // Clears the array first, so callers may pass it uninitialised; countVisibleCards relies on
    // this and adds to the result.
    std::fill(counts, counts + CARD_INDEX_COUNT, 0);
    for (uint8_t i = 0; i < data.localHandLength(); ++i) see(data.cbHandCardData[i], counts);
}

}  // namespace

// The result points into this hint and lives no longer than it. When no card must be played,
// `card` is ignored.
const rules::WaitingCards* TableHint::waitsAfter(uint8_t card) const
{
    if (!mustPlay) return waits.count ? &waits : nullptr;
    for (uint8_t i = 0; i < discards.count; ++i)
        if (discards.discards[i].card == card) return &discards.discards[i].waits;
    return nullptr;
}

void countVisibleCards(const SceneData& data, bool currentCardShown, uint8_t visible[CARD_INDEX_COUNT])
{
    handCounts(data, visible);
    for (uint16_t seat = 0; seat < VIEW_SEATS; ++seat) {
        // The counts are clamped to the array sizes, so a negative or too large one cannot lead
        // the loop outside the rows.
        const int weaves = std::clamp(data.nWeaveCount[seat], 0, static_cast<int>(TABLE_WEAVES));
        for (int w = 0; w < weaves; ++w) {
            const tagWeaveItem& weave = data.WeaveItemArray[seat][w];
            if (!shownFaceUp(seat, weave)) continue;
            const int cards = std::min<int>(weave.cardCount, 4);
            for (int c = 0; c < cards; ++c) see(weave.cardList[c], visible);
        }
        const int discards = std::clamp(data.nDiscardCount[seat], 0, static_cast<int>(DISCARD_ROW_CARDS));
        for (int c = 0; c < discards; ++c) see(data.cbDiscardCard[seat][c], visible);
    }
    if (currentCardShown) see(data.cbCurrentCard, visible);
}

TableHint computeTableHint(const SceneData& data, bool mustPlay, bool currentCardShown)
{
    TableHint hint;
    hint.mustPlay = mustPlay;
    uint8_t hand[CARD_INDEX_COUNT];
    handCounts(data, hand);
    // A negative hu xi becomes 0 before the cast, which would otherwise make it a huge unsigned
    // number.
    const unsigned tableHuXi = static_cast<unsigned>(std::max(data.nHuXi[VIEW_SEAT_ME], 0));
    if (mustPlay)
        hint.discards = rules::findWinningDiscards(hand, tableHuXi);
    else
        hint.waits = rules::findWinningCards(hand, tableHuXi);
    uint8_t visible[CARD_INDEX_COUNT];
    countVisibleCards(data, currentCardShown, visible);
    rules::countUnseen(visible, hint.unseen);
    return hint;
}
