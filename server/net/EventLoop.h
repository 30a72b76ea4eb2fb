#pragma once
// The servers' own connection loop: one thread, epoll(7) over plain non-blocking POSIX
// sockets, listening on 127.0.0.1 only. Each accepted connection gets a peer codec and a
// handler; the loop decodes packets, answers the transport's keep-alive, and drops a client
// whose stream is broken (bad header, wrong cipher), who floods it, who stops reading, who
// stays silent too long, who leaves a packet unfinished, or who does not log in in time.
// A dropped client never affects another connection.
//
// Room for everyone under attack: connections are capped in total (below the descriptor
// limit) and per peer address. When a cap is reached, the oldest connection of that scope
// that has not logged in is closed to make room; when every one has logged in, the newcomer
// is refused. Running out of descriptors refuses newcomers at once (a descriptor is held in
// reserve for that) instead of leaving them waiting. Refusals are logged once a minute at most.
//
// A turn of the loop: hand what the handlers sent to the output writer (its own thread, see
// OutputWriter.h), wait for sockets (or the next timer), serve them, run the timers that were
// due, apply the deadlines, close what was closed.
//
// Handlers and timers run on the loop thread. Other threads may only call post() and stop().
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/common/ServerConfig.h"
#include "server/net/OutputWriter.h"

struct sockaddr_in;

namespace zipai_server {

class RateLimitedLog;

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

class EventLoop {
public:
    using Acceptor = std::function<std::unique_ptr<ConnectionHandler>(ConnectionId)>;
    using Logger = std::function<void(const std::string&)>;

    explicit EventLoop(LoopLimits limits = {}, Logger logger = {});
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Listens on 127.0.0.1:port (0 = ephemeral); returns the bound port, 0 on failure.
    // `hangUp`, when given, is sent to a client closed for not logging in in time: the packet
    // by which this server tells its client to hang up without treating it as a failure.
    uint16_t listen(uint16_t port, const std::string& name, Acceptor acceptor, std::optional<Packet> hangUp = {});

    // Runs until stop(); returns on the loop thread after closing every connection.
    void run();
    void stop();
    // Runs `task` on the loop thread at its next turn.
    void post(std::function<void()> task);

    // Loop thread only.
    bool send(ConnectionId id, uint16_t main, uint16_t sub, const std::vector<uint8_t>& payload);
    void close(ConnectionId id, const std::string& reason);
    bool isOpen(ConnectionId id) const;
    // The client has logged in: no login deadline any more, and never closed to make room.
    void markAuthenticated(ConnectionId id);
    // The dotted IPv4 address the connection came from; empty for an unknown connection.
    std::string peerAddress(ConnectionId id) const;
    TimerId schedule(std::chrono::milliseconds delay, std::function<void()> task);
    void cancel(TimerId id);
    void log(const std::string& line) const;
    size_t connectionCount() const { return m_connectionCount; }

    // How late timers ran after they fell due: a turn's latency under load.
    struct TimerLag {
        uint64_t samples = 0;
        double p99Ms = 0;
        double maxMs = 0;
    };
    TimerLag timerLag() const;
    void resetTimerLag();

    struct Stats {
        size_t connections = 0;
        size_t connectionCap = 0;  // the configured cap, lowered under the descriptor limit
        uint64_t turns = 0;  // times the loop woke up
        size_t outputBytesPending = 0;  // written by the servers, not yet taken by the sockets
        size_t outputBytesHeld = 0;  // memory held by the connections' output buffers
        uint64_t refused = 0;  // newcomers closed at once: no room, or no descriptor left
        uint64_t evicted = 0;  // connections not logged in, closed to make room
        bool holdsReserveDescriptor = false;  // can refuse a newcomer even with no descriptor left
    };
    Stats stats() const;

private:
    struct Connection;
    struct Listener;
    struct Peer {
        size_t connections = 0;
        std::list<Connection*> notLoggedIn;  // oldest first
    };
    struct TimerEntry {
        Clock::time_point due;
        TimerId id;
        bool operator>(const TimerEntry& other) const { return due != other.due ? due > other.due : id > other.id; }
    };
    struct TimerSlot {
        TimerId id = 0;  // 0: free
        std::function<void()> task;
    };
    Connection* find(ConnectionId id) const;
    void dispatch(uint64_t tag, uint32_t events);
    void acceptAll(Listener& listener);
    bool makeRoomFor(Listener& listener, uint32_t peerAddress);
    void evict(Connection& connection);
    void admit(Listener& listener, int fd, const sockaddr_in& peer);
    // True when a newcomer was taken off the backlog and closed.
    bool refuseForLackOfDescriptors(Listener& listener, int error);
    void resumeListeners(Clock::time_point now);
    void forgetLoginWait(Connection& connection);
    void readFrom(Connection& connection);
    void trackUnfinishedPacket(Connection& connection, bool completedOne);
    void handOutput();
    void runDueTimers();
    void enforceDeadlines();
    void sweep(Clock::time_point now);
    Clock::duration sweepInterval() const;
    void reapClosed();
    int waitMs() const;
    void wake();
    void drainWakeups();

    LoopLimits m_limits;
    size_t m_connectionCap = 0;
    Logger m_logger;
    int m_epoll = -1;
    int m_wakeFd = -1;
    int m_reserveFd = -1;  // given up for a moment to accept and refuse when out of descriptors
    std::vector<std::unique_ptr<Listener>> m_listeners;
    // Connections by slot; an id carries its slot and a serial number that is never reused.
    std::vector<std::unique_ptr<Connection>> m_slots;
    std::vector<uint32_t> m_freeSlots;
    uint64_t m_nextSerial = 1;
    size_t m_connectionCount = 0;
    std::list<Connection*> m_notLoggedIn;  // oldest first
    std::unordered_map<uint32_t, Peer> m_peers;
    std::vector<ConnectionId> m_dirty;  // wrote output this turn
    std::unique_ptr<OutputWriter> m_writer;
    std::vector<ConnectionId> m_closing;  // to be reaped at the end of the turn
    Clock::time_point m_lastSweep{};
    // Timers: a heap of due times over slots of tasks; a cancelled timer frees its slot and its
    // heap entry is skipped when it comes up.
    std::vector<TimerEntry> m_timerHeap;
    std::vector<TimerSlot> m_timerSlots;
    std::vector<uint32_t> m_freeTimerSlots;
    uint64_t m_nextTimerSerial = 1;
    size_t m_liveTimers = 0;
    std::optional<Clock::time_point> m_runningTimerSince;
    std::array<uint64_t, 1001> m_lagBuckets{};  // whole milliseconds; the last holds the rest
    Clock::duration m_maxLag{};
    uint64_t m_turns = 0;
    uint64_t m_refused = 0;
    uint64_t m_evicted = 0;
    std::atomic<bool> m_stopping{false};
    std::mutex m_postMutex;
    std::vector<std::function<void()>> m_posted;
    // Refusals come by the thousand under attack: each kind is logged once a minute at most.
    // Last, so that they go (cancelling their timers) while the loop is whole.
    std::unique_ptr<RateLimitedLog> m_fullRefusals;
    std::unique_ptr<RateLimitedLog> m_peerRefusals;
    std::unique_ptr<RateLimitedLog> m_descriptorRefusals;
};

}  // namespace zipai_server
