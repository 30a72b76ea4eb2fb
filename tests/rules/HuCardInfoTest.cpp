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

void expectInfo(const tagHuCardInfo& info, uint8_t eye, uint8_t huXi, const std::vector<tagWeaveItem>& weaves)
{
    EXPECT_EQ(info.eyeCard, eye);
    EXPECT_EQ(info.huXiCount, huXi);
    ASSERT_EQ(info.weaveCount, weaves.size());
    for (size_t i = 0; i < weaves.size(); ++i) {
        EXPECT_EQ(std::memcmp(&info.weaves[i], &weaves[i], sizeof(tagWeaveItem)), 0) << "weave " << i;
    }
}

// A kan of small 5 (3), big 1-2-3 (6), small 2-7-10 (3) and an eye of small 9: 12 hu xi.
const Counts kTwelveHuXi =
    countsOf({{0x05, 3}, {0x11, 1}, {0x12, 1}, {0x13, 1}, {0x02, 1}, {0x07, 1}, {0x0A, 1}, {0x09, 2}});

TEST(GetHuCardInfo, TableHuXiCountsTowardFifteen)
{
    tagHuCardInfo info;
    EXPECT_FALSE(logic.GetHuCardInfo(kTwelveHuXi.data(), 0, 2, info));
    // Without a current card held twice, a losing hand still carries its breakdown.
    EXPECT_EQ(info.huXiCount, 12);
    EXPECT_TRUE(logic.GetHuCardInfo(kTwelveHuXi.data(), 0, 3, info));
    expectInfo(info, 0x09, 12, {makeAlikeWeave(WEAVE_WEI, 0x05, 3), chi(0x02, 0x07, 0x0A), chi(0x11, 0x12, 0x13)});
}

TEST(GetHuCardInfo, FoursThenKansThenTheAnalysedWeaves)
{
    auto counts = kTwelveHuXi;
    counts[cardToIndex(0x14)] = 4;
    counts[cardToIndex(0x03)] = 3;
    tagHuCardInfo info;
    ASSERT_TRUE(logic.GetHuCardInfo(counts.data(), 0, 0, info));
    expectInfo(info, 0x09, 27,
               {makeAlikeWeave(WEAVE_TI, 0x14, 4), makeAlikeWeave(WEAVE_WEI, 0x03, 3),
                makeAlikeWeave(WEAVE_WEI, 0x05, 3), chi(0x02, 0x07, 0x0A), chi(0x11, 0x12, 0x13)});
    EXPECT_EQ(info.weaves[0].cardList[3], 0);
}

TEST(GetHuCardInfo, CurrentCardCompletesTheHand)
{
    auto counts = kTwelveHuXi;
    counts[cardToIndex(0x13)] = 0;
    tagHuCardInfo info;
    EXPECT_FALSE(logic.GetHuCardInfo(counts.data(), 0, 3, info));
    ASSERT_TRUE(logic.GetHuCardInfo(counts.data(), 0x13, 3, info));
    EXPECT_EQ(info.huXiCount, 12);
}

TEST(GetHuCardInfo, AlikeGroupsAloneCanWin)
{
    tagHuCardInfo info;
    ASSERT_TRUE(logic.GetHuCardInfo(countsOf({{0x05, 3}, {0x16, 4}}).data(), 0, 0, info));
    expectInfo(info, 0, 15, {makeAlikeWeave(WEAVE_TI, 0x16, 4), makeAlikeWeave(WEAVE_WEI, 0x05, 3)});
}

TEST(GetHuCardInfo, PengReadingOnlyWhenItScoresStrictlyMore)
{
    // Big 2 onto big 2 2, 7 7, 8, 9, 10: as three cards in the hand, 2-7-10 and 7-8-9 with an
    // eye of big 2 score 6; as a peng (3) the rest gives 8-9-10 and an eye of big 7 (0).
    const auto runsWin = countsOf({{0x12, 2}, {0x17, 2}, {0x18, 1}, {0x19, 1}, {0x1A, 1}});
    tagHuCardInfo info;
    ASSERT_TRUE(logic.GetHuCardInfo(runsWin.data(), 0x12, 9, info));
    expectInfo(info, 0x12, 6, {chi(0x12, 0x17, 0x1A), chi(0x17, 0x18, 0x19)});
    EXPECT_FALSE(logic.GetHuCardInfo(runsWin.data(), 0x12, 8, info));
    // A losing result with a held pair keeps only the alike groups.
    expectInfo(info, 0, 0, {});

    // Big 2 onto 1 1, 2 2, big 1, big 2 2: the three big 2 fit no run (0), the peng scores 3
    // and [big 1, 1, 1] with an eye of small 2 takes the rest.
    const auto pengWins = countsOf({{0x01, 2}, {0x02, 2}, {0x11, 1}, {0x12, 2}});
    ASSERT_TRUE(logic.GetHuCardInfo(pengWins.data(), 0x12, 12, info));
    expectInfo(info, 0x02, 3, {makeAlikeWeave(WEAVE_PENG, 0x12, 3), chi(0x11, 0x01, 0x01)});
}

TEST(GetHuCardInfo, EqualReadingsKeepTheThreeCardsInTheHand)
{
    // Big 1 onto 1 2 3 4 4, big 1 1 2 3 4 4 8 9 10: both readings score 6.
    const auto counts = countsOf({{0x01, 1},
                                  {0x02, 1},
                                  {0x03, 1},
                                  {0x04, 2},
                                  {0x11, 2},
                                  {0x12, 1},
                                  {0x13, 1},
                                  {0x14, 2},
                                  {0x18, 1},
                                  {0x19, 1},
                                  {0x1A, 1}});
    tagHuCardInfo info;
    ASSERT_TRUE(logic.GetHuCardInfo(counts.data(), 0x11, 9, info));
    expectInfo(info, 0, 6,
               {chi(0x02, 0x03, 0x04), chi(0x11, 0x11, 0x01), chi(0x11, 0x12, 0x13), chi(0x14, 0x14, 0x04),
                chi(0x18, 0x19, 0x1A)});
}

TEST(GetHuCardInfo, PengAloneWhenNothingElseIsLeft)
{
    tagHuCardInfo info;
    ASSERT_TRUE(logic.GetHuCardInfo(countsOf({{0x03, 2}}).data(), 0x03, 14, info));
    expectInfo(info, 0, 1, {makeAlikeWeave(WEAVE_PENG, 0x03, 3)});
}

TEST(GetHuCardInfo, RefusesInputThatIsNoHand)
{
    tagHuCardInfo info;
    EXPECT_FALSE(logic.GetHuCardInfo(countsOf({{0x05, 3}, {0x16, 4}}).data(), 0x0B, 0, info));
    EXPECT_FALSE(logic.GetHuCardInfo(countsOf({{0x05, 5}, {0x16, 4}}).data(), 0, 0, info));
    Counts tooMany{};
    for (uint8_t index = 0; index < 6; ++index) tooMany[index] = 4;  // 24 cards: eight weaves
    EXPECT_FALSE(logic.GetHuCardInfo(tooMany.data(), 0, 0, info));
    expectInfo(info, 0, 0, {});
}

}  // namespace
