// The desktop program's `--replay FILE`: a recorded hand played back offscreen with no server,
// and a file that is no replay refused with its reason before anything starts.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/Image.h"
#include "host/desktop/DesktopHost.h"
#include "tests/desktop/ScreenColours.h"
#include "tests/support/ReplayEntries.h"
#include "tests/support/TempDir.h"
#include "tov/ReplayFile.h"

using desktop::DesktopHost;
using desktop::HostOptions;
using desktoptest::distinctColours;
using replaytest::dealtHand;

namespace {

// A frame count and a spacing of 240 give a single screenshot, taken at the last frame, when the
// replay has had the longest time to show its table.
HostOptions replayRun(const supporttest::TempDir& data, const std::string& file)
{
    HostOptions options;
    options.offscreen = true;
    options.frames = 240;
    options.screenshotEvery = 240;
    options.dataDir = data.path();
    options.screenshotDir = data.file("shots");
    options.replayFile = file;
    return options;
}

}  // namespace

TEST(ReplayRunTest, ARecordedHandPlaysBackOffscreenWithoutAnyServer)
{
    supporttest::TempDir data;
    std::string error;
    // The hand is written with the game's own writer, so the run reads a real replay file from
    // disk and not data passed in memory.
    ASSERT_TRUE(saveReplayFile(data.file("hand.zpr"), dealtHand(), error)) << error;
    std::ostringstream out;
    DesktopHost host(replayRun(data, data.file("hand.zpr")), out);
    ASSERT_EQ(host.run(), 0) << out.str();
    EXPECT_NE(out.str().find("replaying "), std::string::npos) << out.str();
    // The servers' start would be announced in the output, so the absence of these words is the
    // sign that none was started.
    EXPECT_EQ(out.str().find("game server"), std::string::npos) << "no server starts for a replay";
    ASSERT_FALSE(host.screenshotsWritten().empty());
    engine::Image shot;
    ASSERT_TRUE(shot.initWithImageFile(host.screenshotsWritten().back()));
    EXPECT_GT(distinctColours(shot), 50u) << "the replay's table, not the loading screen's plain frame";
    // Kept beside the other screenshots for a person to look at.
    const std::string kept = std::string(ZIPAI_ASSET_DIR) + "/../screenshots/replay-desktop.png";
    // Copies the last screenshot byte by byte; binary mode keeps the PNG unchanged. Nothing is
    // asserted about the copy, so it does not decide the result of the test.
    std::ifstream from(host.screenshotsWritten().back(), std::ios::binary);
    std::ofstream(kept, std::ios::binary) << from.rdbuf();
}

TEST(ReplayRunTest, AFileThatIsNoReplayIsRefusedWithItsReason)
{
    supporttest::TempDir data;
    std::vector<uint8_t> bytes = writeReplay(dealtHand());
    // Keeps the first half of a valid replay. The file begins as a replay should, so the expected
    // reason is that it is incomplete.
    bytes.resize(bytes.size() / 2);
    std::string error;
    {
        // The inner block closes the stream, which flushes the bytes to disk before the host opens
        // the file.
        std::ofstream cut(data.file("cut.zpr"), std::ios::binary);
        cut.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::ostringstream out;
    DesktopHost host(replayRun(data, data.file("cut.zpr")), out);
    EXPECT_EQ(host.run(), 1);
    EXPECT_NE(out.str().find("cannot replay " + data.file("cut.zpr") + ": The replay file is incomplete."),
              std::string::npos)
        << out.str();
    // No frame at all was drawn, so the refusal came before the run began and not in the middle of
    // playback.
    EXPECT_EQ(host.framesDrawn(), 0u);
}
