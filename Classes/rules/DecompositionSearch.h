#pragma once
// Exact search over the ways a count array splits into candidate weaves (and one eye when the
// card total leaves two over).
//
// Decompositions are ranked as choices of candidate positions compared lexicographically:
// the later a choice comes in that order, the later it ranks. Copies of one candidate key are
// interchangeable, and for a set of keys the latest choice takes the last copies of each;
// between two sets, the later choice is the one whose sorted key list is larger at the first
// place where they differ (fewer copies of a key means the next position already lies beyond
// them). That order does not change when the same keys are added to both sets, so the best
// way to finish a partly covered hand depends only on the cards left, which the search
// remembers. It covers the lowest card still held at each step, so it only visits splits
// that use every card, and it skips a cover when even the most hu xi the cards left could
// score falls short of the best found; a cover that could tie is never skipped, since the
// ranking decides ties.

#include <cstdint>
#include <vector>

#include "rules/CandidateWeaves.h"
#include "rules/HandRecords.h"

namespace rules {

class DecompositionSearch {
public:
    explicit DecompositionSearch(const uint8_t counts[CARD_INDEX_COUNT]);

    // The decomposition with the highest hu xi, ties going to the one that ranks last.
    // An empty array succeeds with an empty item. False when there is no decomposition.
    bool findBest(tagAnalyseItem& best);

    // Appends every decomposition, one per choice of candidate positions, in ranking order.
    bool collectAll(std::vector<tagAnalyseItem>& items);

    // A set of candidate keys (ascending) with its eye and hu xi. 16 bytes, so that it copies as
    // two words; the spare key bytes let keys be moved in fixed-size blocks.
    struct alignas(8) KeySet {
        bool found;
        uint8_t huXi;
        uint8_t count;
        uint8_t eyeIndex;
        uint8_t keys[12];
    };
    static_assert(MAX_CARD_COPIES + MAX_WEAVES + 1 <= 12, "room to merge a cover into a finish");

    // Weaves that share their lowest card, by key (ascending), with the cards they take.
    struct CoverPattern {
        PackedCounts cards;
        uint8_t huXi;
        uint8_t count;
        uint8_t earlyCount;  // keys generated at the lowest card itself, which precede every later key
        uint8_t keys[MAX_CARD_COPIES];
    };

    // One way to cover every copy of the lowest card held: the weaves whose lowest card it is,
    // and possibly the eye.
    struct Cover {
        PackedCounts left;
        bool tookEye;
        const CoverPattern* weaves;
    };

private:
    template <class OnCover>
    void forEachCover(PackedCounts left, bool eyeAvailable, OnCover& onCover) const;
    bool bestFinish(PackedCounts left, bool eyeTaken, KeySet& best);
    template <class OnSet>
    void forEachFinish(PackedCounts left, bool eyeTaken, KeySet& partial, OnSet& onSet) const;
    static tagAnalyseItem toItem(const KeySet& set);

    struct Placement {
        uint8_t positions[MAX_WEAVES];
        uint32_t setId;
    };
    static void appendPlacements(const CandidateWeaves& candidates, const KeySet& set, uint32_t setId,
                                 std::vector<Placement>& out);

    size_t m_total;
    bool m_needEye;
    bool m_admissible;
    bool m_hopeless;
    PackedCounts m_cards = 0;
    uint32_t m_memoGeneration = 0;
};

}  // namespace rules
