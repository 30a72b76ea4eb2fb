/*
 * Checks how the audio engine turns the names a game uses into files, keeps a record of calls and
 * passes work on to a backend. The engine is a single shared instance, so the fixture points the
 * resource root at a temporary folder, detaches the backend and clears the record before a test
 * starts. Most tests then run without a backend and read results back from the record. Two attach
 * one: a small recording backend that shows what arrives, and the SDL mixer on generated WAV data.
 */
#include "tests/support/TempDir.h"

#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MixerAudioBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;
using supporttest::TempDir;

namespace {

class AudioTest : public ::testing::Test {
protected:
    // The file contents are plain words, not sound. That is enough because the tests using these
    // names only resolve paths and never decode them. The record is cleared last, so a test sees
    // only its own calls.
    void SetUp() override
    {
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
    // The stops come before clearRecord because stopping is itself recorded. The old root is put
    // back last, while the temporary folder still exists.
    void TearDown() override
    {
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
    // A name that exists is used as it is, so both.mp3 does not become both.wav. Otherwise the
    // extension is swapped for .wav: click.OGG gives click.wav. A name without an extension, such
    // as click, gets none added and resolves to nothing.
    const struct {
        const char* name;
        const char* file;  // empty: no file
    } cases[] = {
        {"both.mp3", "both.mp3"},  // as given wins
        {"click.mp3", "click.wav"},
        {"click.ogg", "click.wav"},
        {"click.OGG", "click.wav"},
        {"plain.ogg", "plain.ogg"},
        {"click.wav", "click.wav"},
        {"missing.mp3", ""},
        {"click", ""},
        {"../click.mp3", ""},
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

    // Id 0 means nothing was played, so a started effect must have another id. Only the second
    // call loops, hence the set holding just that id.
    const unsigned first = audio.playEffect("click.mp3");
    const unsigned second = audio.playEffect("click.ogg", true);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(audio.loopingEffects(), std::set<unsigned>{second});
    audio.stopEffect(second);
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    // The record keeps the name the game passed, theme.mp3, and not the theme.wav it resolves to.
    // Fields a call does not use stay at "", false or 0. The isBackgroundMusicPlaying queries
    // leave no entry.
    const std::vector<AudioCall> expected = {
        {"playBackgroundMusic", "theme.mp3", true, 0, 0.0f}, {"pauseBackgroundMusic", "", false, 0, 0.0f},
        {"resumeBackgroundMusic", "", false, 0, 0.0f},       {"playEffect", "click.mp3", false, first, 0.0f},
        {"playEffect", "click.ogg", true, second, 0.0f},     {"stopEffect", "", false, second, 0.0f},
        {"stopBackgroundMusic", "", false, 0, 0.0f},
    };
    EXPECT_EQ(audio.record(), expected);
    EXPECT_TRUE(audio.loopingEffects().empty());
    EXPECT_EQ(audio.callsOf("playEffect").size(), 2u);

    audio.clearRecord();
    EXPECT_TRUE(audio.record().empty());
}

TEST_F(AudioTest, AGameThatPlaysForHoursKeepsOnlyItsLatestCalls)
{
    // The id doubles as a serial number for the calls. With a limit of 100, ids 0 to 999 would be
    // sent, and between 100 and 199 entries ending in 999 would remain.
    for (std::size_t i = 0; i < 10 * AudioEngine::kRecordKept; ++i) audio.stopEffect(static_cast<unsigned>(i));
    const std::vector<AudioCall>& record = audio.record();
    EXPECT_GE(record.size(), AudioEngine::kRecordKept);
    EXPECT_LT(record.size(), 2 * AudioEngine::kRecordKept);
    EXPECT_EQ(record.back().id, 10 * AudioEngine::kRecordKept - 1) << "the latest call is kept";
    // Ids that rise by one, together with the last id checked above, prove that the kept entries
    // are an unbroken run of the newest calls. ASSERT stops at the first gap instead of reporting
    // each one.
    for (std::size_t i = 1; i < record.size(); ++i) ASSERT_EQ(record[i].id, record[i - 1].id + 1) << "in order";
}

TEST_F(AudioTest, MissingSoundIsRecordedLoggedAndNotPlayed)
{
    LogCapture capture;
    EXPECT_EQ(audio.playEffect("nothing.mp3"), 0u);
    audio.playBackgroundMusic("nothing.mp3", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // One log line for the effect and one for the music, both carrying the name that was asked
    // for.
    EXPECT_EQ(capture.count("nothing.mp3"), 2u);
    // Must be an ASSERT, since the next lines index into the record.
    ASSERT_EQ(audio.record().size(), 2u);
    EXPECT_EQ(audio.record()[0].name, "nothing.mp3");
    EXPECT_EQ(audio.record()[0].id, 0u);
}

TEST_F(AudioTest, BackendReceivesResolvedPathsAndClampedVolumes)
{
    // The engine takes ownership of the backend, so results are written through pointers to locals
    // that the test can still read. Both pointers must be set before the backend is handed over.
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
    // Lies outside the clamped range, so a later 1.0 can only have come from the backend call.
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
    // The volume lives in the shared engine and would carry over to later tests. The backend is
    // then detached while the locals it points to are still alive.
    audio.setEffectsVolume(1.0f);
    audio.setBackend(nullptr);
}

// Half a second of a quiet tone as 16-bit mono PCM.
std::string toneWav()
{
    // 4000 samples of two bytes each, so 8000 bytes of data.
    const int rate = 8000, samples = rate / 2;
    std::string data;
    for (int i = 0; i < samples; ++i) {
        // A square wave that changes sign after 8 samples. A full period is 16 samples, which at
        // 8000 samples a second is 500 Hz.
        const auto value = static_cast<std::int16_t>((i / 8 % 2) ? 800 : -800);
        // WAV stores the low byte first: 800 is 0x0320 and goes out as 0x20, 0x03.
        data.push_back(static_cast<char>(value & 0xFF));
        data.push_back(static_cast<char>((value >> 8) & 0xFF));
    }
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    auto le16 = [](std::uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
    // The RIFF size counts what follows it: 36 bytes of header plus the data, here 8036. The
    // format fields are PCM, one channel, the rate, bytes per second (16000), bytes per sample
    // frame (2) and bits per sample (16).
    return "RIFF" + le32(36 + static_cast<std::uint32_t>(data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
        le32(rate) + le32(rate * 2) + le16(2) + le16(16) + "data" + le32(static_cast<std::uint32_t>(data.size())) +
        data;
}

TEST_F(AudioTest, MixerBackendPlaysWavFilesOnTheDummyDevice)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);  // never the machine's real sound card
    auto backend = MixerAudioBackend::open();
    if (!backend) GTEST_SKIP() << "no audio device, not even the dummy one";
    assets.write("tone.wav", toneWav());
    assets.write("broken.wav", "RIFF nonsense");
    const std::string tone = assets.file("tone.wav");

    EXPECT_EQ(backend->decodedEffectBytes(), 0u);
    EXPECT_TRUE(backend->preloadEffect(tone));
    // Kept for comparison: playing the preloaded tone must leave this total unchanged, which shows
    // that the decoded copy is reused.
    const std::size_t decoded = backend->decodedEffectBytes();
    EXPECT_GT(decoded, 0u);
    EXPECT_TRUE(backend->playEffect(1, tone, true));
    EXPECT_EQ(backend->decodedEffectBytes(), decoded) << "a sound played again is not decoded again";
    EXPECT_TRUE(backend->playEffect(2, tone, false));
    backend->stopEffect(1);
    backend->stopEffect(99);  // unknown ids are ignored
    backend->pauseAllEffects();
    backend->resumeAllEffects();
    backend->unloadEffect(tone);
    EXPECT_EQ(backend->decodedEffectBytes(), 0u);
    EXPECT_TRUE(backend->playMusic(tone, true));
    backend->pauseMusic();
    backend->resumeMusic();
    backend->stopMusic(true);

    // Starts only now, so the two lines counted below come from the two failed plays and not from
    // the steps above.
    LogCapture capture;
    EXPECT_FALSE(backend->playEffect(3, assets.file("broken.wav"), false));
    EXPECT_FALSE(backend->playMusic(assets.file("absent.wav"), false));
    EXPECT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(backend->decodedEffectBytes(), 0u) << "a file that does not decode holds nothing";

    // Through the engine, with the name the game uses.
    audio.setBackend(std::move(backend));
    // The non-zero id shows the whole path working: tone.mp3 resolves to tone.wav and the mixer
    // accepts it.
    EXPECT_NE(audio.playEffect("tone.mp3"), 0u);
    // TearDown does not detach a backend, so the test does it here.
    audio.setBackend(nullptr);
}

}  // namespace
