#pragma once
// Chi: taking a three-card group around a card, and listing the chi options for an offered card
// together with the follow-up groups that must put down every other copy of it.

#include <cstdint>

#include "rules/HandRecords.h"

namespace rules {

// Takes one group holding `card` out of `counts`; writes its cards and returns its chi kind,
// or 0 (nothing taken) when no group fits. A kind held three times is never broken up.
uint8_t takeOutChiGroup(uint8_t counts[CARD_INDEX_COUNT], uint8_t card, uint8_t groupCards[3]);

// Writes the complete options for `card` offered to the hand `counts` and returns their number.
uint8_t listChiOptions(const uint8_t counts[CARD_INDEX_COUNT], uint8_t card, tagChiCardInfo options[MAX_CHI_OPTIONS]);

}  // namespace rules
