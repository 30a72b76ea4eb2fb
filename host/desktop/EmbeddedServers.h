#pragma once
// The local login and game servers running inside the desktop program, so that one command
// gives a playable game. Both listen on 127.0.0.1 only; the client is pointed at the login
// server through the build settings' run-time override, and the login server's list names
// the game server.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace zipai_server {
class ServerHost;
}

namespace desktop {

class EmbeddedServers {
public:
    static constexpr const char* kDatabaseFileName = "servers.db";

    EmbeddedServers();
    ~EmbeddedServers();
    EmbeddedServers(const EmbeddedServers&) = delete;
    EmbeddedServers& operator=(const EmbeddedServers&) = delete;

    // Starts both servers (the login server on `loginPort`, 0 for any free port; the game
    // server on a free port) over the accounts kept in `databasePath`, and points the client
    // at the login server. False with the reason when either cannot start; nothing is left
    // running then.
    bool start(const std::string& databasePath, std::uint16_t loginPort, std::string& error);
    // The same start on a thread of its own: opening the account store takes a while, and the
    // caller has better things to do meanwhile. finishStart waits for it and answers as start
    // does (again when called twice).
    void startInBackground(const std::string& databasePath, std::uint16_t loginPort);
    // Whether that start has ended (either way), without waiting; the frame loop is woken when
    // it does.
    bool startHasEnded() const { return m_startEnded; }
    bool finishStart(std::string& error);
    // Stops both and joins their threads; the client's login server goes back to the default.
    // Safe to call twice.
    void stop();

    bool isRunning() const { return m_running; }
    std::uint16_t loginPort() const;
    std::uint16_t gamePort() const;
    // The running servers, or null.
    zipai_server::ServerHost* host() const { return m_running ? m_host.get() : nullptr; }

private:
    std::unique_ptr<zipai_server::ServerHost> m_host;
    std::string m_databasePath;
    std::thread m_starting;
    bool m_started = false;  // the start in the background succeeded
    std::atomic<bool> m_startEnded{false};  // ...and that is known
    std::string m_startError;
    bool m_running = false;
};

}  // namespace desktop
