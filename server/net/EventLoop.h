#pragma once
// The servers' own connection loop: one thread, poll(2) over plain non-blocking POSIX
// sockets, listening on 127.0.0.1 only. Each accepted connection gets a peer codec and a
// handler; the loop decodes packets, answers the transport's keep-alive, and drops a client
// whose stream is broken (bad header, wrong cipher), who floods it, who stops reading, or who
// stays silent too long. A dropped client never affects another connection.
//
// Handlers and timers run on the loop thread. Other threads may only call post() and stop().
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zipai_server {

using ConnectionId = uint64_t;
using TimerId = uint64_t;
using Clock = std::chrono::steady_clock;

struct Packet {
    uint16_t main = 0;
    uint16_t sub = 0;
    std::vector<uint8_t> payload;
};

class ConnectionHandler {
public:
    virtual ~ConnectionHandler() = default;
    virtual void onPacket(const Packet& packet) = 0;
    // The connection is gone (closed by either side); no packet follows.
    virtual void onClosed() = 0;
};

struct LoopLimits {
    size_t maxConnections = 1024;
    size_t maxPendingOutput = 1 << 20;  // bytes a client may leave unread before it is dropped
    size_t maxPacketsPerSecond = 400;  // beyond this a client is flooding
    std::chrono::milliseconds keepAliveInterval{20000};
    std::chrono::milliseconds silenceLimit{65000};  // no byte at all for this long: dropped
};

class EventLoop {
public:
    using Acceptor = std::function<std::unique_ptr<ConnectionHandler>(ConnectionId)>;
    using Logger = std::function<void(const std::string&)>;

    explicit EventLoop(LoopLimits limits = {}, Logger logger = {});
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Listens on 127.0.0.1:port (0 = ephemeral); returns the bound port, 0 on failure.
    uint16_t listen(uint16_t port, const std::string& name, Acceptor acceptor);

    // Runs until stop(); returns on the loop thread after closing every connection.
    void run();
    void stop();
    // Runs `task` on the loop thread at its next turn.
    void post(std::function<void()> task);

    // Loop thread only.
    bool send(ConnectionId id, uint16_t main, uint16_t sub, const std::vector<uint8_t>& payload);
    void close(ConnectionId id, const std::string& reason);
    bool isOpen(ConnectionId id) const;
    // The dotted IPv4 address the connection came from; empty for an unknown connection.
    std::string peerAddress(ConnectionId id) const;
    TimerId schedule(std::chrono::milliseconds delay, std::function<void()> task);
    void cancel(TimerId id);
    void log(const std::string& line) const;
    size_t connectionCount() const { return m_connections.size(); }

    // How late timers ran after they fell due: a turn's latency under load.
    struct TimerLag {
        uint64_t samples = 0;
        double p99Ms = 0;
        double maxMs = 0;
    };
    TimerLag timerLag() const;
    void resetTimerLag();

private:
    struct Connection;
    struct Listener;
    struct Timer {
        Clock::time_point due;
        std::function<void()> task;
    };

    void acceptAll(Listener& listener);
    void readFrom(Connection& connection);
    void flush(Connection& connection);
    void runDueTimers();
    void checkSilence();
    void reapClosed();
    void flushDirty();
    int pollTimeoutMs() const;
    void drainWakeups();

    LoopLimits m_limits;
    Logger m_logger;
    std::vector<std::unique_ptr<Listener>> m_listeners;
    std::map<ConnectionId, std::unique_ptr<Connection>> m_connections;
    std::vector<ConnectionId> m_dirty;  // have output waiting
    std::vector<ConnectionId> m_closing;  // to be reaped at the end of the turn
    Clock::time_point m_lastSilenceCheck{};
    ConnectionId m_nextConnection = 1;
    std::multimap<Clock::time_point, TimerId> m_timerQueue;
    std::map<TimerId, Timer> m_timers;
    TimerId m_nextTimer = 1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::array<uint64_t, 1001> m_lagBuckets{};  // whole milliseconds; the last holds the rest
    Clock::duration m_maxLag{};
    std::atomic<bool> m_stopping{false};
    std::mutex m_postMutex;
    std::vector<std::function<void()>> m_posted;
};

}  // namespace zipai_server
