/*
 * Checks the table of screen texts and the XML reader. The asset tests use the shared ConfigMgr
 * and the real texts, comparing the printf conversions in them with those the callers pass, since
 * a mismatch would make printf read wrong arguments. The XML tests write small files into a
 * temporary folder and open them through a reader of their own. They fix when a lookup gives null,
 * when it gives an empty text, and that a file is parsed only once.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "engine/Log.h"
#include "foundation/ConfigMgr.h"
#include "foundation/TinyXmlReader.h"
#include "tests/support/TempDir.h"

namespace {

// Every key a screen asks for, with the printf conversions its caller passes, in order.
struct TextKey {
    const char* key;
    // Conversions are joined without separators, so "%s%d" means a string followed by an integer;
    // empty means the text is used as it stands.
    const char* conversions;
};

// When a caller's arguments change in number, type or order, its entry here and the text must
// change with them.
const TextKey kScreenKeys[] = {
    {"t24", ""},       {"t26", ""},    {"t41", ""},   {"t53", ""},       {"t54", ""},
    {"t56", ""},       {"t57", ""},    {"t65", "%s"},  // hu xi caption around a run of spaces
    {"t67", ""},       {"t70", ""},    {"t81", "%d"},  // table charge
    {"t83", ""},       {"t86", ""},    {"t90", ""},   {"t91", "%d%d%d"},  // gold: base, multiplier, total
    {"t92", "%d%d%d"},  // coupons: base, multiplier, total
    {"t93", ""},       {"t94", "%s"},  // fragment name
    {"t95", "%s%d"},  // fragment name, count
    {"t96", ""},       {"t97", ""},    {"t98", ""},   {"t99", ""},       {"t108", ""},
    {"t120", ""},      {"t121", ""},   {"t122", ""},  {"t123", ""},      {"t124", ""},
    {"t125", ""},      {"t152", "%d"},  // free-reward value
    {"t153", ""},      {"t154", ""},   {"t155", ""},  {"t156", ""},      {"t160", ""},
    {"t161", "%s"},  // top-up card name
    {"t164", "%d"},  // gold
    {"t165", "%d"},  // coupon price
    {"t166", "%s%s"},  // two line breaks
    {"t167", ""},      {"t168", ""},   {"t169", ""},  {"t170", ""},      {"t171", ""},
    {"t172", ""},      {"t173", ""},   {"t174", ""},  {"t175", ""},      {"t176", ""},  // exchange status 0..3
    {"t177", ""},      {"t180", ""},   {"t181", ""},  {"t182", ""},      {"t183", ""},
    {"t184", ""},      {"t185", ""},   {"t186", ""},  {"t190", ""},      {"t198", ""},
    {"t199", ""},      {"t200", "%s"},  // version
    {"t201", "%d%d"},  // coupons, gold they are worth
    {"t202", "%d"},  // QQ coins
    {"t203", ""},      {"t204", ""},   {"t205", ""},  {"t206", ""},      {"t207", ""},
    {"t208", ""},      {"t209", "%d"},  // prize amount
    {"t210", "%d%d"},  // coupons, gold they are worth
    {"t211", ""},      {"t212", ""},   {"t213", ""},  {"t214", ""},      {"t215", ""},
    {"t216", ""},      {"t217", "%d"},  // relief count
    {"t800", ""},      {"t801", ""},   {"t802", ""},  {"t803", ""},      {"t804", ""},
    {"t805", ""},      {"t806", ""},   {"t807", ""},  {"t808", ""},
};

// Collects the conversions in order and drops the text between them: "x %d of %s" gives "%d%s".
// Flags, width, precision and length stay in the result, so "%5d" would not match an entry of
// "%d".
std::string conversionsOf(const std::string& text)
{
    // Static, so the expression is compiled once and not for each key. It accepts "%%" too, which
    // therefore shows up as a difference from the table.
    static const std::regex conversion(R"(%[-+ #0]*[0-9]*(\.[0-9]+)?(hh|h|ll|l)?[diouxXcsfeEgGp%])");
    std::string found;
    // A default-constructed iterator marks the end of the matches.
    for (std::sregex_iterator it(text.begin(), text.end(), conversion), end; it != end; ++it) found += it->str();
    return found;
}

TEST(TextAsset, EveryScreenKeyIsPresentWithTheConversionsItsCallerPasses)
{
    ConfigMgr* texts = ConfigMgr::instance();
    for (const TextKey& entry : kScreenKeys) {
        const char* text = texts->text(entry.key);
        // Asserted rather than expected, because the checks below read through the pointer.
        ASSERT_NE(text, nullptr) << entry.key;
        EXPECT_STRNE(text, "") << entry.key;
        EXPECT_EQ(conversionsOf(text), entry.conversions) << entry.key << ": " << text;
        // A stray "%" would be read as a conversion by the caller's printf.
        EXPECT_EQ(std::string(text).find('%') == std::string::npos, std::string(entry.conversions).empty())
            << entry.key;
    }
}

TEST(TextAsset, PhrasesFitTheChatLabelUncut)
{
    // The phrase label cuts texts over 40 bytes.
    for (int number = 0; number <= 5; ++number) {
        // Builds the keys t180 to t185.
        const std::string key = "t" + std::to_string(180 + number);
        const char* text = ConfigMgr::instance()->text(key.c_str());
        ASSERT_NE(text, nullptr) << key;
        // strlen counts bytes, not characters: thirteen three-byte characters take 39 and still
        // fit.
        EXPECT_LE(std::strlen(text), 40u) << key;
    }
}

TEST(TextTable, MissingKeyGivesNullAndTextsStayPut)
{
    ConfigMgr* texts = ConfigMgr::instance();
    EXPECT_EQ(texts, ConfigMgr::instance());
    EXPECT_EQ(texts->text("t99999"), nullptr);
    EXPECT_EQ(texts->text(nullptr), nullptr);
    const char* first = texts->text("t56");
    // Pointer equality, not just equal text: a repeated lookup returns the same storage, so a
    // screen may hold on to the pointer across lookups.
    EXPECT_EQ(texts->text("t56"), first);
    EXPECT_STREQ(first, "金币");
}

// A new reader for each test means that no document parsed by an earlier test is still cached.
class XmlFiles : public ::testing::Test {
protected:
    supporttest::TempDir m_dir;
    TinyXmlReader m_reader;
};

TEST_F(XmlFiles, EachFileIsReadAndParsedOnce)
{
    const std::string path = m_dir.write("text.xml", "<r><t1>first</t1></r>");
    TinyXMLDocument* document = m_reader.open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_STREQ(document->readString("t1"), "first");

    // The file changes on disk, but the reader answers from the document it already parsed, so the
    // old text is still returned.
    m_dir.write("text.xml", "<r><t1>second</t1></r>");
    EXPECT_EQ(m_reader.open(path), document);
    EXPECT_STREQ(m_reader.open(path)->readString("t1"), "first");
}

TEST_F(XmlFiles, LookupRules)
{
    // Only direct children of the root are found, whatever the root is called, and the first of
    // two equal names wins. Spaces are kept and entities decoded. An element without text of its
    // own, empty or holding only another element, gives null just like a missing one.
    const std::string path = m_dir.write("text.xml",
                                         "<anyroot>\n"
                                         "  <t1>  spaced  text </t1>\n"
                                         "  <t2>gold &amp; coupons &lt;3&gt;</t2>\n"
                                         "  <t3></t3>\n"
                                         "  <t4><inner>x</inner></t4>\n"
                                         "  <t5>first</t5><t5>second</t5>\n"
                                         "  <outer><t6>nested</t6></outer>\n"
                                         "</anyroot>");
    TinyXMLDocument* document = m_reader.open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_STREQ(document->readString("t1"), "  spaced  text ");
    EXPECT_STREQ(document->readString("t2"), "gold & coupons <3>");
    EXPECT_EQ(document->readString("t3"), nullptr);
    EXPECT_EQ(document->readString("t4"), nullptr);
    EXPECT_STREQ(document->readString("t5"), "first");
    EXPECT_EQ(document->readString("t6"), nullptr);
    EXPECT_EQ(document->readString("missing"), nullptr);
}

TEST_F(XmlFiles, DataCountsUpToTheFirstNul)
{
    // The explicit length keeps the NUL at offset 20 and seven bytes behind it; without it the
    // string would end at the NUL and test nothing.
    const std::string path = m_dir.write("nul.xml", std::string("<r><t1>kept</t1></r>\0<garbage", 28));
    EXPECT_STREQ(m_reader.open(path)->readString("t1"), "kept");
}

TEST_F(XmlFiles, UnreadableOrBrokenFilesGiveEmptyDocuments)
{
    engine::LogCapture log;
    const std::string broken = m_dir.write("broken.xml", "<r><t1>unclosed</r>");
    // One file does not exist and the other has mismatched tags; both take the same path and log
    // one root node error each.
    for (const std::string& path : {m_dir.file("absent.xml"), broken}) {
        TinyXMLDocument* document = m_reader.open(path);
        ASSERT_NE(document, nullptr) << path;
        // Any lookup in such a document gives an empty text, not the null that a missing key gives
        // in a good one, so a null check does not reveal the failure.
        EXPECT_STREQ(document->readString("t1"), "") << path;
    }
    EXPECT_EQ(log.count("read root node error"), 2u);
}

// Unlike an unreadable file, an empty path gives no document at all, so the result of open must be
// checked before use.
TEST_F(XmlFiles, EmptyPathIsRefused)
{
    engine::LogCapture log;
    EXPECT_EQ(m_reader.open(""), nullptr);
    EXPECT_EQ(log.count("can not read xml file"), 1u);
}

}  // namespace
