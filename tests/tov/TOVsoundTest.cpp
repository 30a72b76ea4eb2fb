// The table's sounds: each effect's file, the effect of every animation item, and the sound
// switch over all of them, the music's end excepted.

#include <gtest/gtest.h>

#include <functional>

#include "tests/tov/ViewFixture.h"
#include "tov/TOVsound.h"
#include "tov/TableMessages.h"

namespace tovtest {
namespace {

// Checks which audio calls the table's sound functions make, by reading the fixture's record of
// calls instead of listening to anything. The sound switch is a flag on the shared entity manager,
// and the tests flip it to show which functions obey it. Effects and the start of the music are
// held back while it is off, but stopping the music works either way. The record grows until it is
// cleared, so several checks compare totals over a series of calls.
class TOVsoundTest : public ViewFixture {};

TEST_F(TOVsoundTest, EachEffectPlaysItsFileOnlyWhileTheSoundIsOn)
{
    const struct {
        std::function<void()> play;
        const char* file;
    } effectsTable[] = {
        {TOVsound::gameBegain, "talk1.mp3"},     {TOVsound::ZhuangOutMusic, "talk2.mp3"},
        {TOVsound::SendCardMusic, "talk3.mp3"},  {TOVsound::TimeUpMusic, "talk6.mp3"},
        {TOVsound::huaCardMusic, "talk7.mp3"},   {TOVsound::SceneCutMusic, "talk19.mp3"},
        {TOVsound::TaskOverMusic, "talk20.mp3"}, {TOVsound::DaYingJiaMusic, "talk25.mp3"},
    };
    for (const auto& effect : effectsTable) {
        SCOPED_TRACE(effect.file);
        audio().clearRecord();
        // Set on every pass, because the previous one ended with the sound off.
        EntityMgr::instance()->m_bSoundOn = true;
        effect.play();
        EXPECT_EQ(effects(), std::vector<std::string>{effect.file});
        ASSERT_EQ(audio().callsOf("playEffect").size(), 1u);
        // Effects play once; a looping one would go on after its event.
        EXPECT_FALSE(audio().callsOf("playEffect")[0].loop);
        EntityMgr::instance()->m_bSoundOn = false;
        effect.play();
        // The record is not cleared between the two plays, so a count still at 1 shows that the
        // second made no call.
        EXPECT_EQ(effects().size(), 1u);
    }
}

TEST_F(TOVsoundTest, EveryAnimatedItemHasItsEffect)
{
    // A number of 0 stands for an item that must stay silent. The end of a game is listed twice
    // because its effect depends on whose it is: talk17 for the local player, talk22 for another.
    const struct {
        int kind;
        bool local;
        int number;
    } cases[] = {
        {LM_OUT_CARD, false, 8},  {LM_SEND_CARD, false, 9}, {LM_SUPPLE_CARD, true, 9}, {LM_OPERATE_NOTIFY, true, 10},
        {LM_PENG, false, 12},     {LM_CHI, false, 11},      {LM_CHI_BI, true, 11},     {LM_WEI, false, 14},
        {LM_CHOUWEI, false, 15},  {LM_TI, true, 13},        {LM_PAO, false, 16},       {LM_GAME_END_DRAW, true, 18},
        {LM_GAME_END, true, 17},  {LM_GAME_END, false, 22}, {LM_MY_TURN, true, 0},     {LM_TIMER, true, 0},
        {LM_LEFT_CARD, false, 0}, {LM_GIFT_BOX, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        audio().clearRecord();
        // The switch is not set here, so the test relies on finding it on at the start.
        TOVsound::palyActionMusic(c.kind, c.local);
        const std::vector<std::string> expected = c.number
            ? std::vector<std::string>{"talk" + std::to_string(c.number) + ".mp3"}
            : std::vector<std::string>{};
        // Comparing the whole list also catches a second effect played along with the right one.
        EXPECT_EQ(effects(), expected);
    }
}

TEST_F(TOVsoundTest, TheCardNamesAreSpokenInTheirVariants)
{
    // Card 15 has three variants, while 0 and 21 lie outside the range of spoken cards and have
    // none.
    EXPECT_EQ(TOVsound::cardSoundVariants(15), 3);
    EXPECT_EQ(TOVsound::cardSoundVariants(0), 0);
    EXPECT_EQ(TOVsound::cardSoundVariants(21), 0);
    for (unsigned pick = 0; pick < 3; ++pick) TOVsound::palyCardSound(15, 1, pick);
    // A pick beyond the variants is brought into range: 5 comes out as variant 1 for card 4. The
    // second argument chooses the file prefix, n for 1 and v for 2.
    TOVsound::palyCardSound(4, 2, 5);
    TOVsound::palyCardSound(21, 2, 0);
    TOVsound::palyCardSound(0, 2, 0);
    // Six calls leave four files, in calling order, since cards 21 and 0 play nothing.
    EXPECT_EQ(effects(), (std::vector<std::string>{"n15_0.OGG", "n15_1.OGG", "n15_2.OGG", "v4_1.OGG"}));
}

TEST_F(TOVsoundTest, TheMusicStartsOnlyWithTheSoundOnButAlwaysStops)
{
    TOVsound::begainBackMusic();
    ASSERT_EQ(audio().callsOf("playBackgroundMusic").size(), 1u);
    EXPECT_EQ(audio().currentMusic(), "gameBGM.ogg");
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());

    // Switched off while the music is still running, so that the stop is tested with the sound
    // off; otherwise muting could leave the music playing on.
    EntityMgr::instance()->m_bSoundOn = false;
    TOVsound::endBackMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    TOVsound::begainBackMusic();
    // Still the one call from the beginning: the second start was dropped before it reached the
    // audio engine.
    EXPECT_EQ(audio().callsOf("playBackgroundMusic").size(), 1u);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

}  // namespace
}  // namespace tovtest
