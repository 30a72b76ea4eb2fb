#pragma once
// Weaves: the groups of three or four cards that a hand is built of, as kept on the table and
// carried in game messages (7 bytes each).

#include <cstddef>
#include <cstdint>

#include "rules/Card.h"

constexpr uint8_t WEAVE_TI = 0x01;
constexpr uint8_t WEAVE_PAO = 0x02;
constexpr uint8_t WEAVE_WEI = 0x04;
constexpr uint8_t WEAVE_CHI = 0x08;
constexpr uint8_t WEAVE_PENG = 0x20;
constexpr uint8_t WEAVE_CHOUWEI = 0x40;

struct tagWeaveItem {
    uint8_t weaveKind;
    uint8_t cardCount;
    uint8_t centerCard;
    // Runs and 2-7-10 are stored in ascending value order; the hu xi rule depends on it.
    uint8_t cardList[4];

    static constexpr size_t kByteSize = 7;

    // Reads one weave from the start of `data`; false (and `out` untouched) when fewer than
    // kByteSize bytes are given. The contents are kept as received.
    static bool fromBytes(const uint8_t* data, size_t size, tagWeaveItem& out);
    // Reads `count` consecutive weaves; false and nothing written when `size` is too small.
    static bool arrayFromBytes(const uint8_t* data, size_t size, tagWeaveItem* out, size_t count);
    // Writes kByteSize bytes; false and nothing written when `capacity` is too small.
    bool toBytes(uint8_t* out, size_t capacity) const;
};

static_assert(sizeof(tagWeaveItem) == tagWeaveItem::kByteSize, "a weave is 7 bytes on the wire");
static_assert(offsetof(tagWeaveItem, weaveKind) == 0, "weave layout");
static_assert(offsetof(tagWeaveItem, cardCount) == 1, "weave layout");
static_assert(offsetof(tagWeaveItem, centerCard) == 2, "weave layout");
static_assert(offsetof(tagWeaveItem, cardList) == 3, "weave layout");

// A three-card weave with the given cards; the centre card is the first of them.
constexpr tagWeaveItem makeThreeCardWeave(uint8_t weaveKind, uint8_t first, uint8_t second, uint8_t third)
{
    return tagWeaveItem{weaveKind, 3, first, {first, second, third, 0}};
}
// Three or four alike of one card; the fourth byte stays 0.
constexpr tagWeaveItem makeAlikeWeave(uint8_t weaveKind, uint8_t card, uint8_t cardCount)
{
    return tagWeaveItem{weaveKind, cardCount, card, {card, card, card, 0}};
}
