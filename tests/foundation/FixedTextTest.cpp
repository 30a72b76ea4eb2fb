// Texts cut to a number of bytes: never inside a UTF-8 character, and marked when shortened.
#include <gtest/gtest.h>

#include "foundation/FixedText.h"

namespace {

TEST(ShortenedText, CutsOnlyLongerTextsAndNeverInsideACharacter)
{
    const std::string forty(40, 'a');
    const struct {
        const char* name;
        std::string text;
        std::size_t longest, kept;
        std::string shown;
    } cases[] = {
        {"40 bytes of 40", forty, 40, 36, forty},
        {"41 bytes of 40", forty + "b", 40, 36, std::string(36, 'a') + "..."},
        {"empty", "", 12, 12, ""},
        {"a cut after a whole character", "abc张三丰李", 12, 12, "abc张三丰..."},
        {"a cut inside the fourth character", "ab张三丰李", 12, 12, "ab张三丰..."},
        {"a cut inside the first character", "张三丰", 2, 1, "..."},
        // Phrases of three-byte characters: thirteen are 39 bytes and stay whole; fourteen are
        // cut to twelve characters, 36 bytes.
        {"13 characters", "快点吧我等到花儿都谢了吧！", 40, 36, "快点吧我等到花儿都谢了吧！"},
        {"14 characters", "快点吧我等到花儿都谢了吧快！", 40, 36, "快点吧我等到花儿都谢了吧..."},
    };
    for (const auto& c : cases) EXPECT_EQ(shortenedText(c.text, c.longest, c.kept), c.shown) << c.name;
    EXPECT_EQ(utf8Prefix("ab张", 4), "ab");
    EXPECT_EQ(utf8Prefix("ab张", 5), "ab张");
    EXPECT_EQ(utf8Prefix("ab张", 50), "ab张");
}

}  // namespace
