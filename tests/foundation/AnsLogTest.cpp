/*
 * Checks the text that AnsLog writes, by reading the log file back after the calls. An entry is a
 * header line with time and thread, a line with file and line number, and then the function name
 * and message run together. Tests use a fresh temporary folder, so the content can be compared
 * whole.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "foundation/AnsLog.h"
#include "tests/support/TempDir.h"

namespace {

using ans::debug::AnsLog;

std::string contentOf(const std::string& path)
{
    // Binary mode keeps line ends as they were written, so they can be compared exactly.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

const char* const kEntryPattern = R"(\d{4}/\d{2}/\d{2} - \d{2}:\d{2}:\d{2}::\d+ \(thread: \d+\)\n)";

TEST(AnsLog, EntryHasTimeThreadPlaceFunctionAndMessage)
{
    supporttest::TempDir dir;
    AnsLog log(dir.file("game.log"));
    const std::string entry = log.formatOut("loadScene", "Loading.cpp", 42, "picture %s: %d", "bg.png", 7);

    EXPECT_TRUE(std::regex_match(
        entry, std::regex(std::string(kEntryPattern) + R"(Loading\.cpp\(42\)\nloadScenepicture bg\.png: 7\n)")))
        << entry;
    // print(entry, true) adds the newline that separates entries.
    EXPECT_EQ(contentOf(dir.file("game.log")), entry + "\n");

    EXPECT_TRUE(log.printOut("f", "g.cpp", 1, "second"));
    const std::string content = contentOf(dir.file("game.log"));
    // rfind limited to position 0 is a starts-with test: the second entry was appended and the
    // first left intact.
    EXPECT_EQ(content.rfind(entry + "\n", 0), 0u);
    EXPECT_TRUE(std::regex_search(content, std::regex(R"(g\.cpp\(1\)\nfsecond\n\n$)")));
}

TEST(AnsLog, LongMessagesAreCutAtFormatLengthPlus99)
{
    supporttest::TempDir dir;
    AnsLog log(dir.file("cut.log"));
    const std::string longText(500, 'x');
    const std::string entry = log.formatOut("", "", 0, "%s", longText.c_str());
    // The limit depends on the format, not on the text: "%s" is 2 bytes, so 2 + 99 = 101 of the
    // 500 letters survive.
    EXPECT_NE(entry.find("(0)\n" + std::string(2 + 99, 'x') + "\n"), std::string::npos);
    EXPECT_EQ(entry.find(std::string(2 + 100, 'x')), std::string::npos);
}

TEST(AnsLog, SetPathTruncatesAndKeepsOldPathOnFailure)
{
    supporttest::TempDir dir;
    const std::string path = dir.write("old.log", "stale content");
    AnsLog log;
    // Setting a path empties an existing file at once, before anything is logged.
    ASSERT_TRUE(log.setPath(path));
    EXPECT_EQ(contentOf(path), "");
    EXPECT_FALSE(log.setPath(dir.file("missing/folder/x.log")));
    EXPECT_EQ(log.path(), path);
    EXPECT_TRUE(log.messageOut(true, "kept %d", 1));
    EXPECT_EQ(contentOf(path), "kept 1\n");
}

TEST(AnsLog, MessagesWithoutCloseAccumulateOnOneLine)
{
    supporttest::TempDir dir;
    AnsLog log(dir.file("parts.log"));
    EXPECT_TRUE(log.messageOut(false, "a%d", 1));
    EXPECT_TRUE(log.messageOut(false, "b"));
    EXPECT_TRUE(log.messageOut(true, "c"));
    EXPECT_EQ(contentOf(dir.file("parts.log")), "a1bc\n");
}

TEST(AnsLog, WithoutPathNothingIsWritten)
{
    AnsLog log;
    EXPECT_FALSE(log.print("lost", true));
    EXPECT_FALSE(log.printOut("f", "file", 1, "x"));
}

TEST(AnsLog, TimeTestFramesTheEntry)
{
    supporttest::TempDir dir;
    AnsLog log(dir.file("time.log"));
    // The returned clock value must be handed to timeTestEnd, which works out the elapsed time
    // from it.
    const std::clock_t start = log.timeTestBegin("deal", "Table.cpp", 9, "cards %d", 80);
    log.timeTestEnd(start);
    const std::string expected = "time test begin: " + std::string(59, '-') + "\n" + kEntryPattern +
        R"(Table\.cpp\(9\)\ndealcards 80\n)" + R"(test end\. waste time: \d+\.\d{6}s\n)" + std::string(66, '-') + "\n";
    const std::string content = contentOf(dir.file("time.log"));
    EXPECT_TRUE(std::regex_match(content, std::regex(expected))) << content;
}

}  // namespace
