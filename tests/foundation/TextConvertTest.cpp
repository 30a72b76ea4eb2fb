#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/Gb2312Table.h"
#include "foundation/TextConvert.h"

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

// Runs the table converter over `gb`; returns the UTF-8 written and reports the bytes consumed.
std::string tableConvert(const std::string& gb, std::size_t& consumed, std::size_t outputSize = 1024)
{
    std::vector<char> output(outputSize + 1, '#');
    consumed = gb.size();
    std::size_t written = outputSize;
    EXPECT_EQ(utf::msf_xchr_gb_to_utf8(gb.data(), consumed, output.data(), written), 0);
    EXPECT_LE(written, outputSize);
    EXPECT_EQ(output[outputSize], '#') << "wrote past the given size";
    return std::string(output.data(), written);
}

std::string tableConvert(const std::string& gb)
{
    std::size_t consumed;
    std::string utf8 = tableConvert(gb, consumed);
    EXPECT_EQ(consumed, gb.size());
    return utf8;
}

// The C library's own answer for one GB2312 character, or "" when it has none.
std::string iconvConvert(iconv_t converter, const std::string& gb)
{
    char input[2] = {gb[0], gb[1]};
    char output[8];
    char* in = input;
    char* out = output;
    std::size_t inLeft = 2, outLeft = sizeof output;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) return "";
    return std::string(output, out - output);
}

// Converts with utf_gb_convert into a zeroed buffer, as every caller does.
std::string convert(const char* from, const char* to, const std::string& input, int* result = nullptr)
{
    char output[256] = {};
    const int length = utf::utf_gb_convert(from, to, output, sizeof output - 1, input.data(), input.size());
    if (result) *result = length;
    return length < 0 ? std::string() : std::string(output, length);
}

TEST(Gb2312Table, EveryPositionAgreesWithIconv)
{
    iconv_t converter = iconv_open("UTF-8", "GB2312");
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
    int assigned = 0;
    for (int row = 0; row < utf::kGb2312Rows; ++row) {
        for (int column = 0; column < utf::kGb2312Columns; ++column) {
            const std::string gb{static_cast<char>(0xA1 + row), static_cast<char>(0xA1 + column)};
            const std::string expected = iconvConvert(converter, gb);
            if (!expected.empty()) ++assigned;
            ASSERT_EQ(tableConvert(gb), expected.empty() ? kReplacement : expected)
                << "row " << row << " column " << column;
        }
    }
    iconv_close(converter);
    // 6763 hanzi and 682 other characters.
    EXPECT_EQ(assigned, 7445);
}

TEST(Gb2312Table, MixedTextWithAsciiAndPadding)
{
    // "庄家" then ASCII and the zero padding of a fixed-size field.
    const std::string gb = std::string("\xD7\xAF\xBC\xD2") + "A1" + std::string(3, '\0');
    EXPECT_EQ(tableConvert(gb), std::string("庄家A1") + std::string(3, '\0'));
}

TEST(Gb2312Table, LoneLeadByteAtTheEndIsNotConsumed)
{
    std::size_t consumed;
    EXPECT_EQ(tableConvert("ab\xBD", consumed), "ab");
    EXPECT_EQ(consumed, 2u);
}

TEST(Gb2312Table, SequencesOutsideTheTableBecomeReplacementAndTheWalkGoesOn)
{
    const std::pair<std::string, std::string> cases[] = {
        {"\xF8\xA1"
         "x",
         kReplacement + "x"},  // lead byte past the last row
        {"\xFF\xFF"
         "x",
         kReplacement + "x"},
        {"\xA2\xA1"
         "x",
         kReplacement + "x"},  // unassigned position inside the rows
        {"\x81\x40", "\xC2\x81@"},  // bytes up to 0xA0 are code points
        {"\xB0\x40"
         "x",
         kReplacement + "x"},  // GBK trail byte
        {"\xB0\x21"
         "x",
         kReplacement + "x"},  // ASCII is not a trail byte
        {std::string("\xB0\0x", 3), kReplacement + "x"},  // nor is NUL: no read before the table
    };
    for (const auto& [gb, utf8] : cases) EXPECT_EQ(tableConvert(gb), utf8);
}

TEST(Gb2312Table, StopsBeforeACharacterThatDoesNotFit)
{
    // "金币": two three-byte characters; five bytes of room take only the first.
    std::size_t consumed;
    EXPECT_EQ(tableConvert("\xBD\xF0\xB1\xD2", consumed, 5), "金");
    EXPECT_EQ(consumed, 2u);
    EXPECT_EQ(tableConvert("a\xBD\xF0", consumed, 0), "");
    EXPECT_EQ(consumed, 0u);
}

TEST(UtfGbConvert, ChineseRoundTrip)
{
    const std::string utf8 = "提偎跑碰吃胡，庄家赢了12个金币和3张奖券！";
    const std::string gb = convert("utf-8", "gb2312", utf8);
    EXPECT_EQ(gb.size(), 2 * 19 + 3);
    EXPECT_EQ(convert("gb2312", "utf-8", gb), utf8);
    EXPECT_EQ(tableConvert(gb), utf8);
}

TEST(UtfGbConvert, InvalidSequencesAreDroppedAndIncompleteEndStops)
{
    // 0xFF is no GB2312 byte; the lone lead byte at the end is incomplete.
    EXPECT_EQ(convert("gb2312", "utf-8",
                      "a\xFF"
                      "b\xBD\xF0\xB1"),
              "ab金");
    // A character GB2312 lacks is dropped, the rest is kept.
    EXPECT_EQ(convert("utf-8", "gb2312", "a😀b"), "ab");
}

TEST(UtfGbConvert, Failures)
{
    int result = 0;
    convert("utf-8", "gb2312", "", &result);
    EXPECT_EQ(result, utf::kConvertEmptyInput);
    convert("no-such-charset", "utf-8", "abc", &result);
    EXPECT_EQ(result, utf::kConvertEmptyInput);

    char small[5] = {};
    EXPECT_EQ(utf::utf_gb_convert("utf-8", "gb2312", small, 4, "金币金币", std::strlen("金币金币")),
              utf::kConvertOutputFull);
}

}  // namespace
