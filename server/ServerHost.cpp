/*
 * Builds a game server and a login server over one store and runs each one's loop on its own
 * thread. The game server comes first, because the login server's list has to name the port it
 * really got. Other threads read or change a server's state by posting a task to its loop and
 * waiting for it. The online count is the exception: the login server asks for it directly, so a
 * mutex covers replacing the game server.
 */
#include "server/ServerHost.h"

#include <future>

namespace zipai_server {

ServerHost::ServerHost() = default;

ServerHost::~ServerHost() { stop(); }

bool ServerHost::start(const ServerHostOptions& options, std::string& error)
{
    m_options = options;
    // The chosen seed stays in m_options, so a restarted game server is built with the same one.
    if (m_options.config.seed == 0)
        m_options.config.seed = static_cast<uint64_t>(Clock::now().time_since_epoch().count());
    if (!m_store.open(m_options.databasePath, error)) return false;
    m_store.setLogger(m_options.logger);
    if (!startGameServer(m_options.gamePort, error)) return false;
    m_loginLoop = std::make_unique<EventLoop>(m_options.limits, m_options.logger);
    // With both ports left at 0 the list names the port the system picked; an advertised port of
    // 9000 would be named in its place.
    const uint16_t listedPort = m_options.advertisedGamePort ? m_options.advertisedGamePort : m_gamePort;
    m_login =
        std::make_unique<LoginServer>(*m_loginLoop, m_store, m_options.config,
                                      LoginServer::GameServerInfo{listedPort, [this] { return gameOnlineCount(); }});
    if (m_options.loginRequestWatcher) m_login->watchRequests(m_options.loginRequestWatcher);
    if (!m_login->prepare()) {
        error = "cannot create the anonymous account";
        return false;
    }
    m_loginPort = m_login->listen(m_options.loginPort);
    if (m_loginPort == 0) {
        error = "cannot listen for the login server on port " + std::to_string(m_options.loginPort);
        return false;
    }
    m_loginThread = std::thread([this] { m_loginLoop->run(); });
    return true;
}

bool ServerHost::startGameServer(uint16_t port, std::string& error)
{
    // Kept in locals until listening succeeds, so a failure leaves the members as they were and
    // isGameServerRunning() stays false.
    auto loop = std::make_unique<EventLoop>(m_options.limits, m_options.logger);
    auto game = std::make_unique<GameServer>(*loop, m_store, m_options.config, m_options.botStyle);
    game->setTableObserver(m_options.tableObserver);
    game->setGoldObserver(m_options.goldObserver);
    const uint16_t listening = game->listen(port);
    if (listening == 0) {
        error = "cannot listen for the game server on port " + std::to_string(port);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_gameMutex);
        m_game = std::move(game);
    }
    m_gameLoop = std::move(loop);
    m_gamePort = listening;
    // Assigning over a joinable std::thread ends the process, so the previous game thread must
    // have been joined by now.
    m_gameThread = std::thread([this] { m_gameLoop->run(); });
    return true;
}

void ServerHost::stopGameServer()
{
    if (m_gameLoop) m_gameLoop->stop();
    // The thread is joined before the server it works on is destroyed, and the loop goes last
    // because the server was built on it.
    if (m_gameThread.joinable()) m_gameThread.join();
    {
        std::lock_guard<std::mutex> lock(m_gameMutex);
        m_game.reset();
    }
    m_gameLoop.reset();
}

bool ServerHost::restartGameServer(std::string& error)
{
    stopGameServer();
    // m_gamePort outlives the stop, so a port the system picked at first is asked for again by
    // number.
    return startGameServer(m_gamePort, error);
}

uint32_t ServerHost::gameOnlineCount()
{
    std::lock_guard<std::mutex> lock(m_gameMutex);
    return m_game ? m_game->onlineCount() : 0;
}

void ServerHost::stop()
{
    // Both loops are told to stop before either join, so they wind down side by side.
    if (m_loginLoop) m_loginLoop->stop();
    if (m_gameLoop) m_gameLoop->stop();
    if (m_loginThread.joinable()) m_loginThread.join();
    if (m_gameThread.joinable()) m_gameThread.join();
}

void ServerHost::onLoopThread(EventLoop& loop, const std::function<void()>& task)
{
    // The task may capture locals by reference because this call blocks until it has run. Calling
    // it from the loop's own thread would wait for itself.
    std::promise<void> done;
    loop.post([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

void ServerHost::onGameThread(const std::function<void(GameServer&)>& task)
{
    // A stopped loop would never run it.
    if (!isGameServerRunning()) return;
    onLoopThread(*m_gameLoop, [&] { task(*m_game); });
}

GameServer::SandboxCredit ServerHost::creditSandboxPurchase(uint32_t userId, int32_t amount)
{
    // While the game server is stopped the caller gets this default-constructed value.
    GameServer::SandboxCredit credit;
    onGameThread([&](GameServer& game) { credit = game.creditSandboxPurchase(userId, amount); });
    return credit;
}

EventLoop::TimerLag ServerHost::gameTimerLag(bool reset)
{
    EventLoop::TimerLag lag;
    onGameThread([&](GameServer&) {
        // Reading and resetting in one task leaves no gap in which a new lag could be recorded and
        // lost.
        lag = m_gameLoop->timerLag();
        if (reset) m_gameLoop->resetTimerLag();
    });
    return lag;
}

EventLoop::Stats ServerHost::loginLoopStats()
{
    EventLoop::Stats stats;
    onLoopThread(*m_loginLoop, [&] { stats = m_loginLoop->stats(); });
    return stats;
}

EventLoop::Stats ServerHost::gameLoopStats()
{
    EventLoop::Stats stats;
    onGameThread([&](GameServer&) { stats = m_gameLoop->stats(); });
    return stats;
}

}  // namespace zipai_server
