#pragma once
// Small helpers to write hands in tests as cards rather than raw count arrays.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "rules/Card.h"

namespace rulestest {

using Counts = std::array<uint8_t, CARD_INDEX_COUNT>;

// {card, copies} pairs.
inline Counts countsOf(std::initializer_list<std::pair<uint8_t, uint8_t>> cards)
{
    Counts counts{};
    for (const auto& entry : cards) counts[cardToIndex(entry.first)] = entry.second;
    return counts;
}

}  // namespace rulestest
