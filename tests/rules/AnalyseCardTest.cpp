#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rules/GameLogic.h"
#include "tests/rules/HandFixtures.h"

namespace {

using rulestest::Counts;
using rulestest::countsOf;
const CGameLogic logic;

tagWeaveItem chi(uint8_t a, uint8_t b, uint8_t c) { return makeThreeCardWeave(WEAVE_CHI, a, b, c); }

void expectWeaves(const tagAnalyseItem& item, const std::vector<tagWeaveItem>& weaves)
{
    ASSERT_EQ(item.weaveCount, weaves.size());
    for (size_t i = 0; i < weaves.size(); ++i) {
        EXPECT_EQ(std::memcmp(&item.weaves[i], &weaves[i], sizeof(tagWeaveItem)), 0) << "weave " << i;
    }
}

TEST(AnalyseCard, TotalsWithoutWeaves)
{
    std::vector<tagAnalyseItem> items;
    EXPECT_TRUE(logic.AnalyseCard(countsOf({}).data(), items));
    EXPECT_TRUE(items.empty());

    EXPECT_TRUE(logic.AnalyseCard(countsOf({{0x16, 2}}).data(), items));
    ASSERT_EQ(items.size(), 1u);
    tagAnalyseItem eyeOnly{};
    eyeOnly.eyeCard = 0x16;
    EXPECT_EQ(std::memcmp(&items[0], &eyeOnly, sizeof(eyeOnly)), 0);

    items.clear();
    EXPECT_FALSE(logic.AnalyseCard(countsOf({{0x05, 1}, {0x06, 1}}).data(), items));
    EXPECT_FALSE(logic.AnalyseCard(countsOf({{0x01, 1}, {0x02, 1}, {0x03, 1}, {0x04, 1}}).data(), items));
    EXPECT_TRUE(items.empty());
}

TEST(AnalyseCard, RefusesArraysNoDecompositionCanHold)
{
    std::vector<tagAnalyseItem> items;
    // 24 cards would need eight weaves; one item holds seven.
    Counts eightRuns{};
    for (uint8_t index : {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15}) eightRuns[index] = 2;
    EXPECT_FALSE(logic.AnalyseCard(eightRuns.data(), items));
    // A count above four is no hand.
    EXPECT_FALSE(logic.AnalyseCard(countsOf({{0x01, 5}, {0x11, 1}}).data(), items));
    EXPECT_TRUE(items.empty());
}

TEST(AnalyseCard, ListsEverySplitInCandidateOrder)
{
    // 1 2 3 and big 1 2 3 with an eye of big 5.
    std::vector<tagAnalyseItem> items;
    ASSERT_TRUE(logic.AnalyseCard(
        countsOf({{0x01, 1}, {0x02, 1}, {0x03, 1}, {0x11, 1}, {0x12, 1}, {0x13, 1}, {0x15, 2}}).data(), items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].eyeCard, 0x15);
    EXPECT_EQ(items[0].huXiCount, 9);
    expectWeaves(items[0], {chi(0x01, 0x02, 0x03), chi(0x11, 0x12, 0x13)});
}

TEST(AnalyseCard, TwoAndOneWeavesComeFromBothColours)
{
    // Two small 1 and one big 1: [1, 1, big 1] at the small index, [big 1, 1, 1] at the big one.
    std::vector<tagAnalyseItem> items;
    ASSERT_TRUE(logic.AnalyseCard(countsOf({{0x01, 2}, {0x11, 1}}).data(), items));
    ASSERT_EQ(items.size(), 2u);
    expectWeaves(items[0], {chi(0x01, 0x01, 0x11)});
    expectWeaves(items[1], {chi(0x11, 0x01, 0x01)});
}

TEST(AnalyseCard, RepeatedCandidatesGiveOneItemPerChoice)
{
    // Two copies of the run 1-2-3 are two candidates; choosing either for the one run needed,
    // with big 1 1 covered by [1, big 1, big 1] or [big 1, big 1, 1], gives separate items.
    std::vector<tagAnalyseItem> items;
    ASSERT_TRUE(logic.AnalyseCard(countsOf({{0x01, 2}, {0x02, 1}, {0x03, 1}, {0x11, 2}}).data(), items));
    // Candidates: [1 1 B1], [1 B1 B1], [1 2 3], [B1 B1 1], [B1 1 1]; only the run fits with a
    // one-and-two, and the run has one copy because 2 and 3 are held once.
    ASSERT_EQ(items.size(), 2u);
    expectWeaves(items[0], {chi(0x01, 0x11, 0x11), chi(0x01, 0x02, 0x03)});
    expectWeaves(items[1], {chi(0x01, 0x02, 0x03), chi(0x11, 0x11, 0x01)});
    for (const tagAnalyseItem& item : items) {
        EXPECT_EQ(item.huXiCount, 3);
        EXPECT_EQ(item.eyeCard, 0);
    }
}

}  // namespace
