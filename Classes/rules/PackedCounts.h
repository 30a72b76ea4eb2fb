#pragma once
// A count array packed into one 64-bit word, three bits per card index, so that taking a whole
// weave out is one subtraction. A field that held too few cards borrows from the field above
// it, and that borrow shows in the bit where the fields meet: (before ^ need ^ after) has a
// bit set there. Counts of at most 7 fit.

#include <cstdint>

#include "rules/Card.h"

namespace rules {

using PackedCounts = uint64_t;

constexpr unsigned PACKED_FIELD_BITS = 3;
constexpr uint8_t PACKED_FIELD_MAX = 7;

constexpr PackedCounts packedOne(uint8_t index) { return PackedCounts{1} << (index * PACKED_FIELD_BITS); }

// The lowest bit of every field above field 0, and the bit above the last field.
constexpr PackedCounts packedBorrowBits()
{
    PackedCounts bits = 0;
    for (uint8_t index = 1; index <= CARD_INDEX_COUNT; ++index) bits |= packedOne(index);
    return bits;
}

inline constexpr PackedCounts PACKED_BORROW_BITS = packedBorrowBits();

// Counts must not exceed PACKED_FIELD_MAX.
constexpr PackedCounts packCounts(const uint8_t counts[CARD_INDEX_COUNT])
{
    PackedCounts packed = 0;
    for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index)
        packed |= PackedCounts{counts[index]} << (index * PACKED_FIELD_BITS);
    return packed;
}

constexpr uint8_t packedCount(PackedCounts packed, uint8_t index)
{
    return static_cast<uint8_t>((packed >> (index * PACKED_FIELD_BITS)) & PACKED_FIELD_MAX);
}

// Takes `need` out of `packed` when every field holds enough; false and unchanged otherwise.
constexpr bool takePacked(PackedCounts& packed, PackedCounts need)
{
    const PackedCounts left = packed - need;
    if (((packed ^ need ^ left) & PACKED_BORROW_BITS) != 0) return false;
    packed = left;
    return true;
}

// Index of the lowest card held; CARD_INDEX_COUNT when none.
inline uint8_t lowestPackedIndex(PackedCounts packed)
{
    if (packed == 0) return CARD_INDEX_COUNT;
    return static_cast<uint8_t>(__builtin_ctzll(packed) / PACKED_FIELD_BITS);
}

}  // namespace rules
