/*
 * Runs the login and game servers inside this process, with their slow start on a thread of its
 * own. The thread fills m_started and m_startError, which are plain members: finishStart reads
 * them after joining, while the atomic m_startEnded is the one to poll before that. finishStart
 * then either points the client at the login server or drops the host, and stop undoes both.
 */
#include "host/desktop/EmbeddedServers.h"

#include "core/BuildSettings.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "server/ServerHost.h"

namespace desktop {

namespace {
constexpr const char* kLoopback = "127.0.0.1";
}

EmbeddedServers::EmbeddedServers() = default;

EmbeddedServers::~EmbeddedServers() { stop(); }

bool EmbeddedServers::start(const std::string& databasePath, std::uint16_t loginPort, std::string& error)
{
    startInBackground(databasePath, loginPort);
    return finishStart(error);
}

void EmbeddedServers::startInBackground(const std::string& databasePath, std::uint16_t loginPort)
{
    // An earlier start must be joined first: assigning to a std::thread that is still joinable
    // ends the program.
    stop();
    zipai_server::ServerHostOptions options;
    options.loginPort = loginPort;
    options.gamePort = 0;
    options.databasePath = databasePath;
    // The servers' threads log through the engine's log, which is safe from any thread and
    // keeps their lines whole beside the client's.
    options.logger = [](const std::string& line) { engine::log("server: %s", line.c_str()); };
    m_databasePath = databasePath;
    m_host = std::make_unique<zipai_server::ServerHost>();
    m_started = false;
    m_startEnded = false;
    m_startError.clear();
    // The options are captured by copy because the thread outlives this function's locals.
    m_starting = std::thread([this, options] {
        m_started = m_host->start(options, m_startError);
        if (!m_started) m_host->stop();
        // Set before the wake, so that the woken loop already finds the start ended.
        m_startEnded = true;
        engine::MainThreadQueue::instance().wake();
    });
}

bool EmbeddedServers::finishStart(std::string& error)
{
    if (m_starting.joinable()) {
        m_starting.join();
        if (!m_started) {
            m_host.reset();
        } else {
            m_running = true;
            // The port is asked of the host, since the caller may have passed 0 for any free one.
            build_settings::overrideLoginServer(kLoopback, m_host->loginPort());
            engine::log("embedded servers: login on %s:%u, game on %s:%u, accounts in %s", kLoopback,
                        m_host->loginPort(), kLoopback, m_host->gamePort(), m_databasePath.c_str());
        }
    }
    // A second call has no thread left to join and answers from the state the first one left.
    if (!m_running) error = m_startError.empty() ? "the servers were not started" : m_startError;
    return m_running;
}

void EmbeddedServers::stop()
{
    // The starting thread uses m_host, so it must be finished before the host is stopped and
    // destroyed.
    if (m_starting.joinable()) m_starting.join();
    if (!m_host) return;
    m_host->stop();
    m_host.reset();
    m_running = false;
    build_settings::clearLoginServerOverride();
    engine::log("embedded servers stopped");
}

std::uint16_t EmbeddedServers::loginPort() const { return m_running ? m_host->loginPort() : 0; }

std::uint16_t EmbeddedServers::gamePort() const { return m_running ? m_host->gamePort() : 0; }

}  // namespace desktop
