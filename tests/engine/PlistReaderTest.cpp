/*
 * Feeds parsePlist documents held in strings and checks both outcomes: a root dict whose values
 * are read through typed accessors, or no root and a reason in error. The malformed cases cover
 * structure, value syntax and nesting depth, and no files are involved.
 */
#include "engine/PlistReader.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(PlistReaderTest, ReadsEveryValueKind)
{
    const auto result = parsePlist(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>n</key><integer>-12</integer>
  <key>r</key><real>0.25</real>
  <key>s</key><string>a&amp;b</string>
  <key>t</key><true/>
  <key>f</key><false/>
  <key>list</key><array><integer>1</integer><string>x</string></array>
  <key>inner</key><dict><key>k</key><real>3</real></dict>
</dict></plist>)");
    // Asserted rather than expected, because the next line dereferences the root and a failed
    // parse has none.
    ASSERT_TRUE(result.root) << result.error;
    const PlistValue& root = *result.root;
    EXPECT_EQ(root.find("n")->integer(), -12);
    EXPECT_DOUBLE_EQ(root.find("r")->real(), 0.25);
    EXPECT_EQ(root.find("s")->string(), "a&b");
    EXPECT_TRUE(root.find("t")->boolean());
    EXPECT_FALSE(root.find("f")->boolean());
    EXPECT_EQ(root.find("list")->array().size(), 2u);
    EXPECT_DOUBLE_EQ(root.find("inner")->find("k")->real(), 3.0);
    EXPECT_DOUBLE_EQ(root.find("n")->real(), -12.0);  // an integer serves where a real is read
    EXPECT_EQ(root.find("absent"), nullptr);
}

TEST(PlistReaderTest, MalformedDocumentsAreRefusedWithAReason)
{
    // Numbers must be consumed whole and be finite: 12x is not read as 12, and nan is refused
    // although common number parsers take it.
    const char* bad[] = {
        "",
        "<plist version=\"1.0\"><dict><key>a</key><integer>1</integer>",  // cut off
        "<notplist><dict/></notplist>",
        "<plist version=\"1.0\"><array/></plist>",  // no top dict
        "<plist version=\"1.0\"><dict><key>a</key></dict></plist>",  // key without value
        "<plist version=\"1.0\"><dict><integer>1</integer></dict></plist>",  // value without key
        "<plist version=\"1.0\"><dict><key>a</key><integer>12x</integer></dict></plist>",
        "<plist version=\"1.0\"><dict><key>a</key><real>nan</real></dict></plist>",
        "<plist version=\"1.0\"><dict><key>a</key><date>2020</date></dict></plist>",
    };
    for (const char* text : bad) {
        const auto result = parsePlist(text);
        EXPECT_FALSE(result.root) << text;
        EXPECT_FALSE(result.error.empty()) << text;
    }
    // 41 dicts inside one another, with each tag closed and each key given a value, so the depth
    // is the only ground for refusal.
    std::string deep = "<plist version=\"1.0\"><dict>";
    for (int i = 0; i < 40; ++i) deep += "<key>k</key><dict>";
    for (int i = 0; i < 40; ++i) deep += "</dict>";
    deep += "</dict></plist>";
    EXPECT_FALSE(parsePlist(deep).root);
}

}  // namespace
