#pragma once
// Exact search over the ways a count array splits into candidate weaves (and one eye when the
// card total leaves two over).
//
// Decompositions are ranked as choices of candidate positions compared lexicographically:
// the later a choice comes in that order, the later it ranks. Rather than walking every
// choice of positions, the search covers the lowest remaining card with each candidate that
// can hold it, so it only visits splits that use every card. Copies of one candidate key are
// interchangeable, and for a set of keys the latest choice takes the last copies of each;
// between two sets, the later choice is the one whose sorted key list is larger at the first
// place where they differ (having fewer copies of a key means the next position already lies
// beyond them). The ranking thus needs at most seven keys per split found.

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

 private:
  struct KeySet {
    uint8_t keys[MAX_WEAVES];  // ascending
    uint8_t count;
    uint8_t eyeIndex;
    uint8_t huXi;
  };
  // One choice of candidate positions for a key set.
  struct Placement {
    uint8_t positions[MAX_WEAVES];
    uint32_t setId;
  };

  template <class OnComplete>
  void cover(uint8_t lastLowest, uint8_t lastKey, OnComplete& onComplete);
  KeySet currentSet() const;
  static tagAnalyseItem toItem(const KeySet& set);
  static void appendPlacements(const CandidateWeaves& candidates, const KeySet& set, uint32_t setId,
                               std::vector<Placement>& out);

  static constexpr uint8_t kNoIndex = 0xFF;

  uint8_t m_counts[CARD_INDEX_COUNT];
  size_t m_total;
  bool m_needEye;
  bool m_admissible;
  PackedCounts m_left = 0;  // cards not yet in a weave or the eye
  uint8_t m_eyeIndex = kNoIndex;
  uint8_t m_chosen[MAX_WEAVES] = {};
  uint8_t m_chosenCount = 0;
  uint8_t m_huXi = 0;
  uint64_t m_twoAlikeChosen = 0;  // the two-alike keys are single candidates: bit index * 2 + form
};

}  // namespace rules
