#include "rules/HuCardJudge.h"

#include <cstring>

#include "rules/CandidateWeaves.h"
#include "rules/DecompositionSearch.h"
#include "rules/HuXi.h"

namespace rules {
namespace {

bool isHand(const uint8_t counts[CARD_INDEX_COUNT], uint8_t currentCard) {
  for (size_t i = 0; i < CARD_INDEX_COUNT; ++i) {
    if (counts[i] > MAX_CARD_COPIES) return false;
  }
  if (currentCard != 0 && !isValidCard(currentCard)) return false;
  return countCards(counts) + (currentCard != 0 ? 1 : 0) <= MAX_ANALYSE_CARDS;
}

void appendWeave(tagHuCardInfo& info, const tagWeaveItem& weave) {
  info.weaves[info.weaveCount++] = weave;
  info.huXiCount = static_cast<uint8_t>(info.huXiCount + weaveHuXi(weave));
}

// Alike groups still in the hand score as ti (four) and wei (three); they never join a chi.
void takeOutAlikeGroups(uint8_t counts[CARD_INDEX_COUNT], tagHuCardInfo& info) {
  for (uint8_t i = 0; i < CARD_INDEX_COUNT; ++i) {
    if (counts[i] > 3) {
      counts[i] = 0;
      appendWeave(info, makeAlikeWeave(WEAVE_TI, indexToCard(i), 4));
    }
  }
  for (uint8_t i = 0; i < CARD_INDEX_COUNT; ++i) {
    if (counts[i] == 3) {
      counts[i] = 0;
      appendWeave(info, makeAlikeWeave(WEAVE_WEI, indexToCard(i), 3));
    }
  }
}

bool reachesMinimum(unsigned handHuXi, unsigned tableHuXi) {
  return static_cast<unsigned long long>(handHuXi) + tableHuXi >= MIN_HU_XI;
}

struct Reading {
  bool found = false;
  unsigned huXi = 0;
  tagWeaveItem leadWeave{};
  bool hasLeadWeave = false;
  tagAnalyseItem rest{};
};

void completeWith(tagHuCardInfo& info, const Reading& reading) {
  info.huXiCount = static_cast<uint8_t>(info.huXiCount + reading.huXi);
  info.eyeCard = reading.rest.eyeCard;
  if (reading.hasLeadWeave) info.weaves[info.weaveCount++] = reading.leadWeave;
  for (size_t i = 0; i < reading.rest.weaveCount; ++i) info.weaves[info.weaveCount++] = reading.rest.weaves[i];
}

// The current card completes a held pair: either all three join the decomposition, or they
// are declared as a peng in front of it; the peng is taken only when it scores strictly more.
bool judgeHeldPair(const uint8_t counts[CARD_INDEX_COUNT], uint8_t currentCard, unsigned tableHuXi,
                   tagHuCardInfo& info, BestDecompositionFinder findBest) {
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

bool findBestDecomposition(const uint8_t counts[CARD_INDEX_COUNT], tagAnalyseItem& best) {
  best = tagAnalyseItem{};
  return DecompositionSearch(counts).findBest(best);
}

bool judgeHuCard(const uint8_t handCounts[CARD_INDEX_COUNT], uint8_t currentCard, unsigned tableHuXi,
                 tagHuCardInfo& info, BestDecompositionFinder findBest) {
  info = tagHuCardInfo{};
  if (!isHand(handCounts, currentCard)) return false;
  uint8_t counts[CARD_INDEX_COUNT];
  std::memcpy(counts, handCounts, CARD_INDEX_COUNT);
  takeOutAlikeGroups(counts, info);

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
