/*
 * Checks that font names resolve to files and that text is measured through the registry's shared
 * instance. The first test compares measurements with loose bounds; the second registers a name
 * whose file can't be opened and watches the log. Nothing here undoes that registration.
 */
#include "engine/FontRegistry.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(FontRegistryTest, GameFontNamesMeasureWithTheCjkFontWithoutAWindow)
{
    FontRegistry& fonts = FontRegistry::instance();
    EXPECT_EQ(fonts.fontFileFor("HelveticaNeue-Bold"), FontRegistry::kDefaultFontFile);
    EXPECT_EQ(fonts.fontFileFor("GeezaPro"), FontRegistry::kDefaultFontFile);
    EXPECT_EQ(fonts.fontFileFor("Whatever"), FontRegistry::kDefaultFontFile);

    int oneW = 0, oneH = 0, twoW = 0, twoH = 0;
    ASSERT_TRUE(fonts.measure("HelveticaNeue-Bold", 20, "中", oneW, oneH));
    ASSERT_TRUE(fonts.measure("HelveticaNeue-Bold", 20, "中文", twoW, twoH));
    EXPECT_GE(oneW, 15);
    EXPECT_NEAR(twoW, 2 * oneW, 2);
    EXPECT_GE(oneH, 20);
    // Both names map to the default file, and 20.2 and 20 are close enough to share one entry.
    EXPECT_EQ(fonts.font("GeezaPro", 20.2f), fonts.font("HelveticaNeue-Bold", 20)) << "one open font per file and size";
    EXPECT_GT(fonts.lineSkip("x", 20), 0);
}

TEST(FontRegistryTest, MissingFontFileFailsOnceWithALogLine)
{
    FontRegistry& fonts = FontRegistry::instance();
    fonts.setFontFile("Broken", "/nonexistent/font.ttf");
    LogCapture capture;
    int w = -1, h = -1;
    EXPECT_FALSE(fonts.measure("Broken", 12, "abc", w, h));
    EXPECT_FALSE(fonts.measure("Broken", 12, "abc", w, h));
    // w started at -1, so the 0 was written by the failed call.
    EXPECT_EQ(w, 0);
    EXPECT_EQ(capture.count("/nonexistent/font.ttf"), 1u);
}

}  // namespace
