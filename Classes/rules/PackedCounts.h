#pragma once
// A count array packed into one 128-bit word, four bits per card index, so that taking a whole
// weave out is one subtraction. Bit 3 of each field is a guard: it is set before subtracting
// and survives exactly when the field held enough cards, which holds for counts of at most 7
// and at most 2 cards of one index per weave.

#include <cstdint>

#include "rules/Card.h"

namespace rules {

using PackedCounts = unsigned __int128;

constexpr unsigned PACKED_FIELD_BITS = 4;
constexpr uint8_t PACKED_FIELD_MAX = 7;

constexpr PackedCounts packedOne(uint8_t index) { return PackedCounts{1} << (index * PACKED_FIELD_BITS); }

constexpr PackedCounts packedGuards() {
  PackedCounts guards = 0;
  for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) guards |= packedOne(index) << 3;
  return guards;
}

inline constexpr PackedCounts PACKED_GUARDS = packedGuards();

// Counts must not exceed PACKED_FIELD_MAX.
constexpr PackedCounts packCounts(const uint8_t counts[CARD_INDEX_COUNT]) {
  PackedCounts packed = 0;
  for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) packed += packedOne(index) * counts[index];
  return packed;
}

constexpr uint8_t packedCount(PackedCounts packed, uint8_t index) {
  return static_cast<uint8_t>((packed >> (index * PACKED_FIELD_BITS)) & PACKED_FIELD_MAX);
}

// Takes `need` out of `packed` when every field holds enough; false and unchanged otherwise.
constexpr bool takePacked(PackedCounts& packed, PackedCounts need) {
  const PackedCounts left = (packed | PACKED_GUARDS) - need;
  if ((left & PACKED_GUARDS) != PACKED_GUARDS) return false;
  packed = left & ~PACKED_GUARDS;
  return true;
}

// Index of the lowest card held; CARD_INDEX_COUNT when none.
inline uint8_t lowestPackedIndex(PackedCounts packed) {
  const uint64_t low = static_cast<uint64_t>(packed);
  if (low != 0) return static_cast<uint8_t>(__builtin_ctzll(low) / PACKED_FIELD_BITS);
  const uint64_t high = static_cast<uint64_t>(packed >> 64);
  if (high != 0) return static_cast<uint8_t>((64 + __builtin_ctzll(high)) / PACKED_FIELD_BITS);
  return CARD_INDEX_COUNT;
}

}  // namespace rules
