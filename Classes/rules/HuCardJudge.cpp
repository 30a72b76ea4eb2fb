#include "rules/HuCardJudge.h"

#include <algorithm>
#include <cstring>

#include "rules/CandidateWeaves.h"
#include "rules/DecompositionSearch.h"
#include "rules/HuXi.h"

namespace rules {
namespace {

// Where the hand holds four and three alike, read in one pass with the checks that make the
// array a hand: no count above 4, and no more cards than one decomposition can hold.
struct HandScan {
    bool isHand;
    uint32_t fours;
    uint32_t kans;
};

HandScan scanHand(const uint8_t counts[CARD_INDEX_COUNT], uint8_t currentCard)
{
    HandScan scan{false, 0, 0};
    size_t total = currentCard != 0 ? 1 : 0;
    uint8_t most = 0;
    for (uint8_t i = 0; i < CARD_INDEX_COUNT; ++i) {
        total += counts[i];
        most = std::max(most, counts[i]);
        scan.fours |= uint32_t{counts[i] == 4} << i;
        scan.kans |= uint32_t{counts[i] == 3} << i;
    }
    scan.isHand =
        most <= MAX_CARD_COPIES && total <= MAX_ANALYSE_CARDS && (currentCard == 0 || isValidCard(currentCard));
    return scan;
}

void appendWeave(tagHuCardInfo& info, const tagWeaveItem& weave)
{
    info.weaves[info.weaveCount++] = weave;
    info.huXiCount = static_cast<uint8_t>(info.huXiCount + weaveHuXi(weave));
}

// Alike groups still in the hand score as ti (four) and wei (three), fours first, each by
// index; they never join a chi.
void takeOutAlikeGroups(uint8_t counts[CARD_INDEX_COUNT], const HandScan& scan, tagHuCardInfo& info)
{
    for (uint32_t fours = scan.fours; fours != 0; fours &= fours - 1) {
        const uint8_t index = static_cast<uint8_t>(__builtin_ctz(fours));
        counts[index] = 0;
        appendWeave(info, makeAlikeWeave(WEAVE_TI, indexToCard(index), 4));
    }
    for (uint32_t kans = scan.kans; kans != 0; kans &= kans - 1) {
        const uint8_t index = static_cast<uint8_t>(__builtin_ctz(kans));
        counts[index] = 0;
        appendWeave(info, makeAlikeWeave(WEAVE_WEI, indexToCard(index), 3));
    }
}

bool reachesMinimum(unsigned handHuXi, unsigned tableHuXi)
{
    return static_cast<unsigned long long>(handHuXi) + tableHuXi >= MIN_HU_XI;
}

struct Reading {
    bool found = false;
    unsigned huXi = 0;
    tagWeaveItem leadWeave{};
    bool hasLeadWeave = false;
    tagAnalyseItem rest{};
};

void completeWith(tagHuCardInfo& info, const Reading& reading)
{
    info.huXiCount = static_cast<uint8_t>(info.huXiCount + reading.huXi);
    info.eyeCard = reading.rest.eyeCard;
    if (reading.hasLeadWeave) info.weaves[info.weaveCount++] = reading.leadWeave;
    for (size_t i = 0; i < reading.rest.weaveCount; ++i) info.weaves[info.weaveCount++] = reading.rest.weaves[i];
}

// The current card completes a held pair: either all three join the decomposition, or they
// are declared as a peng in front of it; the peng is taken only when it scores strictly more.
bool judgeHeldPair(const uint8_t counts[CARD_INDEX_COUNT], uint8_t currentCard, unsigned tableHuXi, tagHuCardInfo& info,
                   BestDecompositionFinder findBest)
{
    const uint8_t index = cardToIndex(currentCard);
    uint8_t withCard[CARD_INDEX_COUNT];
    std::memcpy(withCard, counts, CARD_INDEX_COUNT);
    withCard[index] = 3;
    Reading together;
    together.found = findBest(withCard, together.rest);
    together.huXi = together.rest.huXiCount;

    uint8_t withoutCard[CARD_INDEX_COUNT];
    std::memcpy(withoutCard, counts, CARD_INDEX_COUNT);
    withoutCard[index] = 0;
    Reading peng;
    peng.found = findBest(withoutCard, peng.rest);
    peng.leadWeave = makeAlikeWeave(WEAVE_PENG, currentCard, 3);
    peng.hasLeadWeave = true;
    peng.huXi = weaveHuXi(peng.leadWeave) + peng.rest.huXiCount;

    const Reading* chosen = nullptr;
    if (together.found && peng.found) {
        chosen = peng.huXi > together.huXi ? &peng : &together;
    } else if (together.found) {
        chosen = &together;
    } else if (peng.found) {
        chosen = &peng;
    } else {
        return false;
    }
    if (reachesMinimum(info.huXiCount + chosen->huXi, tableHuXi)) {
        completeWith(info, *chosen);
        return true;
    }
    return false;
}

}  // namespace

bool findBestDecomposition(const uint8_t counts[CARD_INDEX_COUNT], tagAnalyseItem& best)
{
    best = tagAnalyseItem{};
    return DecompositionSearch(counts).findBest(best);
}

bool judgeHuCard(const uint8_t handCounts[CARD_INDEX_COUNT], uint8_t currentCard, unsigned tableHuXi,
                 tagHuCardInfo& info, BestDecompositionFinder findBest)
{
    info = tagHuCardInfo{};
    const HandScan scan = scanHand(handCounts, currentCard);
    if (!scan.isHand) return false;
    uint8_t counts[CARD_INDEX_COUNT];
    std::memcpy(counts, handCounts, CARD_INDEX_COUNT);
    takeOutAlikeGroups(counts, scan, info);

    const uint8_t currentIndex = cardToIndex(currentCard);
    const bool hasCurrent = currentIndex < CARD_INDEX_COUNT;
    if (hasCurrent && counts[currentIndex] == 2) {
        return judgeHeldPair(counts, currentCard, tableHuXi, info, findBest);
    }
    if (hasCurrent) ++counts[currentIndex];
    Reading reading;
    if (!findBest(counts, reading.rest)) return false;
    reading.huXi = reading.rest.huXiCount;
    completeWith(info, reading);
    return reachesMinimum(info.huXiCount, tableHuXi);
}

}  // namespace rules
