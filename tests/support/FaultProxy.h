#pragma once
// A TCP relay on 127.0.0.1 between the client and one server, whose faults a test switches on
// and off while the traffic flows: latency with jitter, delivery one byte at a time, a stall,
// a cut (all at once, or in the middle of the next packet from the server), and being down
// (connections refused). Every connection accepted opens its own connection to the server;
// when the server is not there, the client's connection is closed at once.
//
// One thread relays every connection with poll(); the switches may be used from any thread.
// Latency keeps the order of the bytes: a chunk never overtakes the one read before it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace supporttest {

class FaultProxy {
public:
    using Clock = std::chrono::steady_clock;
    using Millis = std::chrono::milliseconds;

    // Relays to `serverPort` on 127.0.0.1; the jitter's draws follow `seed`.
    explicit FaultProxy(std::uint16_t serverPort, std::uint64_t seed = 1);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    // Listens on an ephemeral port (port()) and starts relaying.
    bool start(std::string& error);
    void stop();
    std::uint16_t port() const { return m_port; }
    // Connections made from now on go to this port (a server that started after the relay).
    void setServerPort(std::uint16_t port) { m_serverPort = port; }

    // Each chunk, both ways, waits `mean` ± `jitter` (uniformly drawn) before it goes on.
    void setLatency(Millis mean, Millis jitter);
    // Bytes go on one per write, `gap` apart, both ways.
    void setOneByteAtATime(bool on, std::chrono::microseconds gap = std::chrono::microseconds(500));
    // Nothing moves either way for `duration`; what arrives meanwhile is kept and then goes on.
    void stallFor(Millis duration);
    // Resets every open connection, both sides, at once.
    void cutAll();
    // The next chunk from the server reaches the client half, then its connection is reset.
    void cutInTheNextPacket();
    // Down: the listening socket is closed, so connecting is refused; open connections are
    // reset. Up again: listening on the same port.
    bool setDown(bool down);
    // Back to a plain relay (a stall under way ends too).
    void clearFaults();

    std::size_t connectionsAccepted() const { return m_accepted.load(); }
    std::size_t openConnections() const { return m_open.load(); }
    std::uint64_t bytesToClient() const { return m_toClient.load(); }
    std::uint64_t bytesToServer() const { return m_toServer.load(); }
    // Connections the relay reset: cut, taken down, or broken by a peer.
    std::size_t resets() const { return m_cuts.load(); }

private:
    struct Chunk {
        Clock::time_point due;
        std::vector<std::uint8_t> bytes;
        std::size_t sent = 0;
    };
    // One direction of a relayed connection: what was read from `from` and waits for `to`.
    struct Direction {
        std::deque<Chunk> waiting;
        bool readerClosed = false;  // `from` ended its side; pass that on once drained
        bool shutDown = false;  // passed on
        bool blocked = false;  // the receiver's buffer is full: wait until it can take more
    };
    struct Link {
        int client = -1;
        int server = -1;
        Direction up;  // client to server
        Direction down;  // server to client
        bool dead = false;
    };
    struct Faults {
        Millis latency{0};
        Millis jitter{0};
        bool oneByte = false;
        std::chrono::microseconds byteGap{500};
        Clock::time_point stallUntil{};
        bool cutAllPending = false;
        bool cutInPacketPending = false;
    };

    bool listenOn(std::uint16_t port, std::string& error);
    void run();
    // Wakes the relay thread and waits until it has taken in the switches as they are now.
    void applyAndWait(std::unique_lock<std::mutex>& lock);
    void takeInRequests(Faults& faults);
    void acceptAll();
    void readSide(Link& link, bool fromClient, const Faults& faults);
    void writeSide(Link& link, bool toClient, Faults& faults);
    void reset(Link& link);
    Clock::time_point nextDue(const Faults& faults) const;
    Millis drawDelay(const Faults& faults);

    std::atomic<std::uint16_t> m_serverPort;
    std::mt19937_64 m_random;
    std::uint16_t m_port = 0;
    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};

    std::mutex m_mutex;  // guards the switches below
    std::condition_variable m_appliedChanged;
    Faults m_faults;
    bool m_downRequested = false;
    std::uint64_t m_requested = 0;
    std::uint64_t m_applied = 0;

    std::vector<std::unique_ptr<Link>> m_links;  // relay thread only
    std::atomic<std::size_t> m_accepted{0};
    std::atomic<std::size_t> m_open{0};
    std::atomic<std::uint64_t> m_toClient{0};
    std::atomic<std::uint64_t> m_toServer{0};
    std::atomic<std::size_t> m_cuts{0};
};

}  // namespace supporttest
