#include "host/desktop/DesktopHost.h"

#include <SDL.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <ostream>

#include "app/AppDelegate.h"
#include "app/HostSetters.h"
#include "app/LoadingLayer.h"
#include "app/RendererHook.h"
#include "app/ReplayLaunch.h"
#include "core/BuildSettings.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/IMEDispatcher.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/MixerAudioBackend.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"
#include "engine/UserSettings.h"
#include "host/autoplay/Monkey.h"
#include "host/autoplay/ScriptedPlayer.h"
#include "host/desktop/BusyScene.h"
#include "host/desktop/DeviceIdentity.h"
#include "host/desktop/DrawingSurface.h"
#include "host/desktop/MemoryUsage.h"
#include "host/desktop/QuitSignal.h"
#include "host/desktop/RunFigures.h"
#include "host/desktop/TextureCensus.h"

namespace desktop {

namespace {

std::string screenshotName(unsigned frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05u.png", frame);
    return name;
}

double mebibytes(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double realSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What the person watching should know of a player's end; its report ends in a line break.
const char* verdictLine(bool failed) { return failed ? "zipai: the player failed\n" : ""; }

}  // namespace

DesktopHost::DesktopHost(HostOptions options, std::ostream& out)
    : m_options(std::move(options)),
      m_out(out),
      // Between frames the loop waits on the main-thread queue: what is handed over runs in the
      // gap rather than inside the next frame, and news a worker wakes it for is taken up by a
      // frame at once, not at the next frame's deadline.
      m_pacer(AppDelegate::kFrameInterval, {}, [](double seconds) {
          engine::MainThreadQueue::instance().runUntil(
              std::chrono::steady_clock::now() +
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)));
      })
{
}

DesktopHost::~DesktopHost() { shutDown(); }

int DesktopHost::run()
{
    if (!prepareDataFolder()) return 1;
    if (m_options.replayFile) {
        std::string error;
        if (!prepareReplayLaunch(*m_options.replayFile, error)) {
            m_out << "zipai: cannot replay " << *m_options.replayFile << ": " << error << "\n";
            return 1;
        }
        m_out << "replaying " << *m_options.replayFile << "\n";
    }
    handOverDeviceFacts();
    // Only what the decoding of the pictures needs comes before it (a place for the log, the
    // drawing surface whose memory they are decoded into); the servers and the audio device
    // start beside it.
    pointAtLoginServer();
    if (!openSurface() || !prepareScreenshotFolder()) {
        shutDown();
        return 1;
    }
    // A sandbox run names the sandbox from its first frame, and the sandbox needs the servers:
    // there they are waited for before anything is shown.
    if (m_options.sandboxPayments && !loginServerReady()) {
        shutDown();
        return 1;
    }
    if (m_options.measure) m_figures = std::make_unique<RunFigures>(m_out);
    makeOwnDriver();
    startOpeningAudio();
    if (m_figures) m_figures->launchStarts();
    launch();
    if (m_figures) m_figures->launchEnded();
    loop();
    // A run that ended before the servers were up still says how their start went.
    if (!loginServerReady()) {
        shutDown();
        return 1;
    }
    if (m_options.benchScene) reportBenchMemory();
    if (m_figures) m_figures->reportEnd(engine::TextureCache::instance().decodedBytes());
    if (m_driver) m_out << m_driver->report() << verdictLine(m_driverFailed);
    shutDown();
    return m_driverFailed ? 3 : 0;
}

void DesktopHost::makeOwnDriver()
{
    if (m_options.monkeySeconds) {
        autoplay::MonkeyPlan plan;
        plan.seconds = *m_options.monkeySeconds;
        plan.seed = m_options.autoplaySeed;
        m_ownDriver = std::make_unique<autoplay::Monkey>(m_input, plan);
        m_driver = m_ownDriver.get();
        return;
    }
    if (!m_options.autoplayHands) return;
    autoplay::PlayerPlan plan;
    plan.hands = static_cast<int>(*m_options.autoplayHands);
    plan.seed = m_options.autoplaySeed;
    plan.visitLobbyPopups = true;
    m_ownDriver = std::make_unique<autoplay::ScriptedPlayer>(m_input, plan);
    m_driver = m_ownDriver.get();
}

bool DesktopHost::prepareDataFolder()
{
    engine::FileUtils& files = engine::FileUtils::instance();
    if (m_options.dataDir) files.setWritablePath(*m_options.dataDir);
    m_dataFolder = files.writablePath();
    if (m_dataFolder.empty()) {
        m_out << "zipai: cannot create the data folder" << (m_options.dataDir ? " " + *m_options.dataDir : "") << "\n";
        return false;
    }
    const std::string logPath = m_dataFolder + kLogFileName;
    if (!engine::setLogFile(logPath))
        m_out << "zipai: cannot write the log " << logPath << "; logging to stderr only\n";
    engine::UserSettings& settings = engine::UserSettings::instance();
    // The store opened on the folder of its first use; a later run in this process (a host made
    // anew) may have another.
    settings.open(m_dataFolder);
    m_out << "data folder " << m_dataFolder << ": settings " << settings.filePath() << ", log " << logPath << "\n";
    return true;
}

void DesktopHost::handOverDeviceFacts()
{
    m_deviceId = m_options.deviceId ? *m_options.deviceId : DeviceIdentity::loadOrCreate(m_dataFolder);
    setVersion(m_options.appVersion.c_str());
    setSpreader(m_options.channel.c_str());
    setDeviceId(m_deviceId.c_str());
    engine::log("host: version %s, channel %s, device %s", m_options.appVersion.c_str(), m_options.channel.c_str(),
                m_deviceId.c_str());
}

void DesktopHost::pointAtLoginServer()
{
    // The benchmark's scene and a replay talk to nobody.
    if (m_options.benchScene || m_options.replayFile) return;
    if (!m_options.embeddedServers) {
        const std::string host = m_options.loginHost.value_or(build_settings::DEFAULT_LOGIN_HOST);
        const std::uint16_t port = m_options.loginPort.value_or(build_settings::LOGIN_SERVER_PORT);
        build_settings::overrideLoginServer(host, port);
        m_out << "login server " << host << ":" << port << "\n";
        return;
    }
    m_servers.startInBackground(m_dataFolder + EmbeddedServers::kDatabaseFileName, m_options.loginPort.value_or(0));
    LoadingLayer::setLoginServerStart(
        {[this] { return m_servers.startHasEnded(); }, [this] { return loginServerReady(); }});
}

bool DesktopHost::loginServerReady()
{
    if (m_options.benchScene || m_options.replayFile || !m_options.embeddedServers) return true;
    if (m_serversReady) return *m_serversReady;
    std::string error;
    m_serversReady = m_servers.finishStart(error);
    if (!*m_serversReady) {
        m_out << "zipai: the embedded servers cannot start: " << error << "\n";
        return false;
    }
    m_out << "login server 127.0.0.1:" << m_servers.loginPort() << " and game server 127.0.0.1:" << m_servers.gamePort()
          << " (embedded; accounts in " << m_dataFolder << EmbeddedServers::kDatabaseFileName << ")\n";
    if (m_options.sandboxPayments) startSandboxPayments();
    return true;
}

void DesktopHost::startOpeningAudio()
{
    // Audio brings up SDL's event queue too; it is brought up here first, so the audio thread
    // and the main thread's event polling never set it up at the same time.
    m_eventsStarted = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    // An SDL thread: what SDL keeps per thread (its error text) goes when the thread ends.
    m_audioThread = SDL_CreateThread(
        [](void* host) {
            auto* self = static_cast<DesktopHost*>(host);
            self->m_openedAudio = engine::MixerAudioBackend::open();
            self->m_audioOpened = true;
            engine::MainThreadQueue::instance().wake();
            return 0;
        },
        "audio opening", this);
    if (!m_audioThread) {
        engine::log("host: no thread to open the audio device on (%s); opening it here", SDL_GetError());
        m_openedAudio = engine::MixerAudioBackend::open();
        m_audioOpened = true;
    }
}

void DesktopHost::installAudioWhenOpened()
{
    if (!m_audioOpened) return;
    m_audioOpened = false;
    finishOpeningAudio();
    // Without a sound device the engine keeps its silent backend.
    if (m_openedAudio) engine::AudioEngine::instance().setBackend(std::move(m_openedAudio));
}

void DesktopHost::finishOpeningAudio()
{
    if (m_audioThread) SDL_WaitThread(m_audioThread, nullptr);
    m_audioThread = nullptr;
}

void DesktopHost::startSandboxPayments()
{
    m_sandbox = std::make_unique<SandboxPayments>(*m_servers.host());
    m_pay.useSandbox(m_sandbox.get());
    // The servers come up beside the loading, after the window opened.
    if (m_surface) m_surface->setTitle(std::string(DrawingSurface::kWindowTitle) + " - PAYMENT SANDBOX");
    engine::log("host: payment sandbox on; purchases are credited to the embedded servers' accounts");
    m_out << "PAYMENT SANDBOX: purchases credit their gold to the local accounts; no money is taken, nothing is "
             "really bought\n";
}

bool DesktopHost::openSurface()
{
    const int width = DrawingSurface::kDefaultWidth;
    const int height = DrawingSurface::kDefaultHeight;
    std::string error;
    if (!m_options.offscreen) {
        std::string why = DrawingSurface::missingDisplayReason();
        if (why.empty()) m_surface = DrawingSurface::openWindow(width, height, why);
        if (!m_surface) {
            m_options.offscreen = true;
            if (!m_options.screenshotDir) m_options.screenshotDir = m_dataFolder + kScreenshotFolderName;
            const std::string length = m_options.frames || !playsByItself()
                ? std::to_string(m_options.frames.value_or(kDefaultOffscreenFrames)) + " frames"
                : std::string("as long as the player plays");
            m_out << "zipai: no display (" << why << "); running offscreen for " << length << ", screenshots in "
                  << *m_options.screenshotDir << "\n";
        }
    }
    if (!m_surface) m_surface = DrawingSurface::openOffscreen(width, height, error);
    if (!m_surface) {
        m_out << "zipai: " << error << "\n";
        return false;
    }
    // A player playing by himself ends the run when he is done.
    m_frameLimit = m_options.frames;
    if (m_options.offscreen) {
        if (!playsByItself() && !m_frameLimit) m_frameLimit = kDefaultOffscreenFrames;
        if (!m_options.screenshotDir) m_options.screenshotDir = m_dataFolder + kScreenshotFolderName;
    }
    return true;
}

bool DesktopHost::playsByItself() const { return m_driver || m_options.autoplayHands || m_options.monkeySeconds; }

bool DesktopHost::prepareScreenshotFolder()
{
    if (!m_options.screenshotDir) return true;
    if (!engine::FileUtils::createDirectories(*m_options.screenshotDir)) {
        m_out << "zipai: cannot create the screenshot folder " << *m_options.screenshotDir << "\n";
        return false;
    }
    m_screenshotFolder = *m_options.screenshotDir;
    if (m_screenshotFolder->back() != '/') *m_screenshotFolder += '/';
    return true;
}

void DesktopHost::launch()
{
    m_pump = std::make_unique<EventPump>(engine::Director::instance(), engine::IMEDispatcher::instance());
    // The loop's wait between frames runs the work that may wait for a gap (see loop).
    engine::MainThreadQueue::instance().setHostRunsGaps(true);
    engine::TextureCache::instance().setMemorySource(&m_surface->textureMemory());
    const engine::Size size = m_surface->windowSize();
    engine::Director& director = engine::Director::instance();
    if (m_options.benchScene) {
        engine::recordMainThread();
        director.setFrameSize(size.width, size.height);
        director.setDesignResolutionSize(AppDelegate::kDesignWidth, AppDelegate::kDesignHeight,
                                         engine::ResolutionPolicy::ExactFit);
        director.setAnimationInterval(AppDelegate::kFrameInterval);
        m_census = std::make_unique<TextureCensus>(m_surface->renderer());
        m_memoryBeforeScene = MemoryUsage::peakResidentBytes();
        if (engine::Scene* scene = BusyScene::create()) director.runWithScene(scene);
    } else {
        onRendererInit(static_cast<int>(size.width), static_cast<int>(size.height));
    }
}

void DesktopHost::loop()
{
    engine::Director& director = engine::Director::instance();
    m_startedAt = realSeconds();
    // The servers are waited for by the loading screen's first connection, or here once their
    // start has ended; when they failed the program has nothing to play against.
    while (!m_quit) {
        if (!m_serversReady && m_servers.startHasEnded()) loginServerReady();
        if (m_serversReady == false) break;
        installAudioWhenOpened();
        for (HostEvent event : m_pump->pumpPending()) onHostEvent(event);
        if (m_quit || director.hasEnded() || QuitSignal::received()) break;
        // Offscreen frames may run faster than real time; each still advances the game clock by
        // one interval.
        const double interval = director.getAnimationInterval();
        m_pacer.setInterval(m_options.offscreen ? interval / m_options.speed : interval);
        const double realDelta = m_pacer.beginFrame();
        // Offscreen frames are the game's own clock: screenshots of a run are repeatable.
        const double delta = m_options.offscreen ? interval : realDelta;
        if (m_figures) m_figures->frameStarts();
        const double workStart = threadSeconds();
        const bool stepped = director.step(static_cast<float>(delta));
        bool last = false;
        if (stepped) {
            m_pay.advance(delta);
            ++m_framesDrawn;
            const unsigned paintedBefore = m_framesPainted;
            last = m_frameLimit && m_framesDrawn >= *m_frameLimit;
            drawFrame(m_screenshotFolder && (last || m_framesDrawn % m_options.screenshotEvery == 0));
            if (m_figures) m_figures->frameEnded(director.getRunningScene(), m_framesPainted != paintedBefore);
        }
        if (!driveFrame(stepped, threadSeconds() - workStart) || last) break;
        m_pacer.waitForNextFrame();
    }
    // Ended by a close, a signal or the game: the frame shown last is drawn once more for its
    // screenshot, unless it already has one.
    const bool shotTaken = !m_screenshots.empty() && m_screenshots.back() == screenshotPath(m_framesDrawn);
    if (m_screenshotFolder && m_framesDrawn > 0 && !shotTaken) drawFrame(true);
}

bool DesktopHost::driveFrame(bool stepped, double workSeconds)
{
    if (!m_driver) return true;
    autoplay::FrameFacts facts;
    facts.frame = m_framesDrawn;
    facts.stepped = stepped;
    facts.seconds = realSeconds() - m_startedAt;
    facts.workSeconds = workSeconds;
    const autoplay::FrameDriver::Verdict verdict = m_driver->afterFrame(facts);
    m_driverFailed = verdict == autoplay::FrameDriver::Verdict::Failed;
    return verdict == autoplay::FrameDriver::Verdict::Continue;
}

void DesktopHost::onHostEvent(HostEvent event)
{
    AppDelegate* application = runningApplication();
    engine::Director& director = engine::Director::instance();
    switch (event) {
        case HostEvent::Quit: m_quit = true; break;
        case HostEvent::EnteredBackground:
            if (application)
                application->applicationDidEnterBackground();
            else
                director.stopAnimation();
            break;
        case HostEvent::WillEnterForeground:
            if (application)
                application->applicationWillEnterForeground();
            else
                director.startAnimation();
            break;
        case HostEvent::Exposed: m_frames.invalidate(); break;
        case HostEvent::Resized: {
            m_frames.invalidate();
            m_surface->refreshSize();
            const engine::Size size = m_surface->windowSize();
            director.setFrameSize(size.width, size.height);
            break;
        }
        case HostEvent::SurfaceLost: recoverSurface(); break;
        case HostEvent::None: break;
    }
}

void DesktopHost::recoverSurface()
{
    m_frames.invalidate();
    std::string error;
    if (!m_surface->recreateRenderer(error)) {
        engine::log("host: the drawing surface is lost for good (%s); quitting", error.c_str());
        m_out << "zipai: " << error << "\n";
        m_quit = true;
        return;
    }
    engine::TextureCache::instance().setMemorySource(&m_surface->textureMemory());
    if (m_census) m_census = std::make_unique<TextureCensus>(m_surface->renderer());
    // What the phone's renderer does when its surface comes back: the same hook again, which
    // has every texture uploaded anew.
    const engine::Size size = m_surface->windowSize();
    if (runningApplication()) onRendererInit(static_cast<int>(size.width), static_cast<int>(size.height));
}

void DesktopHost::drawFrame(bool withScreenshot)
{
    engine::Renderer& renderer = m_census ? static_cast<engine::Renderer&>(*m_census) : m_surface->renderer();
    // After a window's present its back buffer is undefined: its screenshot needs the frame
    // drawn anew. Offscreen, an unchanged frame is still there to be saved.
    if (withScreenshot && !m_options.offscreen) m_frames.invalidate();
    const bool drawn = m_frames.draw(renderer, [this](engine::Renderer& frame) {
        frame.beginFrame(engine::Color4B(0, 0, 0, 255));
        if (engine::Scene* scene = engine::Director::instance().getRunningScene()) scene->visit(frame);
        m_pay.draw(frame);
    });
    if (drawn) ++m_framesPainted;
    // Read before the frame is shown: after a window's present its back buffer is undefined.
    if (withScreenshot) takeScreenshot();
    // An unchanged frame is not presented again: the window still shows it.
    if (drawn) renderer.endFrame();
}

std::string DesktopHost::screenshotPath(unsigned frame) const
{
    return m_screenshotFolder ? *m_screenshotFolder + screenshotName(frame) : std::string();
}

void DesktopHost::takeScreenshot()
{
    const std::string path = screenshotPath(m_framesDrawn);
    if (m_surface->saveScreenshot(path)) m_screenshots.push_back(path);
}

void DesktopHost::reportBenchMemory() const
{
    const std::optional<std::size_t> peak = MemoryUsage::peakResidentBytes();
    const std::size_t textures = m_census ? m_census->decodedBytes() : 0;
    if (!peak || textures == 0) {
        m_out << "bench scene: no memory figure (" << (peak ? "no texture was drawn" : "no /proc/self/status") << ")\n";
        return;
    }
    const std::size_t before = m_memoryBeforeScene.value_or(0);
    char line[256];
    std::snprintf(line, sizeof line,
                  "bench scene: peak resident %.1f MiB, %.1f MiB before the scene; decoded textures %.1f MiB in %zu; "
                  "peak/textures %.2f; scene's own (peak - before)/textures %.2f\n",
                  mebibytes(*peak), mebibytes(before), mebibytes(textures), m_census->textureCount(),
                  static_cast<double>(*peak) / static_cast<double>(textures),
                  static_cast<double>(*peak - std::min(before, *peak)) / static_cast<double>(textures));
    m_out << line;
}

void DesktopHost::shutDown()
{
    // The sandbox credits through the servers: it goes first.
    m_pay.useSandbox(nullptr);
    m_sandbox.reset();
    m_servers.stop();
    LoadingLayer::setLoginServerStart({});
    // Without a data folder the settings were never opened; asking for them now would open
    // them somewhere else.
    if (!m_dataFolder.empty()) engine::UserSettings::instance().flush();
    // A device that opened too late to be installed closes here.
    finishOpeningAudio();
    m_openedAudio.reset();
    m_audioOpened = false;
    engine::AudioEngine::instance().setBackend(nullptr);
    if (m_eventsStarted) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    m_eventsStarted = false;
    // The scenes go while the renderer that holds their uploads (and what it lent to the
    // loading screen) still exists.
    if (m_surface) engine::Director::instance().reset();
    engine::MainThreadQueue::instance().setHostRunsGaps(false);
    engine::TextureCache::instance().setMemorySource(nullptr);
    m_census.reset();
    m_pump.reset();
    m_surface.reset();
    engine::setLogFile("");
}

}  // namespace desktop
