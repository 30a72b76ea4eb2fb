#pragma once
// Writes the connections' output on a thread of its own, so that the connection loop's turn is
// not spent in the kernel's send path (over loopback that path also runs the receiving end of
// TCP and wakes the reader). The loop hands each connection's new bytes over once a turn; the
// writer sends them in order, waits for a full socket to drain, and drops what was sent, so a
// connection's memory is what is still pending. A writer that falls behind sends more at a
// time rather than more often.
//
// The descriptor stays the loop's: it is closed by the loop, through close(), after the last
// bytes were written; the writer never touches a descriptor once its outbox is closed.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zipai_server {

class OutputWriter {
public:
    // Called on the writer's thread when a connection's socket failed (it is then left alone).
    using FailureHandler = std::function<void(uint64_t connection, int error)>;
    class Outbox;

    explicit OutputWriter(FailureHandler onFailure);
    ~OutputWriter();
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;
    // False when it could not get its descriptors (and so started no thread).
    bool ok() const { return m_thread.joinable(); }

    std::shared_ptr<Outbox> open(int fd, uint64_t connection);
    // Appends `bytes` to the outbox (leaving `bytes` empty) and queues it; the writer starts
    // on what was queued at the next wake().
    void hand(const std::shared_ptr<Outbox>& outbox, std::vector<uint8_t>& bytes);
    void wake();
    // Writes what is left, then `last`, as far as the socket takes them without waiting, and
    // closes the descriptor.
    void close(const std::shared_ptr<Outbox>& outbox, std::vector<uint8_t>& last);

    static size_t pending(const Outbox& outbox);
    static size_t held(Outbox& outbox);

private:
    void run();
    void writeQueued();
    void write(const std::shared_ptr<Outbox>& outbox);
    void waitUntilWritable(const std::shared_ptr<Outbox>& outbox);

    FailureHandler m_onFailure;
    int m_epoll = -1;
    int m_wakeFd = -1;
    std::mutex m_queueMutex;
    std::vector<std::shared_ptr<Outbox>> m_queue;
    // Outboxes whose socket was full, by the pointer epoll hands back.
    std::unordered_map<Outbox*, std::shared_ptr<Outbox>> m_waiting;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

}  // namespace zipai_server
