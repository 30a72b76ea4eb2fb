/*
 * Checks how sound names turn into files and how the audio engine records, plays and forwards
 * calls. The fixture points the resource root at a temporary folder of tiny fake sounds, drops the
 * backend and empties the call record before a test runs. The engine and the file utilities are
 * shared instances that outlive a test, so whatever a test changes in them has to be put back
 * before the next one.
 */
#include "TempDir.h"

#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

using namespace engine;
using enginetest::TempDir;

namespace {

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before it is overwritten; without the restore in TearDown, later tests would go on
        // looking for files in this test's folder.
        m_savedRoot = FileUtils::instance().resourceRoot();
        FileUtils::instance().setResourceRoot(assets.path());
        assets.write("both.mp3", "mp3");
        assets.write("both.wav", "wav");
        assets.write("click.wav", "wav");
        assets.write("theme.wav", "wav");
        assets.write("plain.ogg", "ogg");
        audio.setBackend(nullptr);
        audio.clearRecord();
    }
    void TearDown() override
    {
        // Stopping the music is itself recorded, so the record is cleared after the stops, not
        // before.
        audio.stopAllEffects();
        audio.stopBackgroundMusic(true);
        audio.clearRecord();
        FileUtils::instance().setResourceRoot(m_savedRoot);
    }

    TempDir assets;
    AudioEngine& audio = AudioEngine::instance();
    std::string m_savedRoot;
};

TEST_F(AudioTest, NamesResolveAsGivenThenAsWav)
{
    // A name whose file is absent is retried with its extension swapped for .wav, whatever the
    // letter case: click.OGG finds click.wav. A name without an extension is not extended, so
    // "click" gives an empty path.
    const struct {
        const char* name;
        const char* file;  // empty: no file
    } cases[] = {
        {"both.mp3", "both.mp3"},   // as given wins
        {"click.mp3", "click.wav"}, {"click.ogg", "click.wav"}, {"click.OGG", "click.wav"},
        {"plain.ogg", "plain.ogg"}, {"click.wav", "click.wav"},
        {"missing.mp3", ""},        {"click", ""}, {"../click.mp3", ""},
    };
    for (const auto& c : cases) {
        const std::string expected = *c.file ? assets.file(c.file) : "";
        EXPECT_EQ(resolveSoundPath(c.name), expected) << c.name;
    }
}

TEST_F(AudioTest, EveryCallIsRecordedWithItsNameLoopAndId)
{
    audio.playBackgroundMusic("theme.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    const unsigned first = audio.playEffect("click.mp3");
    const unsigned second = audio.playEffect("click.ogg", true);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    audio.stopEffect(second);
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    // The record keeps the name as requested, click.mp3, not the click.wav it resolves to. Calls
    // that concern no single effect carry id 0.
    const std::vector<AudioCall> expected = {
        {"playBackgroundMusic", "theme.mp3", true, 0, 0.0f},
        {"pauseBackgroundMusic", "", false, 0, 0.0f},
        {"resumeBackgroundMusic", "", false, 0, 0.0f},
        {"playEffect", "click.mp3", false, first, 0.0f},
        {"playEffect", "click.ogg", true, second, 0.0f},
        {"stopEffect", "", false, second, 0.0f},
        {"stopBackgroundMusic", "", false, 0, 0.0f},
    };
    EXPECT_EQ(audio.record(), expected);
    EXPECT_EQ(audio.activeEffects(), std::set<unsigned>{first});
    EXPECT_EQ(audio.callsOf("playEffect").size(), 2u);

    audio.clearRecord();
    EXPECT_TRUE(audio.record().empty());
}

TEST_F(AudioTest, MissingSoundIsRecordedLoggedAndNotPlayed)
{
    LogCapture capture;
    EXPECT_EQ(audio.playEffect("nothing.mp3"), 0u);
    audio.playBackgroundMusic("nothing.mp3", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // One log line per failed call: the effect and the music each mention the name once.
    EXPECT_EQ(capture.count("nothing.mp3"), 2u);
    ASSERT_EQ(audio.record().size(), 2u);
    EXPECT_EQ(audio.record()[0].name, "nothing.mp3");
    EXPECT_EQ(audio.record()[0].id, 0u);
}

TEST_F(AudioTest, BackendReceivesResolvedPathsAndClampedVolumes)
{
    // The engine takes ownership of the backend, so results are written through pointers to locals
    // the test can still read.
    struct Recording : SilentAudioBackend {
        std::vector<std::string>* paths;
        float* volume;
        bool playEffect(unsigned, const std::string& path, bool) override
        {
            paths->push_back(path);
            return true;
        }
        void setEffectsVolume(float v) override { *volume = v; }
    };
    std::vector<std::string> paths;
    float volume = -1.0f;
    auto backend = std::make_unique<Recording>();
    backend->paths = &paths;
    backend->volume = &volume;
    audio.setBackend(std::move(backend));

    audio.playEffect("click.OGG");
    audio.setEffectsVolume(3.0f);
    EXPECT_EQ(paths, std::vector<std::string>{assets.file("click.wav")});
    EXPECT_EQ(volume, 1.0f);
    EXPECT_EQ(audio.effectsVolume(), 1.0f);
    audio.setEffectsVolume(1.0f);
    // The backend points at locals of this test, so it must be gone before they are and before
    // TearDown stops the sounds.
    audio.setBackend(nullptr);
}

}  // namespace
