#pragma once
// Both local servers in-process: the login server and the game server, each on its own
// thread with its own connection loop (and that loop's output writer), over one account
// store, listening on 127.0.0.1.
// Used by the tests, by the zipai-server program and by the desktop client for offline play.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/common/ServerConfig.h"
#include "server/game/GameServer.h"
#include "server/login/LoginServer.h"
#include "server/net/EventLoop.h"
#include "server/store/AccountStore.h"

namespace zipai_server {

struct ServerHostOptions {
    uint16_t loginPort = 0;  // 0: an ephemeral port
    uint16_t gamePort = 0;
    // The game server's port the login server's list names; 0: its own. A test puts a relay of
    // its own in between.
    uint16_t advertisedGamePort = 0;
    std::string databasePath = ":memory:";
    ServerConfig config;
    LoopLimits limits;
    BotStyle botStyle;
    EventLoop::Logger logger;  // one line per connection and per hand; none when empty
    GameServer::TableObserver tableObserver;  // for in-process tests; none when empty
    GameServer::GoldObserver goldObserver;  // for in-process tests; none when empty
    LoginServer::RequestWatcher loginRequestWatcher;  // tests: every login-server request
};

class ServerHost {
public:
    ServerHost();
    ~ServerHost();
    ServerHost(const ServerHost&) = delete;
    ServerHost& operator=(const ServerHost&) = delete;

    bool start(const ServerHostOptions& options, std::string& error);
    // Stops both loops and joins their threads; safe to call twice.
    void stop();

    // The game server alone goes away the way a killed process does: its loop stops, its
    // connections close and whatever its tables held is lost, while the login server and the
    // store stay. Safe to call twice.
    void stopGameServer();
    // A new game server on the same port and the same store, as a restarted process would be.
    bool restartGameServer(std::string& error);
    bool isGameServerRunning() const { return m_gameThread.joinable(); }

    uint16_t loginPort() const { return m_loginPort; }
    uint16_t gamePort() const { return m_gamePort; }
    AccountStore& store() { return m_store; }
    // Runs `task` on the game server's thread and waits for it; nothing while it is stopped.
    void onGameThread(const std::function<void(GameServer&)>& task);
    // The desktop's payment sandbox: see GameServer::creditSandboxPurchase. Any thread.
    GameServer::SandboxCredit creditSandboxPurchase(uint32_t userId, int32_t amount);
    // The game loop's timer lag since the last reset (then resets it when asked).
    EventLoop::TimerLag gameTimerLag(bool reset);
    // Each loop's figures, read on its own thread.
    EventLoop::Stats loginLoopStats();
    EventLoop::Stats gameLoopStats();

private:
    bool startGameServer(uint16_t port, std::string& error);
    uint32_t gameOnlineCount();
    static void onLoopThread(EventLoop& loop, const std::function<void()>& task);

    ServerHostOptions m_options;
    AccountStore m_store;
    std::unique_ptr<EventLoop> m_loginLoop;
    std::unique_ptr<EventLoop> m_gameLoop;
    std::unique_ptr<GameServer> m_game;
    // Guards m_game against the login thread's count of players online while it is replaced.
    std::mutex m_gameMutex;
    std::unique_ptr<LoginServer> m_login;
    std::thread m_loginThread;
    std::thread m_gameThread;
    uint16_t m_loginPort = 0;
    uint16_t m_gamePort = 0;
};

}  // namespace zipai_server
