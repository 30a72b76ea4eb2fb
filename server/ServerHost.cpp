#include "server/ServerHost.h"

#include <future>

namespace zipai_server {

ServerHost::ServerHost() = default;

ServerHost::~ServerHost() { stop(); }

bool ServerHost::start(const ServerHostOptions& options, std::string& error)
{
    m_options = options;
    if (m_options.config.seed == 0)
        m_options.config.seed = static_cast<uint64_t>(Clock::now().time_since_epoch().count());
    if (!m_store.open(m_options.databasePath, error)) return false;
    m_store.setLogger(m_options.logger);
    m_gameLoop = std::make_unique<EventLoop>(m_options.limits, m_options.logger);
    m_loginLoop = std::make_unique<EventLoop>(m_options.limits, m_options.logger);
    m_game = std::make_unique<GameServer>(*m_gameLoop, m_store, m_options.config, m_options.botStyle);
    m_game->setTableObserver(m_options.tableObserver);
    m_gamePort = m_game->listen(m_options.gamePort);
    if (m_gamePort == 0) {
        error = "cannot listen for the game server on port " + std::to_string(m_options.gamePort);
        return false;
    }
    GameServer* game = m_game.get();
    m_login =
        std::make_unique<LoginServer>(*m_loginLoop, m_store, m_options.config,
                                      LoginServer::GameServerInfo{m_gamePort, [game] { return game->onlineCount(); }});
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
    m_gameThread = std::thread([this] { m_gameLoop->run(); });
    m_loginThread = std::thread([this] { m_loginLoop->run(); });
    return true;
}

void ServerHost::stop()
{
    if (m_loginLoop) m_loginLoop->stop();
    if (m_gameLoop) m_gameLoop->stop();
    if (m_loginThread.joinable()) m_loginThread.join();
    if (m_gameThread.joinable()) m_gameThread.join();
}

void ServerHost::onLoopThread(EventLoop& loop, const std::function<void()>& task)
{
    std::promise<void> done;
    loop.post([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

void ServerHost::onGameThread(const std::function<void(GameServer&)>& task)
{
    onLoopThread(*m_gameLoop, [&] { task(*m_game); });
}

GameServer::SandboxCredit ServerHost::creditSandboxPurchase(uint32_t userId, int32_t amount)
{
    GameServer::SandboxCredit credit;
    onGameThread([&](GameServer& game) { credit = game.creditSandboxPurchase(userId, amount); });
    return credit;
}

EventLoop::TimerLag ServerHost::gameTimerLag(bool reset)
{
    EventLoop::TimerLag lag;
    onLoopThread(*m_gameLoop, [&] {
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
    onLoopThread(*m_gameLoop, [&] { stats = m_gameLoop->stats(); });
    return stats;
}

}  // namespace zipai_server
