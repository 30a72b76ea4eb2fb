#include <gtest/gtest.h>

#include <string>

#include "foundation/TextFormat.h"

namespace {

TEST(TextFormat, PlaceholdersTakeTheValuesInOrderAndNothingElseIsRead)
{
    struct Case {
        const char* format;
        std::initializer_list<std::string> values;
        const char* expected;
    };
    const Case cases[] = {
        {"%d金币 × %d倍 = %d金币", {"500", "4", "2000"}, "500金币 × 4倍 = 2000金币"},
        {"您已拥有%s碎片%d块", {"50元话费充值卡", "3"}, "您已拥有50元话费充值卡碎片3块"},
        // A placeholder without a value stays empty; a value without a placeholder is unused.
        {"today %d, left %d", {"1"}, "today 1, left "},
        {"no placeholder", {"7"}, "no placeholder"},
        // Conversions other than %d and %s are plain text, never read as a format.
        {"%x %n %s %", {"v"}, "%x %n v %"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatText(c.format, c.values), c.expected) << c.format;
}

}  // namespace
