/*
 * Finds the cards that would win by trying each one through judgeHuCard. The discard search takes
 * one card out of a working copy, runs the same trial on what is left, and puts the card back
 * before the next.
 */
#include "rules/WinHint.h"

#include <cstring>

#include "rules/HuCardJudge.h"

namespace rules {
namespace {

bool isHand(const uint8_t counts[CARD_INDEX_COUNT])
{
    size_t total = 0;
    for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) {
        if (counts[index] > MAX_CARD_COPIES) return false;
        total += counts[index];
    }
    // One more card must still fit a decomposition.
    return total < MAX_ANALYSE_CARDS;
}

void collectWinningCards(const uint8_t counts[CARD_INDEX_COUNT], unsigned tableHuXi, WaitingCards& waits)
{
    waits = WaitingCards{};
    for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) {
        // With all copies already in the hand, no further one can arrive.
        if (counts[index] >= MAX_CARD_COPIES) continue;
        const uint8_t card = indexToCard(index);
        tagHuCardInfo info;
        if (!judgeHuCard(counts, card, tableHuXi, info, &findBestDecomposition)) continue;
        // Capped at 255 because the cast alone would wrap: 10 in the hand and 250 on the table
        // would become 4.
        const unsigned total = info.huXiCount + tableHuXi;
        waits.cards[waits.count++] = WinningCard{card, static_cast<uint8_t>(total > 0xFF ? 0xFF : total)};
    }
}

}  // namespace

WaitingCards findWinningCards(const uint8_t handCounts[CARD_INDEX_COUNT], unsigned tableHuXi)
{
    WaitingCards waits;
    if (isHand(handCounts)) collectWinningCards(handCounts, tableHuXi, waits);
    return waits;
}

DiscardHints findWinningDiscards(const uint8_t handCounts[CARD_INDEX_COUNT], unsigned tableHuXi)
{
    DiscardHints hints;
    if (!isHand(handCounts)) return hints;
    uint8_t counts[CARD_INDEX_COUNT];
    std::memcpy(counts, handCounts, CARD_INDEX_COUNT);
    for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) {
        if (counts[index] == 0 || counts[index] >= 3) continue;
        --counts[index];
        // The hint is built in the next free slot, and the count moves on only if some card wins.
        // Otherwise the next discard reuses the slot, whose waits are reset at the start of each
        // trial.
        WinningDiscard& hint = hints.discards[hints.count];
        collectWinningCards(counts, tableHuXi, hint.waits);
        ++counts[index];
        if (hint.waits.count == 0) continue;
        hint.card = indexToCard(index);
        ++hints.count;
    }
    return hints;
}

void countUnseen(const uint8_t visibleCounts[CARD_INDEX_COUNT], uint8_t unseen[CARD_INDEX_COUNT])
{
    for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) {
        // Without the cap, a visible count above the maximum would wrap to a large number.
        unseen[index] = visibleCounts[index] >= MAX_CARD_COPIES ? 0 : MAX_CARD_COPIES - visibleCounts[index];
    }
}

}  // namespace rules
