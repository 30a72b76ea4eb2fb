#include "rules/DecompositionSearch.h"

#include <algorithm>
#include <cstring>

namespace rules {
namespace {

constexpr uint8_t kNoIndex = 0xFF;
constexpr size_t kMaxKeysPerLowestCard = 6;

// The candidate keys whose lowest card is a given index, ascending, with how many copies of
// that card each one holds.
struct KeysByLowestCard {
    uint8_t keys[CARD_INDEX_COUNT][kMaxKeysPerLowestCard] = {};
    uint8_t lowestCopies[CARD_INDEX_COUNT][kMaxKeysPerLowestCard] = {};
    uint8_t count[CARD_INDEX_COUNT] = {};

    constexpr KeysByLowestCard()
    {
        for (uint8_t key = 0; key < CANDIDATE_KEYS; ++key) {
            const CandidateShape& shape = candidateShape(key);
            if (!shape.exists) continue;
            const uint8_t lowest = shape.lowestIndex;
            uint8_t copies = 0;
            for (uint8_t card : shape.cardIndices) copies = static_cast<uint8_t>(copies + (card == lowest ? 1 : 0));
            keys[lowest][count[lowest]] = key;
            lowestCopies[lowest][count[lowest]] = copies;
            ++count[lowest];
        }
    }
};

constexpr KeysByLowestCard KEYS_BY_LOWEST_CARD{};

// Later in the ranking: larger at the first differing key (the sets have equal sizes).
bool ranksLater(const DecompositionSearch::KeySet& candidate, const DecompositionSearch::KeySet& current)
{
    for (uint8_t i = 0; i < candidate.count; ++i) {
        if (candidate.keys[i] != current.keys[i]) return candidate.keys[i] > current.keys[i];
    }
    return false;
}

bool isBetter(const DecompositionSearch::KeySet& candidate, const DecompositionSearch::KeySet& current)
{
    if (!current.found) return true;
    if (candidate.huXi != current.huXi) return candidate.huXi > current.huXi;
    return ranksLater(candidate, current);
}

// Keys generated at the lowest card's own index precede every key of a finish, which covers
// higher cards only; the two-alike keys of its opposite index can fall among them.
void mergeKeys(const DecompositionSearch::CoverPattern& weaves, const DecompositionSearch::KeySet& rest, uint8_t* out)
{
    std::memcpy(out, weaves.keys, MAX_CARD_COPIES);
    std::memcpy(out + weaves.earlyCount, rest.keys, MAX_WEAVES + 1);
    uint8_t end = static_cast<uint8_t>(weaves.earlyCount + rest.count);
    for (uint8_t late = weaves.earlyCount; late < weaves.count; ++late) {
        const uint8_t key = weaves.keys[late];
        uint8_t position = end++;
        for (; position > weaves.earlyCount && out[position - 1] > key; --position) out[position] = out[position - 1];
        out[position] = key;
    }
}

// Only the 1-2-3 run and the 2-7-10 of a colour score, and each takes one 2 of that colour.
// Checked over every key so that a scoring form added later cannot slip past the ceiling.
constexpr bool onlyOneTwoThreeAndTwoSevenTenScore()
{
    for (uint8_t key = 0; key < CANDIDATE_KEYS; ++key) {
        const CandidateShape& shape = candidateShape(key);
        if (!shape.exists || shape.huXi == 0) continue;
        const uint8_t value = indexValue(shape.lowestIndex);
        const CandidateForm form = candidateForm(key);
        if (!(value == 1 && form == FORM_RUN) && !(value == 2 && form == FORM_TWO_SEVEN_TEN)) return false;
    }
    return true;
}
static_assert(onlyOneTwoThreeAndTwoSevenTenScore(), "the hu xi ceiling assumes the scoring weaves");

// The most hu xi that any split of these cards could score: per colour, no more scoring
// weaves than there are 2s, nor than 1-3 pairs plus 7-10 pairs. Lets the search skip a cover
// whose finish cannot reach the best found, without ever skipping one that could tie it.
uint8_t huXiCeiling(PackedCounts left)
{
    uint8_t ceiling = 0;
    for (uint8_t colour : {uint8_t{0}, uint8_t{10}}) {
        auto held = [&](uint8_t value) { return packedCount(left, static_cast<uint8_t>(colour + value - 1)); };
        const uint8_t twos = held(2);
        if (twos == 0) continue;
        const uint8_t scoring =
            std::min<uint8_t>(twos, static_cast<uint8_t>(std::min(held(1), held(3)) + std::min(held(7), held(10))));
        const uint8_t each =
            std::max(candidateShape(candidateKey(colour, FORM_RUN)).huXi,
                     candidateShape(candidateKey(static_cast<uint8_t>(colour + 1), FORM_TWO_SEVEN_TEN)).huXi);
        ceiling = static_cast<uint8_t>(ceiling + scoring * each);
    }
    return ceiling;
}

// Remembered best finishes, per thread, told apart from older searches by a generation.
struct MemoEntry {
    PackedCounts left;
    uint32_t generation;
    bool eyeTaken;
    DecompositionSearch::KeySet best;
};
constexpr size_t kMemoSlots = 256;  // indexed by the top 8 bits of a hash
thread_local MemoEntry t_memo[kMemoSlots];
thread_local uint32_t t_memoGeneration = 0;

uint32_t nextMemoGeneration()
{
    if (++t_memoGeneration == 0) {
        for (MemoEntry& entry : t_memo) entry.generation = 0;
        t_memoGeneration = 1;
    }
    return t_memoGeneration;
}

size_t memoSlot(PackedCounts left, bool eyeTaken)
{
    const uint64_t mixed = left * 2 + (eyeTaken ? 1 : 0);
    return static_cast<size_t>((mixed * 0xBF58476D1CE4E5B9ull) >> 56);
}

// The ways to cover u copies of a lowest card with weaves whose lowest card it is, for every
// index and u = 0..4. A candidate the cards allow is one the candidate list has, as many times
// as the cards allow, except the two-alike forms, which are single candidates.
struct CoverPatterns {
    static constexpr size_t kMaxPatterns = 36;
    DecompositionSearch::CoverPattern patterns[CARD_INDEX_COUNT][MAX_CARD_COPIES + 1][kMaxPatterns];
    uint8_t count[CARD_INDEX_COUNT][MAX_CARD_COPIES + 1] = {};

    constexpr CoverPatterns() : patterns{}
    {
        for (uint8_t lowest = 0; lowest < CARD_INDEX_COUNT; ++lowest) {
            DecompositionSearch::CoverPattern pattern{};
            collect(lowest, 0, 0, pattern);
            for (uint8_t covered = 0; covered <= MAX_CARD_COPIES; ++covered) {
                sortByHuXi(patterns[lowest][covered], count[lowest][covered]);
            }
        }
    }

    // Highest hu xi first, so that the best finish is found early and bounds out the rest. The
    // order of covers does not change the result: every cover that could tie is still compared.
    static constexpr void sortByHuXi(DecompositionSearch::CoverPattern* list, uint8_t size)
    {
        for (uint8_t i = 1; i < size; ++i) {
            const DecompositionSearch::CoverPattern moving = list[i];
            uint8_t position = i;
            for (; position > 0 && list[position - 1].huXi < moving.huXi; --position)
                list[position] = list[position - 1];
            list[position] = moving;
        }
    }

    constexpr void collect(uint8_t lowest, uint8_t slot, uint8_t covered, DecompositionSearch::CoverPattern& pattern)
    {
        if (slot >= KEYS_BY_LOWEST_CARD.count[lowest] || slot >= kMaxKeysPerLowestCard) {
            patterns[lowest][covered][count[lowest][covered]++] = pattern;
            return;
        }
        collect(lowest, static_cast<uint8_t>(slot + 1), covered, pattern);
        const uint8_t key = KEYS_BY_LOWEST_CARD.keys[lowest][slot];
        const uint8_t copiesOfLowest = KEYS_BY_LOWEST_CARD.lowestCopies[lowest][slot];
        const CandidateShape& shape = candidateShape(key);
        const uint8_t most = isTwoAlikeForm(candidateForm(key)) ? 1 : MAX_CARD_COPIES;
        const DecompositionSearch::CoverPattern before = pattern;
        for (uint8_t copies = 1; copies <= most && covered + copies * copiesOfLowest <= MAX_CARD_COPIES; ++copies) {
            pattern.cards += shape.cards;
            pattern.huXi = static_cast<uint8_t>(pattern.huXi + shape.huXi);
            pattern.keys[pattern.count++] = key;
            if (key / CANDIDATE_FORMS == lowest) ++pattern.earlyCount;
            collect(lowest, static_cast<uint8_t>(slot + 1), static_cast<uint8_t>(covered + copies * copiesOfLowest),
                    pattern);
        }
        pattern = before;
    }
};

constexpr CoverPatterns COVER_PATTERNS{};

// Whether every card held could join some weave (or be the eye) at all: cards that cannot
// rule most hands out before any search.
bool everyCardCanJoin(uint32_t held, uint32_t pairs, bool needEye)
{
    constexpr uint32_t kAll = (1u << CARD_INDEX_COUNT) - 1;
    constexpr uint32_t kFirstOfColour = 1u << 0 | 1u << 10;
    constexpr uint32_t kLastOfColour = 1u << 9 | 1u << 19;
    // Bit i of each mask: whether card index i - 2, i - 1, i + 1, i + 2 of the same colour is held.
    const uint32_t below1 = (held << 1) & kAll & ~kFirstOfColour;
    const uint32_t below2 = (below1 << 1) & kAll & ~kFirstOfColour;
    const uint32_t above1 = (held >> 1) & ~kLastOfColour;
    const uint32_t above2 = (above1 >> 1) & ~kLastOfColour;
    const uint32_t inRun = (below2 & below1) | (below1 & above1) | (above1 & above2);
    const uint32_t opposite = ((held >> 10) | (held << 10)) & kAll;
    const uint32_t oppositePairs = ((pairs >> 10) | (pairs << 10)) & kAll;
    const uint32_t inTwoAlike = opposite & (pairs | oppositePairs);
    uint32_t inTwoSevenTen = 0;
    for (uint8_t colour : {0, 10}) {
        const uint32_t two = held >> (colour + 1) & 1;
        const uint32_t seven = held >> (colour + 6) & 1;
        const uint32_t ten = held >> (colour + 9) & 1;
        inTwoSevenTen |= (seven & ten) << (colour + 1) | (two & ten) << (colour + 6) | (two & seven) << (colour + 9);
    }
    const uint32_t canJoin = inRun | inTwoAlike | inTwoSevenTen | (needEye ? pairs : 0);
    return (held & ~canJoin) == 0;
}

}  // namespace

DecompositionSearch::DecompositionSearch(const uint8_t counts[CARD_INDEX_COUNT])
{
    size_t total = 0;
    uint8_t most = 0;
    uint32_t held = 0;
    uint32_t pairs = 0;
    for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) {
        total += counts[index];
        most = std::max(most, counts[index]);
        held |= uint32_t{counts[index] != 0} << index;
        pairs |= uint32_t{counts[index] >= 2} << index;
    }
    m_total = total;
    m_needEye = total % 3 == 2;
    m_admissible = total <= MAX_ANALYSE_CARDS && most <= MAX_CARD_COPIES && total % 3 != 1;
    if (m_admissible) m_cards = packCounts(counts);
    m_hopeless = !everyCardCanJoin(held, pairs, m_needEye);
}

// Every card must end up in a weave or in the eye, so the copies of the lowest card still
// held are covered in one step: by the eye and by weaves whose lowest card it is.
template <class OnCover>
void DecompositionSearch::forEachCover(PackedCounts left, bool eyeAvailable, OnCover& onCover) const
{
    const CoverPatterns& table = COVER_PATTERNS;
    const uint8_t lowest = lowestPackedIndex(left);
    const uint8_t held = packedCount(left, lowest);
    const int passes = eyeAvailable && held >= 2 ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const bool tookEye = pass == 1;
        const PackedCounts base = tookEye ? left - packedOne(lowest) * 2 : left;
        const uint8_t uncovered = static_cast<uint8_t>(tookEye ? held - 2 : held);
        const CoverPattern* patterns = table.patterns[lowest][uncovered];
        const uint8_t patternCount = table.count[lowest][uncovered];
        for (uint8_t i = 0; i < patternCount; ++i) {
            Cover cover{base, tookEye, &patterns[i]};
            if (takePacked(cover.left, patterns[i].cards)) onCover(cover);
        }
    }
}

bool DecompositionSearch::bestFinish(PackedCounts left, bool eyeTaken, KeySet& best)
{
    best.found = false;
    best.huXi = 0;
    best.count = 0;
    best.eyeIndex = kNoIndex;
    if (left == 0) {
        best.found = !m_needEye || eyeTaken;
        return best.found;
    }
    const uint8_t lowest = lowestPackedIndex(left);
    KeySet rest{};
    KeySet candidate{};
    auto consider = [&](const Cover& cover) {
        const CoverPattern& weaves = *cover.weaves;
        if (best.found && weaves.huXi + huXiCeiling(cover.left) < best.huXi) return;
        // Looked up before the call: many finishes are reached more than once.
        const bool eyeAfter = eyeTaken || cover.tookEye;
        const MemoEntry& remembered = t_memo[memoSlot(cover.left, eyeAfter)];
        if (remembered.generation == m_memoGeneration && remembered.left == cover.left &&
            remembered.eyeTaken == eyeAfter) {
            rest = remembered.best;
        } else {
            bestFinish(cover.left, eyeAfter, rest);
        }
        if (!rest.found) return;
        const uint8_t huXi = static_cast<uint8_t>(weaves.huXi + rest.huXi);
        if (best.found && huXi < best.huXi) return;
        candidate.found = true;
        candidate.huXi = huXi;
        candidate.count = static_cast<uint8_t>(weaves.count + rest.count);
        candidate.eyeIndex = cover.tookEye ? lowest : rest.eyeIndex;
        mergeKeys(weaves, rest, candidate.keys);
        if (isBetter(candidate, best)) best = candidate;
    };
    forEachCover(left, m_needEye && !eyeTaken, consider);

    // One slot per state; a collision only costs the older state its entry.
    MemoEntry& entry = t_memo[memoSlot(left, eyeTaken)];
    entry.left = left;
    entry.generation = m_memoGeneration;
    entry.eyeTaken = eyeTaken;
    entry.best = best;
    return best.found;
}

tagAnalyseItem DecompositionSearch::toItem(const KeySet& set)
{
    tagAnalyseItem item{};
    item.eyeCard = set.eyeIndex == kNoIndex ? 0 : indexToCard(set.eyeIndex);
    item.huXiCount = set.huXi;
    item.weaveCount = set.count;
    for (size_t i = 0; i < set.count; ++i) item.weaves[i] = candidateShape(set.keys[i]).weave;
    return item;
}

bool DecompositionSearch::findBest(tagAnalyseItem& best)
{
    if (!m_admissible || m_hopeless) return false;
    m_memoGeneration = nextMemoGeneration();
    KeySet set{};
    if (!bestFinish(m_cards, false, set)) return false;
    best = toItem(set);
    return true;
}

template <class OnSet>
void DecompositionSearch::forEachFinish(PackedCounts left, bool eyeTaken, KeySet& partial, OnSet& onSet) const
{
    if (left == 0) {
        if (!m_needEye || eyeTaken) {
            KeySet set = partial;
            set.found = true;
            std::sort(set.keys, set.keys + set.count);
            onSet(set);
        }
        return;
    }
    const uint8_t lowest = lowestPackedIndex(left);
    auto extend = [&](const Cover& cover) {
        const KeySet before = partial;
        const CoverPattern& weaves = *cover.weaves;
        std::copy(weaves.keys, weaves.keys + weaves.count, partial.keys + partial.count);
        partial.count = static_cast<uint8_t>(partial.count + weaves.count);
        partial.huXi = static_cast<uint8_t>(partial.huXi + weaves.huXi);
        if (cover.tookEye) partial.eyeIndex = lowest;
        forEachFinish(cover.left, eyeTaken || cover.tookEye, partial, onSet);
        partial = before;
    };
    forEachCover(left, m_needEye && !eyeTaken, extend);
}

// Copies of a key can be picked in any combination of its positions; each combination is a
// choice of its own.
void DecompositionSearch::appendPlacements(const CandidateWeaves& candidates, const KeySet& set, uint32_t setId,
                                           std::vector<Placement>& out)
{
    Placement placement{};
    placement.setId = setId;
    auto place = [&](auto& self, size_t slot, uint8_t nextFree) -> void {
        if (slot == set.count) {
            out.push_back(placement);
            return;
        }
        const CandidateWeaves::Kind& kind = candidates.kindOfKey(set.keys[slot]);
        const bool sameKeyAsBefore = slot > 0 && set.keys[slot - 1] == set.keys[slot];
        const uint8_t first = sameKeyAsBefore ? nextFree : kind.firstPosition;
        const size_t copiesStillToPlace =
            static_cast<size_t>(std::count(set.keys + slot, set.keys + set.count, set.keys[slot]));
        for (uint8_t position = first; position + copiesStillToPlace <= size_t{kind.firstPosition} + kind.copies;
             ++position) {
            placement.positions[slot] = position;
            self(self, slot + 1, static_cast<uint8_t>(position + 1));
        }
    };
    place(place, 0, 0);
}

bool DecompositionSearch::collectAll(std::vector<tagAnalyseItem>& items)
{
    if (!m_admissible || m_hopeless) return false;
    if (m_total == 0) return true;
    std::vector<KeySet> sets;
    auto record = [&](const KeySet& set) { sets.push_back(set); };
    KeySet partial{};
    partial.eyeIndex = kNoIndex;
    forEachFinish(m_cards, false, partial, record);
    if (sets.empty()) return false;

    uint8_t counts[CARD_INDEX_COUNT];
    for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) counts[index] = packedCount(m_cards, index);
    const CandidateWeaves candidates(counts);
    std::vector<Placement> placements;
    for (size_t id = 0; id < sets.size(); ++id) {
        appendPlacements(candidates, sets[id], static_cast<uint32_t>(id), placements);
    }
    const size_t weaveCount = sets.front().count;
    std::sort(placements.begin(), placements.end(), [weaveCount](const Placement& a, const Placement& b) {
        return std::lexicographical_compare(a.positions, a.positions + weaveCount, b.positions,
                                            b.positions + weaveCount);
    });
    items.reserve(items.size() + placements.size());
    for (const Placement& placement : placements) items.push_back(toItem(sets[placement.setId]));
    return true;
}

}  // namespace rules
