/*
 * Checks how text becomes lines, sizes and quads, for labels drawn with a font and for labels cut
 * from a strip of digits. Expected sizes come from the same FontRegistry that measures the labels,
 * so they follow the font in use, while the wrapping rules are also tested with made-up rulers
 * that give exact numbers. Drawing is checked by visiting a label with a recorder and reading the
 * source and placed rectangles of its quads. The strip tests put files, textures and frames into
 * shared caches and have to take them out again.
 */
#include "RenderRecorder.h"
#include "tests/support/TempDir.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/FontRegistry.h"
#include "engine/Image.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelTTF.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

using namespace engine;
using enginetest::RenderRecorder;

namespace {

constexpr const char* kFont = "HelveticaNeue-Bold";

// The result of measure() is not checked: a failure shows up as a width of 0, which the
// comparisons then catch.
int widthOf(const std::string& text, float size = 20)
{
    int w = 0, h = 0;
    FontRegistry::instance().measure(kFont, size, text, w, h);
    return w;
}

class LabelTest : public ::testing::Test {
protected:
    // The director is shared by the whole process, so its state is dropped after each test.
    void TearDown() override { Director::instance().reset(); }
};

TEST_F(LabelTest, CjkTextIsMeasuredWithTheRealFont)
{
    LabelTTF* label = LabelTTF::create("等待其他玩家", kFont, 20);
    ASSERT_NE(label, nullptr);
    const Size size = label->getContentSize();
    EXPECT_EQ(size.width, static_cast<float>(widthOf("等待其他玩家")));
    EXPECT_GE(size.width, 6 * 15.0f) << "six ideographs are drawn, not boxes of nothing";
    EXPECT_EQ(size.height, static_cast<float>(FontRegistry::instance().lineSkip(kFont, 20)));

    // Each setString() must be reflected by the very next size query, with no visit in between.
    label->setString("等待");
    EXPECT_LT(label->getContentSize().width, size.width);
    label->setString("");
    // Empty text has no height either, not the height of one blank line.
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    label->setString("a\nbb");
    EXPECT_EQ(label->lines(), (std::vector<std::string>{"a", "bb"}));
    EXPECT_EQ(label->getContentSize().height, 2.0f * FontRegistry::instance().lineSkip(kFont, 20));
}

TEST_F(LabelTest, BoxWrapsCjkByCharacterAndOtherTextByWord)
{
    // Two points of slack let four characters fit while a fifth, at least 15 wide, does not. Ten
    // characters therefore break as 4, 4 and 2.
    const float boxWidth = static_cast<float>(widthOf("中文中文") + 2);
    LabelTTF* cjk = LabelTTF::create("中文中文中文中文中文", kFont, 20, Size(boxWidth, 60), TextHAlignment::Left,
                                     TextVAlignment::Center);
    EXPECT_EQ(cjk->getContentSize(), Size(boxWidth, 60)) << "a label with a box measures the box";
    EXPECT_EQ(cjk->lines(), (std::vector<std::string>{"中文中文", "中文中文", "中文"}));

    // One point of slack keeps "hello world" on the first line; adding " again" would overflow.
    const float wordBox = static_cast<float>(widthOf("hello world") + 1);
    LabelTTF* words =
        LabelTTF::create("hello world again and again", kFont, 20, Size(wordBox, 0), TextHAlignment::Left);
    for (const std::string& line : words->lines()) {
        EXPECT_LE(widthOf(line), wordBox) << line;
        // The space at a break belongs to neither line. front() and back() also need the lines to
        // be non-empty.
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
    }
    EXPECT_EQ(words->lines().front(), "hello world");
    EXPECT_EQ(words->getContentSize().height,
              static_cast<float>(words->lines().size() * FontRegistry::instance().lineSkip(kFont, 20)))
        << "a box of zero height grows with its lines";

    // A word wider than the box still breaks, between characters.
    const auto narrow = wrapText("abcdefgh", 30, [](const std::string& s) { return static_cast<int>(s.size()) * 10; });
    // At 10 a character three fit in 30, so eight characters give 3, 3 and 2.
    EXPECT_EQ(narrow, (std::vector<std::string>{"abc", "def", "gh"}));
    // Mixed: Latin words stay whole, CJK characters break anywhere.
    const auto mixed =
        wrapText("ab 中文字", 40, [](const std::string& s) { return static_cast<int>(utf8Length(s)) * 10; });
    // The ruler counts characters, not bytes: "ab 中" is 4 characters and exactly fills 40, which
    // still counts as fitting. Measured in bytes, the three-byte ideograph would have overflowed.
    EXPECT_EQ(mixed, (std::vector<std::string>{"ab 中", "文字"}));
}

// No line starts with the punctuation that closes a phrase: the mark goes down with the
// character or word before it, even when that makes the line above shorter.
TEST(WrapTextTest, ClosingPunctuationStaysWithWhatItCloses)
{
    // Each character is 10 wide. In the first case four characters fit in 40, but the fifth is
    // "!", so 运 moves down with both marks. In "abc，de" the comma is the fourth character and
    // still fits, so nothing moves. In "!!中文" the marks open the text and have nothing before them
    // to join.
    const auto byCharacter = [](const std::string& s) { return static_cast<int>(utf8Length(s)) * 10; };
    const struct {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"中文好运!!", 40, {"中文好", "运!!"}}, {"中文字，好", 30, {"中文", "字，好"}},
        {"一二三。", 30, {"一二", "三。"}},     {"ab cd!", 40, {"ab", "cd!"}},
        {"abc，de", 40, {"abc，", "de"}},       {"!!中文", 30, {"!!中", "文"}},
    };
    for (const auto& c : cases) EXPECT_EQ(wrapText(c.text, c.width, byCharacter), c.lines) << c.text;
}

TEST_F(LabelTest, LinesAreAlignedInTheBoxAndRenderedOnceUntilTheTextChanges)
{
    LabelTTF* label = LabelTTF::create("ab", kFont, 20, Size(200, 100), TextHAlignment::Right, TextVAlignment::Bottom);
    // With the anchor at the corner and the position left alone, the box covers x 0 to 200 and y 0
    // to 100, so placed coordinates can be read as places in the box.
    label->setAnchorPoint(Vec2(0, 0));
    label->setColor(Color3B(255, 201, 14));
    RenderRecorder recorder;
    label->visit(recorder);
    ASSERT_EQ(recorder.quads.size(), 1u);
    const Rect placed = RenderRecorder::placed(recorder.quads[0]);
    // Right alignment puts the end of the text on the box's right edge: left edge plus text width
    // is 200.
    EXPECT_NEAR(placed.getMinX() + widthOf("ab"), 200, 1.0);
    EXPECT_NEAR(placed.getMinY(), 0, 1.0);
    EXPECT_EQ(recorder.quads[0].tint, Color3B(255, 201, 14));

    const unsigned layouts = label->layoutCount();
    const Texture* drawn = recorder.quads[0].texture;
    // Setting the text it already has must not lay out again; the second visit reuses the same
    // texture.
    label->setString("ab");
    label->visit(recorder);
    EXPECT_EQ(label->layoutCount(), layouts);
    EXPECT_EQ(recorder.quads[1].texture, drawn);

    label->setHorizontalAlignment(TextHAlignment::Left);
    label->setVerticalAlignment(TextVAlignment::Top);
    label->visit(recorder);
    const Rect topLeft = RenderRecorder::placed(recorder.quads[2]);
    EXPECT_NEAR(topLeft.getMinX(), 0, 0.01);
    // y grows upwards, so the top line's lower edge lies one line height below 100.
    EXPECT_NEAR(topLeft.getMinY(), 100 - FontRegistry::instance().lineSkip(kFont, 20), 0.01);

    label->setString("abc");
    EXPECT_GT(label->layoutCount(), layouts);
}

TEST_F(LabelTest, InvalidUtf8IsCountedByteByByteAndDoesNotCrash)
{
    // Five units: "a", "中", the stray byte ff, the byte e4, and "z". e4 would open a three-byte
    // character, but "z" can't continue one, so e4 counts alone and "z" is not swallowed.
    EXPECT_EQ(utf8Length("a中\xff\xe4z"), 5u);
    EXPECT_EQ(utf8Characters("中文").size(), 2u);
    LabelTTF* label = LabelTTF::create("bad \xff\xfe text", kFont, 16, Size(30, 0), TextHAlignment::Left);
    EXPECT_FALSE(label->lines().empty());
    RenderRecorder recorder;
    label->visit(recorder);
}

TEST_F(LabelTest, DigitStripLabelMeasuresAndPicksGlyphsFromTheFirstCharacter)
{
    supporttest::TempDir assets;
    const std::string savedRoot = FileUtils::instance().resourceRoot();
    // Lets the label load the strip by its bare name from the temporary folder. The old root goes
    // back at the end of the test.
    FileUtils::instance().setResourceRoot(assets.path());
    Image strip;  // 13 glyphs of 4 x 6: "+" "," "-" "." "/" "0" ... "7"
    strip.initWithRGBA(52, 6, std::vector<unsigned char>(52 * 6 * 4, 255));
    ASSERT_TRUE(strip.saveToPNG(assets.file("shuzi.png")));

    LabelAtlas* label = LabelAtlas::create("+1,2", "shuzi.png", 4, 6, '+');
    ASSERT_NE(label, nullptr);
    // Four characters of 4 make 16; the height is that of one glyph.
    EXPECT_EQ(label->getContentSize(), Size(16, 6));
    label->setString("-9");  // "9" lies past the strip's end: it keeps its place, shows nothing
    EXPECT_EQ(label->getContentSize(), Size(8, 6));
    EXPECT_EQ(label->glyphIndex('+'), 0);
    // The index is the distance from the first character: '0' is 48 and '+' is 43, giving 5. '9'
    // would be 14, past the last index 12, and '*' comes before '+', so both give -1.
    EXPECT_EQ(label->glyphIndex('0'), 5);
    EXPECT_EQ(label->glyphIndex('9'), -1);
    EXPECT_EQ(label->glyphIndex('*'), -1);

    RenderRecorder recorder;
    label->setString("0-");
    label->visit(recorder);
    ASSERT_EQ(recorder.quads.size(), 2u);
    // Glyph 5 starts at 5 * 4 = 20 in the strip, and '-' is glyph 2, at 8. On screen the second
    // character stands at 4 whatever its glyph.
    EXPECT_EQ(recorder.quads[0].sourceRect, Rect(20, 0, 4, 6));
    EXPECT_EQ(recorder.quads[1].sourceRect, Rect(8, 0, 4, 6));
    EXPECT_EQ(RenderRecorder::placed(recorder.quads[1]), Rect(4, 0, 4, 6));

    LogCapture capture;
    // Creation fails with null for a missing file, for a glyph width of 0, and for a glyph 60 high
    // on a strip 6 high.
    EXPECT_EQ(LabelAtlas::create("1", "absent.png", 4, 6, '0'), nullptr);
    EXPECT_EQ(LabelAtlas::create("1", "shuzi.png", 0, 6, '0'), nullptr);
    EXPECT_EQ(LabelAtlas::create("1", "shuzi.png", 4, 60, '0'), nullptr);
    // The cache outlives the test, and its entry came from a folder that is about to go.
    TextureCache::instance().removeAll();
    FileUtils::instance().setResourceRoot(savedRoot);
}

TEST_F(LabelTest, DigitStripFrameTrimmedInItsSheetKeepsEveryGlyphInItsPlace)
{
    // Three glyphs of 4 x 6 drawn on a 12 x 6 strip; the sheet kept the part from x 1 to 12 and
    // from the top down to y 4, at (100, 50) of its texture: the first glyph lost its left column,
    // all of them their two bottom rows.
    Image sheet;
    sheet.initWithRGBA(128, 64, std::vector<unsigned char>(128 * 64 * 4, 255));
    Texture* texture = TextureCache::instance().addImage(&sheet, "trimmed-sheet");
    ASSERT_NE(texture, nullptr);
    // The offset runs from the centre of the full strip, (6, 3), to the centre of the kept part,
    // (6.5, 4), which gives (0.5, 1).
    SpriteFrame* frame = SpriteFrame::create(texture, Rect(100, 50, 11, 4), false, Vec2(0.5f, 1), Size(12, 6));
    ASSERT_NE(frame, nullptr);
    SpriteFrameCache::instance().addSpriteFrame(frame, "trimmed-digits.png");

    LabelAtlas* label = LabelAtlas::create("012", "trimmed-digits.png", 4, 6, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(12, 6));
    RenderRecorder recorder;
    label->visit(recorder);
    ASSERT_EQ(recorder.quads.size(), 3u);
    // The first glyph covers x 0 to 4 of the strip, of which 1 to 4 was kept: 3 wide, drawn from x
    // 1. The second starts at 4 on the strip, so at 100 + 4 - 1 = 103 in the sheet. The two lost
    // bottom rows lift each quad to y 2.
    EXPECT_EQ(recorder.quads[0].sourceRect, Rect(100, 50, 3, 4));
    EXPECT_EQ(RenderRecorder::placed(recorder.quads[0]), Rect(1, 2, 3, 4));
    EXPECT_EQ(recorder.quads[1].sourceRect, Rect(103, 50, 4, 4));
    EXPECT_EQ(RenderRecorder::placed(recorder.quads[1]), Rect(4, 2, 4, 4));
    EXPECT_EQ(recorder.quads[2].sourceRect, Rect(107, 50, 4, 4));
    EXPECT_EQ(RenderRecorder::placed(recorder.quads[2]), Rect(8, 2, 4, 4));
    // The frame is registered by name in a shared cache, so it would otherwise stay there for
    // later tests.
    SpriteFrameCache::instance().removeSpriteFrameByName("trimmed-digits.png");
    TextureCache::instance().removeAll();
}

}  // namespace
