// The desktop program's `--replay FILE`: a recorded hand played back offscreen with no server,
// and a file that is no replay refused with its reason before anything starts.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/Image.h"
#include "host/desktop/DesktopHost.h"
#include "protocol/GameProtocol.h"
#include "tests/support/TempDir.h"
#include "tov/ReplayFile.h"

using desktop::DesktopHost;
using desktop::HostOptions;

namespace {

ReplayEntry player(ReplayEntryKind kind, uint32_t id, uint16_t chair, const char* name)
{
    ReplayEntry entry;
    entry.kind = kind;
    entry.user.dwUserID = id;
    entry.user.wTableID = 7;
    entry.user.wChairID = chair;
    entry.user.cbGender = 1;
    entry.user.lGold = 20000;
    entry.user.wFaceID = 3;
    entry.user.cbUserStatus = 5;
    std::strncpy(entry.user.szName, name, sizeof entry.user.szName - 1);
    return entry;
}

ReplayEntry message(uint32_t milliseconds, uint16_t sub, std::vector<uint8_t> payload)
{
    ReplayEntry entry;
    entry.kind = ReplayEntryKind::GameMessage;
    entry.milliseconds = milliseconds;
    entry.code = sub;
    entry.payload = std::move(payload);
    return entry;
}

// The local player on chair 1 with two others, and the deal of his 20 cards.
ReplayHand dealtHand()
{
    ReplayHand hand;
    hand.entries.push_back(player(ReplayEntryKind::LocalPlayer, 1, 1, "me"));
    hand.entries.push_back(player(ReplayEntryKind::SeatedPlayer, 2, 2, "left"));
    hand.entries.push_back(player(ReplayEntryKind::SeatedPlayer, 3, 0, "right"));
    protocol::CMD_S_GameStart start;
    start.wBankerUser = start.wCurrentUser = 1;
    for (uint8_t i = 0; i < 20; ++i) start.cbCardData[i] = static_cast<uint8_t>(i < 10 ? i + 1 : 0x11 + i - 10);
    start.cbFirstCard = 0x05;
    hand.entries.push_back(message(100, protocol::SUB_S_GAME_START, start.encode()));
    return hand;
}

std::size_t distinctColours(const engine::Image& image)
{
    std::set<std::uint32_t> colours;
    const auto& pixels = image.pixels();
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8) {
            const std::size_t at = (static_cast<std::size_t>(y) * image.width() + x) * 4;
            colours.insert(pixels[at] | pixels[at + 1] << 8 | pixels[at + 2] << 16);
        }
    return colours.size();
}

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
    ASSERT_TRUE(saveReplayFile(data.file("hand.zpr"), dealtHand(), error)) << error;
    std::ostringstream out;
    DesktopHost host(replayRun(data, data.file("hand.zpr")), out);
    ASSERT_EQ(host.run(), 0) << out.str();
    EXPECT_NE(out.str().find("replaying "), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("game server"), std::string::npos) << "no server starts for a replay";
    ASSERT_FALSE(host.screenshotsWritten().empty());
    engine::Image shot;
    ASSERT_TRUE(shot.initWithImageFile(host.screenshotsWritten().back()));
    EXPECT_GT(distinctColours(shot), 50u) << "the replay's table, not the loading screen's plain frame";
    // Kept beside the other screenshots for a person to look at.
    const std::string kept = std::string(ZIPAI_ASSET_DIR) + "/../screenshots/replay-desktop.png";
    std::ifstream from(host.screenshotsWritten().back(), std::ios::binary);
    std::ofstream(kept, std::ios::binary) << from.rdbuf();
}

TEST(ReplayRunTest, AFileThatIsNoReplayIsRefusedWithItsReason)
{
    supporttest::TempDir data;
    std::vector<uint8_t> bytes = writeReplay(dealtHand());
    bytes.resize(bytes.size() / 2);
    std::string error;
    {
        std::ofstream cut(data.file("cut.zpr"), std::ios::binary);
        cut.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::ostringstream out;
    DesktopHost host(replayRun(data, data.file("cut.zpr")), out);
    EXPECT_EQ(host.run(), 1);
    EXPECT_NE(out.str().find("cannot replay " + data.file("cut.zpr") + ": The replay file is incomplete."),
              std::string::npos)
        << out.str();
    EXPECT_EQ(host.framesDrawn(), 0u);
}
