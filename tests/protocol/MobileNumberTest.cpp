/*
 * Checks the phone number rules in three layers: a prefix test that ignores length, a digit test
 * that ignores both length and prefix, and the full test that needs eleven digits and a known
 * prefix together.
 */
#include <gtest/gtest.h>

#include <string>

#include "protocol/MobileNumber.h"

namespace {

TEST(MobileNumber, OnlyTheCarriersPrefixesAreTaken)
{
    struct Case {
        const char* text;
        bool prefix;
    };
    // Two digits settle 13, 15 and 18, while 14 and 17 need a third: 147 passes and 146 does not.
    const Case cases[] = {
        {"13", true},           {"15012345678", true}, {"18", true},          {"170", true},  {"1760", true},
        {"177", true},          {"178", true},         {"14512345678", true}, {"147", true},  {"12345678901", false},
        {"14012345678", false}, {"146", false},        {"148", false},        {"171", false}, {"175", false},
        {"179", false},         {"1", false},          {"", false},           {"a13", false}, {"16", false},
    };
    for (const Case& c : cases) EXPECT_EQ(protocol::hasMobilePrefix(c.text), c.prefix) << c.text;
}

TEST(MobileNumber, ANumberIsElevenDigitsWithAPrefix)
{
    // Empty text passes, so the length has to be checked separately.
    EXPECT_TRUE(protocol::isAllDigits(""));
    EXPECT_TRUE(protocol::isAllDigits("0123456789"));
    EXPECT_FALSE(protocol::isAllDigits("1380013800a"));
    EXPECT_FALSE(protocol::isAllDigits("１３８"));  // full-width digits are not digits

    EXPECT_TRUE(protocol::isMobileNumber("13800138000"));
    EXPECT_FALSE(protocol::isMobileNumber("1380013800"));  // ten digits
    EXPECT_FALSE(protocol::isMobileNumber("138001380001"));  // twelve
    EXPECT_FALSE(protocol::isMobileNumber("1380013800x"));
    // Eleven digits, refused for the prefix 12 alone.
    EXPECT_FALSE(protocol::isMobileNumber("12800138000"));
}

}  // namespace
