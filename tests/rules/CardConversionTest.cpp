/*
 * Tests the conversions between card bytes, indices 0 to 19 and count arrays, then the deck table
 * and the shuffle. A card byte holds the colour in its high half and the value 1 to 10 in its low
 * half, and indices run through the small colour before the big one. The shuffle tests seed the
 * generator through srand48, which is shared state, so each seeding has to come before the draws
 * it governs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "rules/GameLogic.h"

namespace {

const CGameLogic logic;

TEST(CardConversion, EveryCardAndIndexConvertBothWays)
{
    const uint8_t cards[CARD_INDEX_COUNT] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                             0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A};
    for (uint8_t index = 0; index < CARD_INDEX_COUNT; ++index) {
        EXPECT_EQ(logic.SwitchToCardData(index), cards[index]) << int(index);
        EXPECT_EQ(logic.SwitchToCardIndex(cards[index]), index) << std::hex << int(cards[index]);
        EXPECT_EQ(oppositeCard(cards[index]), cards[(index + 10) % 20]);
    }
}

TEST(CardConversion, BytesThatAreNoCardHaveNoIndex)
{
    // The bytes sit at the edges of both colours: value 0, the values just above 10, and a colour
    // beyond the second.
    for (uint8_t notACard : {0x00, 0x0B, 0x0F, 0x10, 0x1B, 0x20, 0x21, 0xFF}) {
        EXPECT_EQ(logic.SwitchToCardIndex(notACard), INVALID_CARD_INDEX) << std::hex << int(notACard);
    }
    EXPECT_EQ(logic.SwitchToCardData(20), 0);
    EXPECT_EQ(logic.SwitchToCardData(0xFF), 0);
}

TEST(CardConversion, ListAndCountsRoundTripInIndexOrder)
{
    const uint8_t list[] = {0x1A, 0x01, 0x11, 0x01, 0x05, 0x1A, 0x1A};
    // Left unset on purpose of the call: the conversion has to clear the array before it counts.
    uint8_t counts[CARD_INDEX_COUNT];
    EXPECT_EQ(logic.SwitchToCardIndex(list, sizeof(list), counts), sizeof(list));
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[4], 1);
    EXPECT_EQ(counts[10], 1);
    EXPECT_EQ(counts[19], 3);

    uint8_t back[MAX_HAND_CARDS] = {};
    ASSERT_EQ(logic.SwitchToCardData(counts, back, CARD_INDEX_COUNT), 7);
    const std::vector<uint8_t> expected = {0x01, 0x01, 0x05, 0x11, 0x1A, 0x1A, 0x1A};
    EXPECT_EQ(std::vector<uint8_t>(back, back + 7), expected);
}

TEST(CardConversion, CountsToListStaysInsideItsLimits)
{
    uint8_t full[CARD_INDEX_COUNT];
    std::fill(full, full + CARD_INDEX_COUNT, 4);
    // The extra zero byte behind the capacity shows an overrun, since no card byte is 0.
    uint8_t out[MAX_HAND_CARDS + 1] = {};
    // 80 cards do not fit a hand list: writing stops at its capacity.
    EXPECT_EQ(logic.SwitchToCardData(full, out, CARD_INDEX_COUNT), MAX_HAND_CARDS);
    EXPECT_EQ(out[MAX_HAND_CARDS], 0);
    // Asking for more than 20 indices reads no further than the array.
    uint8_t few[CARD_INDEX_COUNT] = {};
    few[19] = 1;
    EXPECT_EQ(logic.SwitchToCardData(few, out, 200), 1);
    EXPECT_EQ(out[0], 0x1A);
    // The limit is exclusive: 19 stops just before the only card, at index 19.
    EXPECT_EQ(logic.SwitchToCardData(few, out, 19), 0);
}

TEST(CardConversion, InvalidBytesInAListAreNotCounted)
{
    const uint8_t list[] = {0x01, 0x0B, 0x00, 0x30};
    uint8_t counts[CARD_INDEX_COUNT];
    // The result is the number of bytes read, 4, although just one of them is counted.
    EXPECT_EQ(logic.SwitchToCardIndex(list, sizeof(list), counts), sizeof(list));
    EXPECT_EQ(std::count(counts, counts + CARD_INDEX_COUNT, 0), 19);
    EXPECT_EQ(counts[0], 1);
}

TEST(Deck, HoldsFourOfEveryCardInTableOrder)
{
    for (size_t i = 0; i < DECK_CARD_COUNT; ++i) {
        // Each colour fills 40 entries as four rounds of 1 to 10: entry 13 is 0x04 and entry 53 is
        // 0x14.
        const uint8_t colour = i < 40 ? 0x00 : 0x10;
        EXPECT_EQ(CGameLogic::m_cbCardDataArray[i], colour | (i % 10 + 1)) << i;
    }
}

TEST(Deck, ShuffleDrawsWithoutRepetitionFromTheFirstCards)
{
    srand48(7);
    uint8_t dealt[DECK_CARD_COUNT];
    ASSERT_TRUE(logic.RandCardData(dealt, DECK_CARD_COUNT));
    std::vector<uint8_t> sorted(dealt, dealt + DECK_CARD_COUNT);
    std::vector<uint8_t> deck(CGameLogic::m_cbCardDataArray, CGameLogic::m_cbCardDataArray + DECK_CARD_COUNT);
    std::sort(sorted.begin(), sorted.end());
    std::sort(deck.begin(), deck.end());
    // Comparing sorted copies finds both a lost card and a doubled one.
    EXPECT_EQ(sorted, deck);
    EXPECT_FALSE(std::is_sorted(dealt, dealt + DECK_CARD_COUNT));

    uint8_t part[20];
    // A short draw permutes the leading table entries rather than sampling the whole deck, so
    // these 20 cards are the small 1 to 10, twice each.
    ASSERT_TRUE(logic.RandCardData(part, 20));
    std::vector<uint8_t> partSorted(part, part + 20);
    std::sort(partSorted.begin(), partSorted.end());
    std::vector<uint8_t> firstTwenty(CGameLogic::m_cbCardDataArray, CGameLogic::m_cbCardDataArray + 20);
    std::sort(firstTwenty.begin(), firstTwenty.end());
    EXPECT_EQ(partSorted, firstTwenty);
}

TEST(Deck, ShuffleIsRepeatableFromTheSeed)
{
    uint8_t first[DECK_CARD_COUNT];
    uint8_t second[DECK_CARD_COUNT];
    srand48(42);
    ASSERT_TRUE(logic.RandCardData(first, DECK_CARD_COUNT));
    // The first draw has moved the generator on, so it must be seeded again.
    srand48(42);
    ASSERT_TRUE(logic.RandCardData(second, DECK_CARD_COUNT));
    EXPECT_TRUE(std::equal(first, first + DECK_CARD_COUNT, second));
}

TEST(Deck, ShuffleRefusesMoreCardsThanTheDeckHas)
{
    uint8_t out[DECK_CARD_COUNT + 1] = {};
    EXPECT_FALSE(logic.RandCardData(out, DECK_CARD_COUNT + 1));
    // A refused call must also leave the output untouched.
    EXPECT_EQ(std::count(out, out + DECK_CARD_COUNT + 1, 0), DECK_CARD_COUNT + 1);
}

}  // namespace
