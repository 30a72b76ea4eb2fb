/*
 * Checks how CGameLogic takes cards out of a hand held either as a list of card bytes or as an
 * array of counts per card. The list form skips cards it cannot find, closes the gaps, pads the
 * end with zeros and returns the new length. The count form takes all the cards or none and
 * reports which with a bool. The last test asks IsWeiPengCard about the same kind of count array.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rules/GameLogic.h"
#include "tests/rules/HandFixtures.h"

namespace {

using rulestest::countsOf;
const CGameLogic logic;

struct ListRemoval {
    const char* name;
    std::vector<uint8_t> list;
    std::vector<uint8_t> remove;
    std::vector<uint8_t> expected;  // the whole list afterwards, zero padded
    uint8_t expectedLength;
};

TEST(RemoveCardList, RemovesFirstCopiesAndPacksTheRest)
{
    // With 22 entries on either side nothing is removed and the list's full length comes back,
    // just as when no card was found.
    const std::vector<uint8_t> twentyTwo(22, 0x05);
    const std::vector<ListRemoval> cases = {
        {"first copy only", {0x01, 0x02, 0x01, 0x03}, {0x01}, {0x02, 0x01, 0x03, 0x00}, 3},
        {"missing card skipped", {0x01, 0x02, 0x03}, {0x09, 0x03}, {0x01, 0x02, 0x00}, 2},
        {"every copy asked for", {0x11, 0x11, 0x12}, {0x11, 0x11, 0x11}, {0x12, 0x00, 0x00}, 1},
        {"nothing to remove", {0x04, 0x05}, {}, {0x04, 0x05}, 2},
        {"list too long", twentyTwo, {0x05}, twentyTwo, 22},
        {"too many to remove", {0x05, 0x06}, std::vector<uint8_t>(22, 0x05), {0x05, 0x06}, 2},
    };
    for (const ListRemoval& c : cases) {
        std::vector<uint8_t> list = c.list;
        const uint8_t length = logic.RemoveCard(list.data(), static_cast<uint8_t>(list.size()), c.remove.data(),
                                                static_cast<uint8_t>(c.remove.size()));
        EXPECT_EQ(length, c.expectedLength) << c.name;
        EXPECT_EQ(list, c.expected) << c.name;
    }
}

TEST(RemoveCardCounts, AMissingCardGivesBackWhatWasTaken)
{
    auto counts = countsOf({{0x01, 1}, {0x02, 2}, {0x13, 1}});
    const auto before = counts;
    // 0x05 is not held, although the two cards before it are, so the counts must come out whole.
    const uint8_t cards[] = {0x01, 0x02, 0x05, 0x13};
    EXPECT_FALSE(logic.RemoveCard(counts.data(), cards, sizeof(cards)));
    EXPECT_EQ(counts, before);

    const uint8_t present[] = {0x01, 0x02, 0x02};
    EXPECT_TRUE(logic.RemoveCard(counts.data(), present, sizeof(present)));
    EXPECT_EQ(counts, countsOf({{0x13, 1}}));
}

TEST(RemoveCardCounts, TakingTheSameCardTwiceNeedsTwoCopies)
{
    auto counts = countsOf({{0x07, 1}});
    const uint8_t twice[] = {0x07, 0x07};
    EXPECT_FALSE(logic.RemoveCard(counts.data(), twice, sizeof(twice)));
    EXPECT_EQ(counts, countsOf({{0x07, 1}}));
}

TEST(RemoveCardCounts, SingleCard)
{
    auto counts = countsOf({{0x1A, 1}});
    // The only copy goes with the first call, so the second finds a count of 0. 0x00 and 0x2B lie
    // outside 0x01-0x0A and 0x11-0x1A and must be refused without disturbing the counts.
    EXPECT_TRUE(logic.RemoveCard(counts.data(), uint8_t{0x1A}));
    EXPECT_FALSE(logic.RemoveCard(counts.data(), uint8_t{0x1A}));
    EXPECT_FALSE(logic.RemoveCard(counts.data(), uint8_t{0x00}));
    EXPECT_FALSE(logic.RemoveCard(counts.data(), uint8_t{0x2B}));
    EXPECT_EQ(counts, countsOf({}));
}

TEST(IsWeiPengCard, ExactlyTwoHeld)
{
    const auto counts = countsOf({{0x03, 2}, {0x04, 3}, {0x05, 1}});
    EXPECT_TRUE(logic.IsWeiPengCard(counts.data(), 0x03));
    EXPECT_FALSE(logic.IsWeiPengCard(counts.data(), 0x04));
    EXPECT_FALSE(logic.IsWeiPengCard(counts.data(), 0x05));
    EXPECT_FALSE(logic.IsWeiPengCard(counts.data(), 0x00));
    EXPECT_FALSE(logic.IsWeiPengCard(counts.data(), 0xF3));
}

}  // namespace
