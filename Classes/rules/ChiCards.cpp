/*
 * Builds chi groups on count arrays. listChiOptions tries each way the offered card can complete a
 * first group, working on a scratch copy of the hand. completeOption then calls takeOutChiGroup
 * repeatedly until no copy of that card remains in the hand, and drops the option if one is left
 * over. takeOutChiGroup takes the first group that fits in a fixed order, so follow-up groups are
 * chosen greedily, while first groups are all tried.
 */
#include "rules/ChiCards.h"

#include <cstring>

namespace rules {
namespace {

// A kind can join a chi when some copy is held and it is not a kan.
bool canJoinChi(uint8_t count) { return count != 0 && count != 3; }

// The kind follows the colour of the pair, not of the offered card: a small card joining two big
// ones gives CHI_TWO_BIG.
uint8_t twoAlikeKind(uint8_t doubledCard) { return isBigCard(doubledCard) ? CHI_TWO_BIG : CHI_TWO_SMALL; }

bool isTwoSevenTen(uint8_t card)
{
    const uint8_t value = cardValue(card);
    return value == 2 || value == 7 || value == 10;
}

// Index of the 2, 7 or 10 of the colour of `card` (position 0, 1 or 2).
uint8_t twoSevenTenIndex(uint8_t card, size_t position)
{
    // For a big card, position 1 gives 7 - 1 + 10 = 16, the index of the big seven.
    static constexpr uint8_t kValues[3] = {2, 7, 10};
    return static_cast<uint8_t>(kValues[position] - 1 + (isBigCard(card) ? 10 : 0));
}

struct RunPosition {
    uint8_t chiKind;
    uint8_t shift;  // how far the run starts below the card
};
// The order matters: takeOutChiGroup takes the first run that fits, and listChiOptions lists runs
// in this order.
constexpr RunPosition kRunPositions[3] = {{CHI_LEFT, 0}, {CHI_CENTRE, 1}, {CHI_RIGHT, 2}};

// The run must stay inside the card's colour.
bool runFits(uint8_t card, uint8_t shift)
{
    const uint8_t value = cardValue(card);
    // The start value must lie in 1..8. A nine fails with shift 0 but passes with shift 1, as
    // 8-9-10.
    return value - 1 >= shift && value - shift - 1 <= 7;
}

void setGroup(uint8_t group[3], uint8_t first, uint8_t second, uint8_t third)
{
    group[0] = first;
    group[1] = second;
    group[2] = third;
}

// Callers check runFits first; otherwise a start at index 9 would continue into the big cards at
// 10 and 11.
void setIndexGroup(uint8_t group[3], uint8_t first)
{
    setGroup(group, indexToCard(first), indexToCard(static_cast<uint8_t>(first + 1)),
             indexToCard(static_cast<uint8_t>(first + 2)));
}

void setTwoSevenTenGroup(uint8_t group[3], uint8_t card)
{
    setGroup(group, indexToCard(twoSevenTenIndex(card, 0)), indexToCard(twoSevenTenIndex(card, 1)),
             indexToCard(twoSevenTenIndex(card, 2)));
}

// Adds the follow-up groups to an option whose first group is already out of `counts`, and
// writes it when every copy of the offered card could be put down.
bool completeOption(uint8_t counts[CARD_INDEX_COUNT], uint8_t card, uint8_t chiKind, const uint8_t firstGroup[3],
                    tagChiCardInfo& out)
{
    tagChiCardInfo option{};
    option.chiKind = chiKind;
    option.centerCard = card;
    option.resultCount = 1;
    std::memcpy(option.cardData[0], firstGroup, 3);
    const uint8_t index = cardToIndex(card);
    // Each successful call removes at least one copy of the card, so the loop ends. `counts` is
    // used up even on failure, which is why callers pass a scratch array.
    while (counts[index] > 0 && option.resultCount < MAX_CHI_GROUPS) {
        if (takeOutChiGroup(counts, card, option.cardData[option.resultCount]) == 0) break;
        ++option.resultCount;
    }
    // `out` is written only after this check, so a rejected option leaves the caller's slot
    // untouched.
    if (counts[index] > 0) return false;
    out = option;
    return true;
}

// The offered card completes the group, so only the other members come from the hand.
bool takeOtherMembers(const uint8_t counts[CARD_INDEX_COUNT], const uint8_t members[3], uint8_t offeredIndex,
                      uint8_t work[CARD_INDEX_COUNT])
{
    // Copies of the offered card already in the hand stay in `work`, because completeOption must
    // still place them. Decrementing here would also wrap a zero count to 255.
    for (size_t i = 0; i < 3; ++i) {
        if (members[i] != offeredIndex && !canJoinChi(counts[members[i]])) return false;
    }
    std::memcpy(work, counts, CARD_INDEX_COUNT);
    for (size_t i = 0; i < 3; ++i) {
        if (members[i] != offeredIndex) --work[members[i]];
    }
    return true;
}

}  // namespace

uint8_t takeOutChiGroup(uint8_t counts[CARD_INDEX_COUNT], uint8_t card, uint8_t groupCards[3])
{
    if (!isValidCard(card)) return 0;
    const uint8_t index = cardToIndex(card);
    if (!canJoinChi(counts[index])) return 0;
    const uint8_t opposite = oppositeIndex(index);
    const uint8_t oppositeCardByte = indexToCard(opposite);

    if (counts[index] >= 2 && canJoinChi(counts[opposite])) {
        counts[index] -= 2;
        counts[opposite] -= 1;
        setGroup(groupCards, card, card, oppositeCardByte);
        return twoAlikeKind(card);
    }
    // Only a single copy of the card gets this far with an opposite pair, since two or more would
    // have matched the branch above.
    if (counts[opposite] == 2) {
        counts[index] -= 1;
        counts[opposite] -= 2;
        setGroup(groupCards, card, oppositeCardByte, oppositeCardByte);
        return twoAlikeKind(oppositeCardByte);
    }
    if (isTwoSevenTen(card)) {
        const uint8_t members[3] = {twoSevenTenIndex(card, 0), twoSevenTenIndex(card, 1), twoSevenTenIndex(card, 2)};
        // All three members are checked before any is decremented, so a failed attempt leaves
        // `counts` intact for the runs below.
        if (canJoinChi(counts[members[0]]) && canJoinChi(counts[members[1]]) && canJoinChi(counts[members[2]])) {
            for (uint8_t member : members) --counts[member];
            setTwoSevenTenGroup(groupCards, card);
            return CHI_2_7_10;
        }
    }
    // A small five tries 5-6-7, then 4-5-6, then 3-4-5.
    for (const RunPosition& run : kRunPositions) {
        if (!runFits(card, run.shift)) continue;
        const uint8_t start = static_cast<uint8_t>(index - run.shift);
        if (canJoinChi(counts[start]) && canJoinChi(counts[start + 1]) && canJoinChi(counts[start + 2])) {
            for (uint8_t member = start; member < start + 3; ++member) --counts[member];
            setIndexGroup(groupCards, start);
            return run.chiKind;
        }
    }
    return 0;
}

uint8_t listChiOptions(const uint8_t counts[CARD_INDEX_COUNT], uint8_t card, tagChiCardInfo options[MAX_CHI_OPTIONS])
{
    if (!isValidCard(card)) return 0;
    const uint8_t index = cardToIndex(card);
    if (counts[index] >= 3) return 0;
    const uint8_t opposite = oppositeIndex(index);
    const uint8_t oppositeCardByte = indexToCard(opposite);
    uint8_t written = 0;
    uint8_t work[CARD_INDEX_COUNT];
    uint8_t group[3];
    // `written` advances only on success, so a rejected attempt's slot is reused. One two-and-one,
    // one one-and-two, one 2-7-10 and three runs make at most six options, matching
    // MAX_CHI_OPTIONS.
    auto tryOption = [&](uint8_t chiKind) {
        if (completeOption(work, card, chiKind, group, options[written])) ++written;
    };

    // The offered card supplies one of the pair, so one held copy is enough here, where
    // takeOutChiGroup needs two.
    if (counts[index] >= 1 && canJoinChi(counts[opposite])) {
        std::memcpy(work, counts, CARD_INDEX_COUNT);
        --work[index];
        --work[opposite];
        setGroup(group, card, card, oppositeCardByte);
        tryOption(twoAlikeKind(card));
    }
    // With one copy held and two opposites, the option above finishes in one group, but this one
    // leaves the held copy, which then needs a 2-7-10 or a run.
    if (counts[opposite] == 2) {
        std::memcpy(work, counts, CARD_INDEX_COUNT);
        work[opposite] -= 2;
        setGroup(group, card, oppositeCardByte, oppositeCardByte);
        tryOption(twoAlikeKind(oppositeCardByte));
    }
    if (isTwoSevenTen(card)) {
        const uint8_t members[3] = {twoSevenTenIndex(card, 0), twoSevenTenIndex(card, 1), twoSevenTenIndex(card, 2)};
        if (takeOtherMembers(counts, members, index, work)) {
            setTwoSevenTenGroup(group, card);
            tryOption(CHI_2_7_10);
        }
    }
    for (const RunPosition& run : kRunPositions) {
        if (!runFits(card, run.shift)) continue;
        const uint8_t start = static_cast<uint8_t>(index - run.shift);
        const uint8_t members[3] = {start, static_cast<uint8_t>(start + 1), static_cast<uint8_t>(start + 2)};
        if (takeOtherMembers(counts, members, index, work)) {
            setIndexGroup(group, start);
            tryOption(run.chiKind);
        }
    }
    return written;
}

}  // namespace rules
