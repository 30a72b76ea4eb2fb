/*
 * Checks that a new user record is all zero bytes and that its holder owns what it is given: a
 * different record frees the old one, while the same pointer is kept.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/GlobalUnits.h"

TEST(GlobalUnitsTest, ANewRecordIsZeroFilled)
{
    // Looks at every byte of the object, so a field with a non-zero default fails here.
    auto* record = new tagGlobalUserData();
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    std::size_t nonZero = 0;
    for (std::size_t i = 0; i < sizeof(*record); ++i) nonZero += bytes[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    delete record;
}

// The sanitizer build turns a leaked or doubly freed record into a failure.
TEST(GlobalUnitsTest, ALaterLoginReplacesAndFreesTheRecord)
{
    CGlobalUnits units;
    auto* first = new tagGlobalUserData();
    first->lGold = 100;
    // From here the holder owns the record, so the test deletes neither of the two.
    units.setGolbalUserData(first);
    units.setGolbalUserData(first);  // installing the held record again must not free it
    EXPECT_EQ(units.getGolbalUserData()->lGold, 100);

    auto* second = new tagGlobalUserData();
    second->lGold = 250;
    units.setGolbalUserData(second);
    EXPECT_EQ(units.getGolbalUserData(), second);
    EXPECT_EQ(units.getGolbalUserData()->lGold, 250);
}

TEST(GlobalUnitsTest, TheProgramWideObjectStartsEmpty)
{
    EXPECT_EQ(g_GlobalUnits.m_nLevelNoticeKind, 0);
    EXPECT_FALSE(g_GlobalUnits.m_bGiftBoxPending);
    EXPECT_EQ(g_GlobalUnits.m_szNoticeText[0], '\0');
    EXPECT_EQ(g_GlobalUnits.m_dwCouponPrice[3], 0u);
}
