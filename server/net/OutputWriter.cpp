#include "server/net/OutputWriter.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace zipai_server {

namespace {

// A buffer that drains empty keeps at most this much memory for the next burst.
constexpr size_t kKeptCapacity = 64 * 1024;

void releaseIfLarge(std::vector<uint8_t>& bytes)
{
    if (bytes.capacity() > kKeptCapacity) std::vector<uint8_t>().swap(bytes);
}

}  // namespace

class OutputWriter::Outbox {
public:
    Outbox(int fd, uint64_t connection) : fd(fd), connection(connection) {}

    const int fd;
    const uint64_t connection;
    std::atomic<size_t> pendingBytes{0};
    std::mutex mutex;
    // Guarded by the mutex:
    std::vector<uint8_t> bytes;
    size_t sent = 0;
    bool queued = false;  // in the writer's queue, or waiting for the socket to drain
    bool watched = false;  // registered with the writer's epoll
    bool closed = false;

    // Sends as much as the socket takes; false on a socket error (in `error`).
    bool sendSome(int& error)
    {
        while (sent < bytes.size()) {
            ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count > 0) {
                sent += static_cast<size_t>(count);
                continue;
            }
            if (count < 0 && errno == EINTR) continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            error = count < 0 ? errno : EPIPE;
            return false;
        }
        if (sent == bytes.size()) {
            bytes.clear();
            sent = 0;
            releaseIfLarge(bytes);
        } else if (sent >= bytes.size() / 2) {
            // What was sent goes once it is half the buffer, so that a client who keeps reading
            // but stays behind costs about what is pending, however long it goes on.
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(sent));
            sent = 0;
            if (bytes.capacity() > 2 * std::max(bytes.size(), kKeptCapacity)) bytes.shrink_to_fit();
        }
        pendingBytes = bytes.size() - sent;
        return true;
    }
};

OutputWriter::OutputWriter(FailureHandler onFailure) : m_onFailure(std::move(onFailure))
{
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.ptr = nullptr;
    if (m_epoll >= 0 && m_wakeFd >= 0 && epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeFd, &event) == 0)
        m_thread = std::thread([this] { run(); });
}

OutputWriter::~OutputWriter()
{
    m_stopping = true;
    if (m_thread.joinable()) {
        wake();
        m_thread.join();
    }
    for (int fd : {m_epoll, m_wakeFd})
        if (fd >= 0) ::close(fd);
}

std::shared_ptr<OutputWriter::Outbox> OutputWriter::open(int fd, uint64_t connection)
{
    return std::make_shared<Outbox>(fd, connection);
}

size_t OutputWriter::pending(const Outbox& outbox) { return outbox.pendingBytes; }

size_t OutputWriter::held(Outbox& outbox)
{
    std::lock_guard<std::mutex> lock(outbox.mutex);
    return outbox.bytes.capacity();
}

void OutputWriter::hand(const std::shared_ptr<Outbox>& outbox, std::vector<uint8_t>& bytes)
{
    if (bytes.empty()) return;
    bool queue = false;
    {
        std::lock_guard<std::mutex> lock(outbox->mutex);
        if (outbox->bytes.empty())
            outbox->bytes.swap(bytes);
        else
            outbox->bytes.insert(outbox->bytes.end(), bytes.begin(), bytes.end());
        outbox->pendingBytes = outbox->bytes.size() - outbox->sent;
        queue = !outbox->queued && !outbox->closed;
        outbox->queued = outbox->queued || queue;
    }
    bytes.clear();
    releaseIfLarge(bytes);
    if (!queue) return;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.push_back(outbox);
}

void OutputWriter::wake()
{
    uint64_t one = 1;
    ssize_t ignored = ::write(m_wakeFd, &one, sizeof one);
    (void)ignored;
}

void OutputWriter::close(const std::shared_ptr<Outbox>& outbox, std::vector<uint8_t>& last)
{
    bool watched = false;
    {
        std::lock_guard<std::mutex> lock(outbox->mutex);
        outbox->bytes.insert(outbox->bytes.end(), last.begin(), last.end());
        int error = 0;
        outbox->sendSome(error);
        // Closed under the lock: the writer looks at `closed` before it uses the descriptor,
        // whose number may belong to a new connection a moment later.
        outbox->closed = true;
        ::close(outbox->fd);
        std::vector<uint8_t>().swap(outbox->bytes);
        outbox->sent = 0;
        outbox->pendingBytes = 0;
        watched = outbox->watched;
    }
    last.clear();
    // The writer forgets a closed outbox it was waiting on when it comes up in the queue.
    if (watched) {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(outbox);
    }
    if (watched) wake();
}

void OutputWriter::run()
{
    epoll_event events[64];
    while (!m_stopping) {
        int ready = epoll_wait(m_epoll, events, 64, -1);
        // Only an interruption can fail a wait on descriptors that are sure to be valid.
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; i < ready; ++i) {
            if (!events[i].data.ptr) {
                uint64_t count = 0;
                ssize_t ignored = ::read(m_wakeFd, &count, sizeof count);
                (void)ignored;
                continue;
            }
            auto found = m_waiting.find(static_cast<Outbox*>(events[i].data.ptr));
            if (found == m_waiting.end()) continue;
            std::shared_ptr<Outbox> outbox = std::move(found->second);
            m_waiting.erase(found);
            write(outbox);
        }
        writeQueued();
    }
}

void OutputWriter::writeQueued()
{
    std::vector<std::shared_ptr<Outbox>> queued;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        queued.swap(m_queue);
    }
    for (const auto& outbox : queued) write(outbox);
}

void OutputWriter::write(const std::shared_ptr<Outbox>& outbox)
{
    std::unique_lock<std::mutex> lock(outbox->mutex);
    if (outbox->closed) {
        m_waiting.erase(outbox.get());
        return;
    }
    int error = 0;
    if (!outbox->sendSome(error)) {
        outbox->queued = false;
        std::vector<uint8_t>().swap(outbox->bytes);
        outbox->sent = 0;
        outbox->pendingBytes = 0;
        lock.unlock();
        m_onFailure(outbox->connection, error);
        return;
    }
    if (outbox->pendingBytes > 0) return waitUntilWritable(outbox);
    outbox->queued = false;
}

// With the outbox's lock held: the outbox stays queued, so new bytes join it, until epoll
// says the socket takes more.
void OutputWriter::waitUntilWritable(const std::shared_ptr<Outbox>& outbox)
{
    epoll_event event{};
    event.events = EPOLLOUT | EPOLLONESHOT;
    event.data.ptr = outbox.get();
    if (epoll_ctl(m_epoll, outbox->watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, outbox->fd, &event) != 0) {
        // Not watchable (it cannot happen to an open socket): try again at the next wake.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(outbox);
        return;
    }
    outbox->watched = true;
    m_waiting[outbox.get()] = outbox;
}

}  // namespace zipai_server
