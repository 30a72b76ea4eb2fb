#pragma once
// Cards, card indices and the limits every hand obeys.
//
// A card is one byte: the high nibble is the colour (0 small, 1 big), the low nibble the
// value 1..10; 0 means "no card". Hands are kept either as card lists or as count arrays of
// CARD_INDEX_COUNT bytes indexed by card index (small one..ten = 0..9, big = 10..19).

#include <cstddef>
#include <cstdint>

constexpr size_t CARD_INDEX_COUNT = 20;
constexpr size_t MAX_HAND_CARDS = 21;
constexpr size_t MAX_WEAVES = 7;
constexpr size_t MAX_CANDIDATE_WEAVES = 76;
constexpr size_t MAX_CHI_OPTIONS = 6;
constexpr size_t DECK_CARD_COUNT = 80;
constexpr unsigned MIN_HU_XI = 15;
constexpr uint8_t MAX_CARD_COPIES = 4;

// The largest count array that still fits one decomposition: MAX_WEAVES weaves and an eye.
// Beyond it a result could not hold its weaves, so analysis refuses such arrays.
constexpr size_t MAX_ANALYSE_CARDS = 3 * MAX_WEAVES + 2;

constexpr uint8_t CARD_COLOUR_MASK = 0xF0;
constexpr uint8_t CARD_VALUE_MASK = 0x0F;
constexpr uint8_t CARD_BIG_COLOUR = 0x10;

// Returned by the index conversion for a byte that is not a card.
constexpr uint8_t INVALID_CARD_INDEX = 0xFF;

constexpr uint8_t cardValue(uint8_t card) { return card & CARD_VALUE_MASK; }
constexpr bool isBigCard(uint8_t card) { return (card & CARD_COLOUR_MASK) == CARD_BIG_COLOUR; }

constexpr bool isValidCard(uint8_t card)
{
    return cardValue(card) >= 1 && cardValue(card) <= 10 && (card & CARD_COLOUR_MASK) <= CARD_BIG_COLOUR;
}

constexpr uint8_t oppositeCard(uint8_t card) { return (card + 0x10) & 0x1F; }

constexpr uint8_t cardToIndex(uint8_t card)
{
    return isValidCard(card) ? static_cast<uint8_t>(cardValue(card) - 1 + (card >> 4) * 10) : INVALID_CARD_INDEX;
}

constexpr uint8_t indexToCard(uint8_t index)
{
    return index < CARD_INDEX_COUNT ? static_cast<uint8_t>(((index / 10) << 4) | ((index % 10) + 1)) : 0;
}

constexpr uint8_t oppositeIndex(uint8_t index) { return static_cast<uint8_t>((index + 10) % CARD_INDEX_COUNT); }

// Value 1..10 of the card at an index.
constexpr uint8_t indexValue(uint8_t index) { return static_cast<uint8_t>(index % 10 + 1); }
