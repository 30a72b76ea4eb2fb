// Picture lookup, thousands separators, face pictures and the click sound.
#include <gtest/gtest.h>

#include <climits>

#include "UiFixture.h"
#include "core/ScreenHelpers.h"
#include "core/StoredSettings.h"
#include "engine/SpriteFrameCache.h"

using uitest::UiFixture;

TEST(AddCommaToNumberTest, GroupsDigitsInThrees)
{
    const struct {
        std::int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {INT32_MAX, "2,147,483,647"},
        // The sign stays in front and is never taken for a digit of a group.
        {-5, "-5"},
        {-999, "-999"},
        {-1000, "-1,000"},
        {-123456, "-123,456"},
        {INT32_MIN, "-2,147,483,648"},
    };
    for (const auto& c : cases) EXPECT_EQ(addCommaToNumber(c.value), c.text) << c.value;
}

TEST(GetUserFaceTest, NamesThePictureOfFaceAndGender)
{
    const struct {
        std::int32_t face;
        std::uint32_t gender;
        const char* name;
    } cases[] = {
        {1, 1, "tx_boy0.png"},
        {8, 1, "tx_boy7.png"},
        {8, 2, "tx_girl7.png"},
        {0, 1, "tx_boy1.png"},
        {-6, 1, "tx_boy7.png"},
        {-7, 2, "tx_girl0.png"},
        {3, 0, "tx_girl2.png"},
        // Faces 9 to 28 are girls' pictures whatever the gender.
        {9, 1, "tx_girl1.png"},
        {21, 1, "tx_girl0.png"},
        {28, 2, "tx_girl7.png"},
        {20, 1, "tx_girl4.png"},
        {29, 1, ""},
        {INT32_MAX, 2, ""},
        {INT32_MIN, 1, "tx_boy1.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(CGlobalMath::getUserFace(c.face, c.gender), c.name) << c.face;
}

class ScreenHelpersTest : public UiFixture {};

TEST_F(ScreenHelpersTest, SpriteFrameFallsBackForUnknownNames)
{
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
    EXPECT_EQ(spriteFrame("kuang.png"), cache.spriteFrameByName("kuang.png"));
    ASSERT_NE(cache.spriteFrameByName(kFallbackFrameName), nullptr);
    EXPECT_EQ(spriteFrame("no-such-picture.png"), cache.spriteFrameByName(kFallbackFrameName));
    // A face number without a picture still shows something.
    EXPECT_EQ(spriteFrame(CGlobalMath::getUserFace(40, 1)), cache.spriteFrameByName(kFallbackFrameName));
    // Every face the rule can name is a real picture.
    for (int face = -8; face <= 28; ++face)
        for (std::uint32_t gender : {1u, 2u}) EXPECT_TRUE(cache.hasFrame(CGlobalMath::getUserFace(face, gender)));
}

TEST_F(ScreenHelpersTest, ButtonSoundPlaysOnlyWhileTheSwitchIsOn)
{
    playButtonSound();  // never set: off
    EXPECT_EQ(buttonClicks(), 0u);
    ASSERT_TRUE(stored_settings::setSoundOn(true));
    playButtonSound();
    EXPECT_EQ(buttonClicks(), 1u);
    ASSERT_TRUE(stored_settings::setSoundOn(false));
    playButtonSound();
    EXPECT_EQ(buttonClicks(), 1u);
}
