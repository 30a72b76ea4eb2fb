/*
 * Checks the string helpers in two forms: AnsString works on std::string, AnsCString writes into a
 * caller's buffer of a given size. Most tests run a table of inputs and expected results. The
 * tables fix the edge cases that callers may rely on, such as empty input, empty delimiters and
 * repeated matches, while the buffer tests fix where output is cut and that it stays terminated.
 */
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "foundation/AnsCString.h"
#include "foundation/AnsString.h"

namespace {

using ans::AnsCString;
using ans::AnsString;
using Pieces = std::vector<std::string>;

struct SplitCase {
    std::string text;
    std::string delimiter;
    bool trim;
    Pieces expected;
};

TEST(AnsStringSplit, CutsAtEveryDelimiterAndKeepsEmptyPieces)
{
    const SplitCase cases[] = {
        {"a?b?", "?", false, {"a", "b", ""}},
        {"", "?", false, {""}},
        {"?", "?", false, {"", ""}},
        {"??x", "?", false, {"", "", "x"}},
        {"plain", "?", false, {"plain"}},
        {" a ? b ", "?", false, {" a ", " b "}},
        {" a ? b ", "?", true, {"a", "b"}},
        {"金币?奖券", "?", false, {"金币", "奖券"}},
        {"a,b", "", false, {}},
    };
    for (const SplitCase& c : cases) {
        Pieces pieces;
        AnsString::split(pieces, c.text, c.delimiter, c.trim);
        EXPECT_EQ(pieces, c.expected) << '"' << c.text << "\" on \"" << c.delimiter << '"';
    }
}

// The list is not cleared first, so a caller reusing one must empty it itself.
TEST(AnsStringSplit, AppendsToWhatTheListHolds)
{
    Pieces pieces{"kept"};
    AnsString::split(pieces, "x?y", "?");
    EXPECT_EQ(pieces, (Pieces{"kept", "x", "y"}));
}

TEST(AnsStringTrim, RemovesOnlySpaces)
{
    struct Case {
        std::string text, left, right, both;
    };
    // Tabs count as content here, unlike in isWhiteSpace, which accepts them.
    const Case cases[] = {
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"  a b  ", "a b  ", "  a b", "a b"},
        {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},
    };
    for (const Case& c : cases) {
        const std::string& text = c.text;
        EXPECT_EQ(AnsString::ltrim(text), c.left) << '"' << text << '"';
        EXPECT_EQ(AnsString::rtrim(text), c.right) << '"' << text << '"';
        EXPECT_EQ(AnsString::trim(text), c.both) << '"' << text << '"';
        // A non-const string selects the overload that trims in place; the const reference above
        // selects the one returning a copy.
        std::string inPlace = c.text;
        AnsString::trim(inPlace);
        EXPECT_EQ(inPlace, c.both);

        char buffer[16];
        AnsCString::ltrim(buffer, sizeof buffer, text.c_str());
        EXPECT_STREQ(buffer, c.left.c_str());
        AnsCString::rtrim(buffer, sizeof buffer, text.c_str());
        EXPECT_STREQ(buffer, c.right.c_str());
        AnsCString::trim(buffer, sizeof buffer, text.c_str());
        EXPECT_STREQ(buffer, c.both.c_str());
    }
}

TEST(AnsStringReplace, ReplacesLeftToRightWithoutRescanningInsertions)
{
    struct Case {
        std::string text, from, to, expected;
    };
    // The search resumes behind the inserted text. "aaaa" with aa -> a has two matches and gives
    // "aa", which is not reduced again to "a". An empty search text changes nothing.
    const Case cases[] = {
        {"aaaa", "aa", "a", "aa"},
        {"a.b.c", ".", "/", "a/b/c"},
        {"abc", "", "x", "abc"},
        {"abc", "x", "y", "abc"},
        {"abab", "ab", "", ""},
        {"aaa", "a", "", ""},
        // A replacement containing what it replaces must terminate.
        {"aa", "a", "aa", "aaaa"},
        {"x", "x", "yx", "yx"},
    };
    for (const Case& c : cases) {
        const std::string& text = c.text;
        EXPECT_EQ(AnsString::replace(text, c.from, c.to), c.expected) << c.text << ": " << c.from << " -> " << c.to;
        EXPECT_EQ(AnsString::replace(text, c.from.c_str(), c.to.c_str()), c.expected);
    }
}

TEST(AnsCStringReplace, StopsWhenTheBufferIsFull)
{
    // Eight bytes hold seven characters and the terminator, exactly "a==b==c". The longer text
    // gives the same result because its tail no longer fits.
    char buffer[8];
    AnsCString::replace(buffer, sizeof buffer, "a-b-c", "-", "==");
    EXPECT_STREQ(buffer, "a==b==c");
    AnsCString::replace(buffer, sizeof buffer, "a-b-c-d", "-", "==");
    EXPECT_STREQ(buffer, "a==b==c");
    // A replacement may itself be cut: three characters of room take "a" and two of the four
    // equals signs.
    AnsCString::replace(buffer, 4, "a-b", "-", "====");
    EXPECT_STREQ(buffer, "a==");
}

TEST(AnsStringConversions, NumbersAndCase)
{
    EXPECT_EQ(AnsString::int2String(-42), "-42");
    EXPECT_EQ(AnsString::double2String(1.5), "1.500000");
    // Printed in full, 1e20 would take 21 digits, a point and six decimals, 28 characters; the
    // result is cut to 15.
    EXPECT_EQ(AnsString::double2String(1e20).size(), 15u);
    // An empty text counts as all digits, so callers that need a number must test for emptiness
    // separately.
    EXPECT_TRUE(AnsString::isDigit(""));
    EXPECT_TRUE(AnsString::isDigit("0123"));
    EXPECT_FALSE(AnsString::isDigit("12a"));
    // Only ASCII letters change; the bytes of a multi-byte character pass through untouched.
    EXPECT_EQ(AnsString::toUpper(std::string("aZ金1")), "AZ金1");
    std::string mixed = "AbC";
    AnsString::toLower(mixed);
    EXPECT_EQ(mixed, "abc");
    const std::vector<std::string> pieces{"a", "b", "c"};
    EXPECT_EQ(AnsString::join("/", pieces.begin(), pieces.end()), "a/b/c");
    // An empty range gives an empty text; a list also shows that join does not need random access
    // iterators.
    const std::list<std::string> none;
    EXPECT_EQ(AnsString::join("/", none.begin(), none.end()), "");
}

TEST(AnsCStringNumbers, ParsesSignAndFraction)
{
    EXPECT_EQ(AnsCString::string2Int("-12"), -12);
    EXPECT_EQ(AnsCString::string2Int("305"), 305);
    EXPECT_EQ(AnsCString::string2Int(""), 0);
    EXPECT_DOUBLE_EQ(AnsCString::string2Double("-0.5"), -0.5);
    EXPECT_DOUBLE_EQ(AnsCString::string2Double("+2.25"), 2.25);
    EXPECT_DOUBLE_EQ(AnsCString::string2Double("7"), 7.0);
    // Far too many digits wrap rather than overflow.
    (void)AnsCString::string2Int("99999999999999999999999");
}

TEST(AnsCStringPredicates, DigitsWhiteSpaceAndAffixes)
{
    EXPECT_TRUE(AnsCString::isDigit(""));
    EXPECT_FALSE(AnsCString::isDigit("-1"));
    EXPECT_TRUE(AnsCString::isWhiteSpace(" \t\r\n"));
    EXPECT_TRUE(AnsCString::isWhiteSpace(""));
    EXPECT_FALSE(AnsCString::isWhiteSpace(" x "));
    EXPECT_TRUE(AnsCString::isStartsWidth("card.png", "card"));
    // A text shorter than the prefix does not match, even though all its characters agree.
    EXPECT_FALSE(AnsCString::isStartsWidth("ca", "card"));
    EXPECT_TRUE(AnsCString::isEndsWidth("card.png", ".png"));
    EXPECT_FALSE(AnsCString::isEndsWidth("png", ".png"));
}

TEST(AnsCStringCase, CopiesAreBoundedAndTerminated)
{
    // Filled without a terminator, so the comparison below holds only if toUpper writes one
    // itself.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    AnsCString::toUpper(buffer, sizeof buffer, "abcdef");
    EXPECT_STREQ(buffer, "ABC");
    AnsCString::toLower(buffer, sizeof buffer, "Q");
    EXPECT_STREQ(buffer, "q");
    // With size 0 there is no room even for a terminator, so the buffer keeps its earlier "q".
    AnsCString::toLower(buffer, 0, "ignored");
    EXPECT_STREQ(buffer, "q");
}

}  // namespace
