/*
 * Decomposes a hand by brute force. The card total gives the number of weaves and whether an eye
 * is needed; nextChoice then steps through the sets of candidate positions, and tryChoice tests
 * each against the counts. The best-item function picks from the resulting list, while the walk
 * size is calculated without walking.
 */
#include "tests/rules/reference/ExhaustiveAnalyser.h"

#include <cstring>

#include "rules/CandidateWeaves.h"
#include "rules/HuXi.h"

namespace reference {
namespace {

// Takes the chosen weaves card by card; on success fills the item.
bool tryChoice(const uint8_t counts[CARD_INDEX_COUNT], const rules::CandidateWeaves& candidates, const size_t* choice,
               size_t weaveCount, bool needEye, tagAnalyseItem& item)
{
    uint8_t work[CARD_INDEX_COUNT];
    std::memcpy(work, counts, CARD_INDEX_COUNT);
    for (size_t w = 0; w < weaveCount; ++w) {
        const tagWeaveItem& weave = candidates.weaveAt(choice[w]);
        for (size_t c = 0; c < weave.cardCount; ++c) {
            uint8_t& count = work[cardToIndex(weave.cardList[c])];
            // Candidates are chosen independently, so two of them may claim the same copy of a
            // card; such a choice fails here.
            if (count == 0) return false;
            --count;
        }
    }
    uint8_t eye = 0;
    if (needEye) {
        size_t i = 0;
        while (i < CARD_INDEX_COUNT && work[i] != 2) ++i;
        if (i == CARD_INDEX_COUNT) return false;
        eye = indexToCard(static_cast<uint8_t>(i));
    }
    // The item is written only after all checks have passed.
    item = tagAnalyseItem{};
    item.eyeCard = eye;
    item.weaveCount = static_cast<uint8_t>(weaveCount);
    for (size_t w = 0; w < weaveCount; ++w) {
        item.weaves[w] = candidates.weaveAt(choice[w]);
        item.huXiCount = static_cast<uint8_t>(item.huXiCount + rules::weaveHuXi(item.weaves[w]));
    }
    return true;
}

// Raises the last position that can still rise and lines the later ones up behind it.
bool nextChoice(size_t* choice, size_t chosen, size_t candidateCount)
{
    // Position i can rise to candidateCount - chosen + i, which leaves room for those behind it.
    // With 2 chosen of 4, {0, 3} has its last position at the limit, so the first rises and gives
    // {1, 2}; {2, 3} ends the walk.
    size_t i = chosen;
    while (i-- > 0) {
        if (choice[i] < candidateCount - chosen + i) {
            ++choice[i];
            for (size_t j = i + 1; j < chosen; ++j) choice[j] = choice[j - 1] + 1;
            return true;
        }
    }
    return false;
}

}  // namespace

bool analyseCardExhaustive(const uint8_t counts[CARD_INDEX_COUNT], std::vector<tagAnalyseItem>& items)
{
    const size_t total = rules::countCards(counts);
    // An empty hand succeeds without adding an item.
    if (total == 0) return true;
    if (total % 3 == 1 || total > MAX_ANALYSE_CARDS) return false;
    const size_t weaveCount = total / 3;
    const bool needEye = total % 3 == 2;
    if (weaveCount == 0) {
        for (uint8_t i = 0; i < CARD_INDEX_COUNT; ++i) {
            if (counts[i] == 2) {
                tagAnalyseItem item{};
                item.eyeCard = indexToCard(i);
                items.push_back(item);
                return true;
            }
        }
        return false;
    }
    const rules::CandidateWeaves candidates(counts);
    // This also keeps the subtraction in nextChoice from wrapping below zero.
    if (candidates.positionCount() < weaveCount) return false;
    size_t choice[MAX_WEAVES];
    for (size_t i = 0; i < weaveCount; ++i) choice[i] = i;
    bool found = false;
    do {
        tagAnalyseItem item;
        if (tryChoice(counts, candidates, choice, weaveCount, needEye, item)) {
            items.push_back(item);
            found = true;
        }
    } while (nextChoice(choice, weaveCount, candidates.positionCount()));
    return found;
}

bool bestDecompositionExhaustive(const uint8_t counts[CARD_INDEX_COUNT], tagAnalyseItem& best)
{
    // An empty hand returns true with this blank record.
    best = tagAnalyseItem{};
    std::vector<tagAnalyseItem> items;
    if (!analyseCardExhaustive(counts, items)) return false;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i == 0 || items[i].huXiCount >= best.huXiCount) best = items[i];
    }
    return true;
}

WalkSize exhaustiveWalkSize(const uint8_t counts[CARD_INDEX_COUNT])
{
    const size_t total = rules::countCards(counts);
    const rules::CandidateWeaves candidates(counts);
    const size_t m = candidates.positionCount();
    const size_t n = total / 3;
    unsigned long long choices = 1;
    // Builds the binomial step by step, each division being exact: for m = 5 and n = 2 it goes 5 /
    // 1 = 5, then 5 * 4 / 2 = 10.
    for (size_t i = 0; i < n && i < m; ++i) choices = choices * (m - i) / (i + 1);
    return WalkSize{m, n <= m ? choices : 0};
}

}  // namespace reference
