/*
 * Runs the whole desktop host without a window inside the test process, then judges it by its exit
 * code, its output stream, its screenshots and the state it leaves behind. A run is limited by a
 * frame count from offscreenRun or by the frame driver, which ends it once the start screen shows.
 * Every test works in its own temporary folder, but the director, the entity manager, the user
 * settings and the quit signal belong to the process. A run must therefore tear the game down, and
 * a test that raises the quit signal must clear it, or the next run starts from what was left.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <sstream>

#include "core/BuildSettings.h"
#include "core/EntityMgr.h"
#include "engine/Director.h"
#include "engine/Image.h"
#include "engine/Scheduler.h"
#include "engine/UserSettings.h"
#include "host/autoplay/FrameDriver.h"
#include "host/autoplay/ScreenReader.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/DeviceIdentity.h"
#include "host/desktop/EmbeddedServers.h"
#include "host/desktop/QuitSignal.h"
#include "msgDispatch/MsgDispatch.h"
#include "tests/desktop/ScreenColours.h"
#include "tests/support/TempDir.h"
#include "ui/StartLayer.h"

using desktop::DesktopHost;
using desktop::HostOptions;

namespace {

using desktoptest::distinctColours;

// Chooses between launching the game itself and the bench scene, which offscreenRun turns on
// through benchScene.
enum class Shows { Game, BusyScene };

// Screenshots go to "shots" inside the test's own folder, so a test can name the files it expects.
// When the spacing is larger than the frame count, no spaced screenshot falls due.
HostOptions offscreenRun(const supporttest::TempDir& data, unsigned frames, unsigned every, Shows shows = Shows::Game)
{
    HostOptions options;
    options.benchScene = shows == Shows::BusyScene;
    options.offscreen = true;
    options.frames = frames;
    options.screenshotEvery = every;
    options.dataDir = data.path();
    options.screenshotDir = data.file("shots");
    return options;
}

// Ends the run once the start screen shows, noting whether the network pump of the dispatcher
// runs then. Fails at once when no scene runs at all, and after five minutes of real time (the
// memory check runs this many times slower) without the start screen.
class UntilTheStartScreen : public autoplay::FrameDriver {
public:
    // Called after each frame. The order matters: a run without a scene fails before the screen is
    // searched, and the time limit counts only while the start screen is still missing.
    Verdict afterFrame(const autoplay::FrameFacts& facts) override
    {
        if (!engine::Director::instance().getRunningScene()) return Verdict::Failed;
        if (autoplay::ScreenReader::topmost<StartLayer>()) {
            const MsgDispatch* dispatch = EntityMgr::instance()->getMsgDispatch();
            // Asks the scheduler whether the dispatcher is registered for updates. Without a
            // dispatcher the answer is false, so the test fails instead of reading through a null
            // pointer.
            pumpRuns = dispatch && engine::Director::instance().getScheduler().hasUpdate(dispatch);
            reached = true;
            return Verdict::Done;
        }
        return facts.seconds > 300 ? Verdict::Failed : Verdict::Continue;
    }
    std::string report() const override
    {
        return reached ? "at the start screen\n" : autoplay::ScreenReader::describe() + "no start screen\n";
    }

    bool reached = false;
    bool pumpRuns = false;
};

}  // namespace

TEST(OffscreenRunTest, TheBusySceneIsDrawnIntoScreenshotsEveryKFramesAndAtTheEnd)
{
    supporttest::TempDir data;
    std::ostringstream out;
    DesktopHost host(offscreenRun(data, 25, 10, Shows::BusyScene), out);
    ASSERT_EQ(host.run(), 0) << out.str();

    EXPECT_EQ(host.framesDrawn(), 25u);
    // With 25 frames and a spacing of 10, shots fall due at 10 and 20, and the last frame adds 25.
    // The frame number is padded to five digits.
    const std::vector<std::string> expected = {data.file("shots/frame-00010.png"), data.file("shots/frame-00020.png"),
                                               data.file("shots/frame-00025.png")};
    ASSERT_EQ(host.screenshotsWritten(), expected);
    for (const std::string& path : expected) {
        SCOPED_TRACE(path);
        engine::Image shot;
        ASSERT_TRUE(shot.initWithImageFile(path));
        EXPECT_EQ(shot.width(), 854);
        EXPECT_EQ(shot.height(), 480);
        EXPECT_GT(distinctColours(shot), 50u) << "a table, cards and labels, not a blank frame";
    }
    EXPECT_NE(out.str().find("decoded textures"), std::string::npos) << out.str();
}

TEST(OffscreenRunTest, TheGameLaunchesWithTheHostsFactsAndEmbeddedServersThenStopsThem)
{
    supporttest::TempDir data;
    HostOptions options = offscreenRun(data, 6, 3);
    options.appVersion = "3.1.4";
    options.channel = "test-channel";
    std::ostringstream out;
    DesktopHost host(options, out);
    ASSERT_EQ(host.run(), 0) << out.str();

    EntityMgr* entities = EntityMgr::instance();
    EXPECT_EQ(entities->m_strVersion, "3.1.4");
    EXPECT_EQ(entities->m_strSpreader, "test-channel");
    EXPECT_TRUE(desktop::DeviceIdentity::isWellFormed(host.deviceId()));
    EXPECT_EQ(entities->m_strDeviceId, host.deviceId());
    // Loading from the same folder must find the id the run stored; a newly made one would differ
    // from the host's.
    EXPECT_EQ(desktop::DeviceIdentity::loadOrCreate(data.path()), host.deviceId()) << "kept for the next run";
    // What the run keeps (the id that recovers passwords, the log, every account) is its user's.
    for (const char* name :
         {desktop::DeviceIdentity::kFileName, DesktopHost::kLogFileName, desktop::EmbeddedServers::kDatabaseFileName}) {
        struct stat status {};
        ASSERT_EQ(::stat(data.file(name).c_str(), &status), 0) << name;
        // The mask drops the file type bits and leaves the permissions: 0600 lets the owner read
        // and write and gives nobody else access.
        EXPECT_EQ(status.st_mode & 0777, 0600u) << name;
    }

    // Frames 3 and 6 are shot. Frame 6 is both on the spacing and the last one, and it must be
    // written once, not twice.
    ASSERT_EQ(host.screenshotsWritten().size(), 2u);
    engine::Image last;
    ASSERT_TRUE(last.initWithImageFile(host.screenshotsWritten().back()));
    EXPECT_GT(distinctColours(last), 20u) << "the loading screen, not a blank frame";
    EXPECT_NE(out.str().find("embedded"), std::string::npos) << out.str();
    // A run can override the port that loginServerPort() reports, so getting the built-in constant
    // back shows that the override did not outlive the servers.
    EXPECT_EQ(build_settings::loginServerPort(), build_settings::LOGIN_SERVER_PORT)
        << "the servers are stopped and the override is gone";
    EXPECT_FALSE(engine::Director::instance().getRunningScene()) << "the game was torn down";
}

// The host made anew in a process that stays (as a phone's activity is while the library stays
// loaded): each run launches the whole game, on its own data folder, against its own servers.
TEST(OffscreenRunTest, ASecondRunInTheSameProcessLaunchesTheGameAgain)
{
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        supporttest::TempDir data;
        HostOptions options;
        options.offscreen = true;
        options.speed = 4;
        options.dataDir = data.path();
        options.screenshotDir = data.file("shots");
        // A spacing far beyond the length of the run keeps it from stopping for pictures. No frame
        // count is set either, so the driver decides when the run ends.
        options.screenshotEvery = 1000000;
        std::ostringstream out;
        UntilTheStartScreen driver;
        {
            // The host gets only a pointer to the driver, so the driver is declared outside this
            // block and outlives it. The block destroys the host before the checks and before the
            // next round makes another.
            DesktopHost host(options, out);
            host.setFrameDriver(&driver);
            ASSERT_EQ(host.run(), 0) << out.str();
        }
        EXPECT_TRUE(driver.reached) << out.str();
        EXPECT_TRUE(driver.pumpRuns) << "the connection is read every frame";
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the settings path begins with this run's folder.
        EXPECT_EQ(engine::UserSettings::instance().filePath().rfind(data.path(), 0), 0u)
            << "the settings are the run's own: " << engine::UserSettings::instance().filePath();
        EXPECT_FALSE(engine::Director::instance().getRunningScene()) << "the game was torn down";
    }
}

TEST(OffscreenRunTest, ServersThatCannotStartBesideTheLoadingEndTheRunWithTheReason)
{
    supporttest::TempDir data;
    desktop::EmbeddedServers occupant;
    std::string error;
    ASSERT_TRUE(occupant.start(data.file("other.db"), 0, error)) << error;
    HostOptions options = offscreenRun(data, 300, 1000);
    // The port is read from servers that are already running, so it is certain to be taken when
    // the host's own servers try to use it.
    options.loginPort = occupant.loginPort();
    std::ostringstream out;
    DesktopHost host(options, out);
    EXPECT_EQ(host.run(), 1);
    EXPECT_NE(out.str().find("the embedded servers cannot start"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(std::to_string(occupant.loginPort())), std::string::npos) << out.str();
    EXPECT_LT(host.framesDrawn(), 300u) << "it stops as soon as the failure is known";
    EXPECT_FALSE(engine::Director::instance().getRunningScene()) << "the game was torn down";
}

TEST(OffscreenRunTest, AnUnusableDataFolderStopsTheStartWithAReason)
{
    supporttest::TempDir data;
    const std::string blocker = data.write("file", "not a folder");
    HostOptions options = offscreenRun(data, 1, 1);
    // A path below a regular file can never become a folder, whatever rights the user has, so
    // creating it is bound to fail.
    options.dataDir = blocker + "/inside";
    std::ostringstream out;
    DesktopHost host(options, out);
    EXPECT_EQ(host.run(), 1);
    EXPECT_NE(out.str().find("cannot create the data folder"), std::string::npos) << out.str();
    EXPECT_EQ(host.framesDrawn(), 0u);
}

TEST(OffscreenRunTest, CtrlCOrAKillEndsTheRunAtTheNextFrameInsteadOfKillingIt)
{
    // The handler must be in place before the first raise: the default action of both signals
    // would end the test process.
    desktop::QuitSignal::install();
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // Clearing in each round keeps the flag set by SIGINT from passing as proof that SIGTERM
        // was received.
        desktop::QuitSignal::clear();
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_TRUE(desktop::QuitSignal::received()) << "the process is still here to see it";
    }
    supporttest::TempDir data;
    std::ostringstream out;
    DesktopHost host(offscreenRun(data, 1000, 10, Shows::BusyScene), out);
    // The SIGTERM of the last round is still noted, so the run ends before the first of its 1000
    // frames. It counts as an orderly end with exit code 0, not as a failure.
    EXPECT_EQ(host.run(), 0) << out.str();
    EXPECT_EQ(host.framesDrawn(), 0u);
    // A flag left set would end the next host run in this process just as early.
    desktop::QuitSignal::clear();
}

// With the payment sandbox the run says so at start and in every frame: a red badge in the
// bottom right corner, over the game.
TEST(OffscreenRunTest, ASandboxRunNamesTheSandboxOnScreenFromTheFirstFrame)
{
    supporttest::TempDir data;
    HostOptions options = offscreenRun(data, 3, 3);
    options.sandboxPayments = true;
    std::ostringstream out;
    DesktopHost host(options, out);
    ASSERT_EQ(host.run(), 0) << out.str();
    EXPECT_NE(out.str().find("PAYMENT SANDBOX"), std::string::npos) << out.str();
    EXPECT_FALSE(host.payDisplay().usesSandbox()) << "let go with the servers";
    ASSERT_FALSE(host.screenshotsWritten().empty());
    engine::Image shot;
    ASSERT_TRUE(shot.initWithImageFile(host.screenshotsWritten().back()));
    // Index of the pixel 4 rows up from the bottom and 40 columns in from the right, at four bytes
    // a pixel. In a shot of 854 by 480 that is (476 * 854 + 814) * 4 = 1629272. The byte there is
    // red and the next one green.
    const std::size_t at = (static_cast<std::size_t>(shot.height() - 4) * shot.width() + shot.width() - 40) * 4;
    EXPECT_GT(shot.pixels()[at], shot.pixels()[at + 1] + 60) << "the badge is red";
}
