/*
 * Checks what CGameLogic scores for one weave and how tagWeaveItem is turned into bytes and back.
 * Scoring is driven by a table that varies the kind, the colour (0x0_ small, 0x1_ big) and, for
 * chi, the order of the cards. The byte tests write a weave, compare the layout, read it back, and
 * then shorten the buffer to see the call refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "rules/GameLogic.h"

namespace {

const CGameLogic logic;

struct HuXiCase {
    const char* name;
    tagWeaveItem weave;
    uint8_t expected;
};

TEST(WeaveHuXi, FollowsKindColourAndChiOrder)
{
    // Only 1-2-3 and 2-7-10 score as chi, and only in rising order: 0x01, 0x02, 0x03 gives 3 while
    // 0x03, 0x02, 0x01 gives 0. The kind must match too, since the same rising cards under kind
    // 0x18 give 0.
    const HuXiCase cases[] = {
        {"small ti", {WEAVE_TI, 4, 0x05, {0x05, 0x05, 0x05, 0x05}}, 9},
        {"big ti", {WEAVE_TI, 4, 0x15, {0x15, 0x15, 0x15, 0x15}}, 12},
        {"small pao", {WEAVE_PAO, 4, 0x05, {0x05, 0x05, 0x05, 0x05}}, 6},
        {"big pao", {WEAVE_PAO, 4, 0x15, {0x15, 0x15, 0x15, 0x15}}, 9},
        {"small wei", {WEAVE_WEI, 3, 0x05, {0x05, 0x05, 0x05, 0}}, 3},
        {"big wei", {WEAVE_WEI, 3, 0x15, {0x15, 0x15, 0x15, 0}}, 6},
        {"small chou wei", {WEAVE_CHOUWEI, 3, 0x05, {0x05, 0x05, 0x05, 0}}, 3},
        {"big chou wei", {WEAVE_CHOUWEI, 3, 0x15, {0x15, 0x15, 0x15, 0}}, 6},
        {"small peng", {WEAVE_PENG, 3, 0x05, {0x05, 0x05, 0x05, 0}}, 1},
        {"big peng", {WEAVE_PENG, 3, 0x15, {0x15, 0x15, 0x15, 0}}, 3},
        {"small 1-2-3", {WEAVE_CHI, 3, 0x01, {0x01, 0x02, 0x03, 0}}, 3},
        {"big 1-2-3", {WEAVE_CHI, 3, 0x11, {0x11, 0x12, 0x13, 0}}, 6},
        {"3-2-1 descending", {WEAVE_CHI, 3, 0x03, {0x03, 0x02, 0x01, 0}}, 0},
        {"small 2-7-10", {WEAVE_CHI, 3, 0x02, {0x02, 0x07, 0x0A, 0}}, 3},
        {"big 2-7-10", {WEAVE_CHI, 3, 0x12, {0x12, 0x17, 0x1A, 0}}, 6},
        {"10-7-2 descending", {WEAVE_CHI, 3, 0x1A, {0x1A, 0x17, 0x12, 0}}, 0},
        {"other run", {WEAVE_CHI, 3, 0x14, {0x14, 0x15, 0x16, 0}}, 0},
        {"two and one", {WEAVE_CHI, 3, 0x11, {0x11, 0x11, 0x01, 0}}, 0},
        {"kind 0x18 drawn as chi", {0x18, 3, 0x01, {0x01, 0x02, 0x03, 0}}, 0},
        {"unknown kind", {0x10, 3, 0x11, {0x11, 0x11, 0x11, 0}}, 0},
    };
    for (const HuXiCase& c : cases) EXPECT_EQ(logic.GetWeaveHuXi(c.weave), c.expected) << c.name;
}

TEST(WeaveItemBytes, LayoutRoundTripsAndShortInputIsRefused)
{
    const tagWeaveItem weave{WEAVE_TI, 4, 0x17, {0x17, 0x17, 0x17, 0x17}};
    uint8_t bytes[tagWeaveItem::kByteSize];
    ASSERT_TRUE(weave.toBytes(bytes, sizeof(bytes)));
    // Seven bytes in field order: kind, card count, one card, then the four list cards.
    const uint8_t expected[] = {0x01, 0x04, 0x17, 0x17, 0x17, 0x17, 0x17};
    EXPECT_TRUE(std::equal(bytes, bytes + sizeof(bytes), expected));
    EXPECT_FALSE(weave.toBytes(bytes, sizeof(bytes) - 1));

    tagWeaveItem read{};
    ASSERT_TRUE(tagWeaveItem::fromBytes(bytes, sizeof(bytes), read));
    EXPECT_EQ(std::memcmp(&read, &weave, sizeof(weave)), 0);

    // The 0x55 filling shows whether a refused read wrote anything.
    tagWeaveItem untouched{0x55, 0x55, 0x55, {0x55, 0x55, 0x55, 0x55}};
    EXPECT_FALSE(tagWeaveItem::fromBytes(bytes, sizeof(bytes) - 1, untouched));
    EXPECT_FALSE(tagWeaveItem::fromBytes(nullptr, 0, untouched));
    EXPECT_EQ(untouched.weaveKind, 0x55);
}

TEST(WeaveItemBytes, ArraysNeedRoomForEveryWeave)
{
    uint8_t bytes[3 * tagWeaveItem::kByteSize];
    // Each byte holds its own position, so a field's value tells where it was read from. Weave 2
    // starts at 2 * 7 = 14, and its last card sits at 14 + 3 + 3 = 20.
    for (size_t i = 0; i < sizeof(bytes); ++i) bytes[i] = static_cast<uint8_t>(i);
    tagWeaveItem weaves[3] = {};
    // One byte short refuses the whole array, even the weaves that would have fitted.
    EXPECT_FALSE(tagWeaveItem::arrayFromBytes(bytes, sizeof(bytes) - 1, weaves, 3));
    EXPECT_EQ(weaves[0].weaveKind, 0);
    ASSERT_TRUE(tagWeaveItem::arrayFromBytes(bytes, sizeof(bytes), weaves, 3));
    EXPECT_EQ(weaves[2].weaveKind, 14);
    EXPECT_EQ(weaves[2].cardList[3], 20);
}

}  // namespace
