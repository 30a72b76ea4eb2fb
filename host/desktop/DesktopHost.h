#pragma once
// The desktop program standing in for the phone's host application: it hands the game its
// device facts through the same setters the host's Java side calls, starts the local servers,
// opens the drawing surface and launches the game through the renderer hook, then runs the
// frame loop (input, background and foreground, pacing, drawing, screenshots) until the window
// closes, the game ends itself or the asked-for frames have run.

#include <atomic>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AudioBackend.h"
#include "engine/DrawList.h"
#include "host/autoplay/FrameDriver.h"
#include "host/desktop/EmbeddedServers.h"
#include "host/desktop/EventPump.h"
#include "host/desktop/FramePacer.h"
#include "host/desktop/HostOptions.h"
#include "host/desktop/PayDisplay.h"
#include "host/desktop/SandboxPayments.h"
#include "host/desktop/SdlInput.h"

struct SDL_Thread;

namespace desktop {

class DrawingSurface;
class RunFigures;
class TextureCensus;

class DesktopHost {
public:
    static constexpr const char* kLogFileName = "zipai.log";
    static constexpr const char* kScreenshotFolderName = "screenshots";

    // `out` receives the few lines a person starting the program should read.
    DesktopHost(HostOptions options, std::ostream& out);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // The process's exit code: 0 after a normal end, 1 when the program could not start, 3
    // when the player playing by himself failed.
    int run();

    // A driver that watches every frame and plays through input(); the run ends when it is
    // done or fails. Set before run(); --autoplay-hands and --monkey bring their own.
    void setFrameDriver(autoplay::FrameDriver* driver) { m_driver = driver; }
    // Where players put their touches, keys and text: the host's own input mapping.
    autoplay::InputSink& input() { return m_input; }

    const std::vector<std::string>& screenshotsWritten() const { return m_screenshots; }
    // Frames run (stepped), and of those the ones that had to be painted because the screen
    // changed.
    unsigned framesDrawn() const { return m_framesDrawn; }
    unsigned framesPainted() const { return m_framesPainted; }
    const std::string& dataFolder() const { return m_dataFolder; }
    const std::string& deviceId() const { return m_deviceId; }
    PayDisplay& payDisplay() { return m_pay; }

private:
    bool prepareDataFolder();
    void handOverDeviceFacts();
    // Points the client at its login server; the embedded servers only begin to start here,
    // beside what follows.
    void pointAtLoginServer();
    // Waits for the embedded servers' start and reports it once; false when they failed.
    bool loginServerReady();
    // The audio device opens beside the loading (without a sound card the audio library waits
    // a good while for devices to appear); its backend is installed once it is there.
    void startOpeningAudio();
    void installAudioWhenOpened();
    void finishOpeningAudio();
    void startSandboxPayments();
    bool openSurface();
    bool prepareScreenshotFolder();
    void launch();
    void loop();
    void makeOwnDriver();
    // A player (given, or asked for by the options) plays and ends the run.
    bool playsByItself() const;
    // After a turn of the loop: false once the driver is done or has failed.
    bool driveFrame(bool stepped, double workSeconds);
    void onHostEvent(HostEvent event);
    void recoverSurface();
    // Draws the running scene and what the host shows over it, and presents it.
    void drawFrame(bool withScreenshot);
    std::string screenshotPath(unsigned frame) const;
    void takeScreenshot();
    void reportBenchMemory() const;
    void shutDown();

    HostOptions m_options;
    std::ostream& m_out;
    std::string m_dataFolder;
    std::string m_deviceId;
    std::optional<std::string> m_screenshotFolder;
    std::optional<unsigned> m_frameLimit;
    EmbeddedServers m_servers;
    std::optional<bool> m_serversReady;
    SDL_Thread* m_audioThread = nullptr;
    std::unique_ptr<engine::AudioBackend> m_openedAudio;  // written by the audio thread
    std::atomic<bool> m_audioOpened{false};  // ...before this is set
    bool m_eventsStarted = false;
    std::unique_ptr<SandboxPayments> m_sandbox;  // declared before the display that uses it
    PayDisplay m_pay;
    std::unique_ptr<DrawingSurface> m_surface;
    std::unique_ptr<EventPump> m_pump;
    std::unique_ptr<TextureCensus> m_census;
    std::unique_ptr<RunFigures> m_figures;
    FramePacer m_pacer;
    engine::FrameDrawer m_frames;
    std::optional<std::size_t> m_memoryBeforeScene;
    std::vector<std::string> m_screenshots;
    SdlInput m_input;
    std::unique_ptr<autoplay::FrameDriver> m_ownDriver;
    autoplay::FrameDriver* m_driver = nullptr;
    bool m_driverFailed = false;
    double m_startedAt = 0;
    unsigned m_framesDrawn = 0;
    unsigned m_framesPainted = 0;
    bool m_quit = false;
};

}  // namespace desktop
