#include "rules/DecompositionSearch.h"

#include <algorithm>
#include <cstring>

namespace rules {
namespace {

constexpr size_t kMaxKeysPerLowestCard = 6;

// The candidate keys whose lowest card is a given index, ascending.
struct KeysByLowestCard {
  uint8_t keys[CARD_INDEX_COUNT][kMaxKeysPerLowestCard] = {};
  uint8_t count[CARD_INDEX_COUNT] = {};

  constexpr KeysByLowestCard() {
    for (uint8_t key = 0; key < CANDIDATE_KEYS; ++key) {
      const CandidateShape& shape = candidateShape(key);
      if (shape.exists) keys[shape.lowestIndex][count[shape.lowestIndex]++] = key;
    }
  }
};

constexpr KeysByLowestCard KEYS_BY_LOWEST_CARD{};

constexpr const KeysByLowestCard& keysByLowestCard() { return KEYS_BY_LOWEST_CARD; }

}  // namespace

DecompositionSearch::DecompositionSearch(const uint8_t counts[CARD_INDEX_COUNT]) {
  std::memcpy(m_counts, counts, CARD_INDEX_COUNT);
  size_t total = 0;
  uint8_t most = 0;
  for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) {
    total += counts[index];
    most = std::max(most, counts[index]);
  }
  m_total = total;
  m_needEye = total % 3 == 2;
  m_admissible = total <= MAX_ANALYSE_CARDS && most <= MAX_CARD_COPIES && total % 3 != 1;
  if (m_admissible) m_left = packCounts(counts);
}

// Every card must end up in a weave or in the eye, so the lowest card still held decides the
// next step: it becomes the eye, or it is the lowest card of the next weave. Weaves sharing a
// lowest card are taken in ascending key order, and the eye before them, so that each set of
// keys is reached once. A candidate that the cards still allow is one the candidate list
// has, and as many times as the cards allow, except the two-alike forms, listed only once.
template <class OnComplete>
void DecompositionSearch::cover(uint8_t lastLowest, uint8_t lastKey, OnComplete& onComplete) {
  const uint8_t lowest = lowestPackedIndex(m_left);
  if (lowest == CARD_INDEX_COUNT) {
    if (!m_needEye || m_eyeIndex != kNoIndex) onComplete();
    return;
  }
  const bool fresh = lowest != lastLowest;
  if (fresh && m_needEye && m_eyeIndex == kNoIndex && packedCount(m_left, lowest) >= 2) {
    const PackedCounts eye = packedOne(lowest) * 2;
    m_left -= eye;
    m_eyeIndex = lowest;
    cover(kNoIndex, 0, onComplete);
    m_eyeIndex = kNoIndex;
    m_left += eye;
  }
  const KeysByLowestCard& table = keysByLowestCard();
  for (uint8_t slot = 0; slot < table.count[lowest]; ++slot) {
    const uint8_t key = table.keys[lowest][slot];
    if (!fresh && key < lastKey) continue;
    const CandidateForm form = candidateForm(key);
    const uint64_t twoAlikeBit = isTwoAlikeForm(form) ? uint64_t{1} << (key / CANDIDATE_FORMS * 2 + form) : 0;
    if ((m_twoAlikeChosen & twoAlikeBit) != 0) continue;
    const CandidateShape& shape = candidateShape(key);
    if (!takePacked(m_left, shape.cards)) continue;
    m_twoAlikeChosen |= twoAlikeBit;
    m_chosen[m_chosenCount++] = key;
    m_huXi = static_cast<uint8_t>(m_huXi + shape.huXi);
    cover(lowest, key, onComplete);
    m_huXi = static_cast<uint8_t>(m_huXi - shape.huXi);
    --m_chosenCount;
    m_twoAlikeChosen &= ~twoAlikeBit;
    m_left += shape.cards;
  }
}

DecompositionSearch::KeySet DecompositionSearch::currentSet() const {
  KeySet set{};
  set.count = m_chosenCount;
  std::copy(m_chosen, m_chosen + m_chosenCount, set.keys);
  std::sort(set.keys, set.keys + set.count);
  set.eyeIndex = m_eyeIndex;
  set.huXi = m_huXi;
  return set;
}

tagAnalyseItem DecompositionSearch::toItem(const KeySet& set) {
  tagAnalyseItem item{};
  item.eyeCard = set.eyeIndex == kNoIndex ? 0 : indexToCard(set.eyeIndex);
  item.huXiCount = set.huXi;
  item.weaveCount = set.count;
  for (size_t i = 0; i < set.count; ++i) item.weaves[i] = candidateShape(set.keys[i]).weave;
  return item;
}

bool DecompositionSearch::findBest(tagAnalyseItem& best) {
  if (!m_admissible) return false;
  bool found = false;
  KeySet bestSet{};
  auto keepIfBetter = [&]() {
    const KeySet set = currentSet();
    const bool better = !found || set.huXi > bestSet.huXi ||
                        (set.huXi == bestSet.huXi &&
                         std::lexicographical_compare(bestSet.keys, bestSet.keys + bestSet.count, set.keys,
                                                      set.keys + set.count));
    if (better) bestSet = set;
    found = true;
  };
  cover(kNoIndex, 0, keepIfBetter);
  if (found) best = toItem(bestSet);
  return found;
}

// Copies of a key can be picked in any combination of its positions; each combination is a
// choice of its own.
void DecompositionSearch::appendPlacements(const CandidateWeaves& candidates, const KeySet& set, uint32_t setId,
                                           std::vector<Placement>& out) {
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

bool DecompositionSearch::collectAll(std::vector<tagAnalyseItem>& items) {
  if (!m_admissible) return false;
  if (m_total == 0) return true;
  const CandidateWeaves candidates(m_counts);
  std::vector<KeySet> sets;
  auto record = [&]() { sets.push_back(currentSet()); };
  cover(kNoIndex, 0, record);
  if (sets.empty()) return false;

  std::vector<Placement> placements;
  for (size_t id = 0; id < sets.size(); ++id) {
    appendPlacements(candidates, sets[id], static_cast<uint32_t>(id), placements);
  }
  const size_t weaveCount = sets.front().count;
  std::sort(placements.begin(), placements.end(), [weaveCount](const Placement& a, const Placement& b) {
    return std::lexicographical_compare(a.positions, a.positions + weaveCount, b.positions, b.positions + weaveCount);
  });
  items.reserve(items.size() + placements.size());
  for (const Placement& placement : placements) items.push_back(toItem(sets[placement.setId]));
  return true;
}

}  // namespace rules
