#include "server/net/EventLoop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "protocol/ByteStream.h"
#include "protocol/RoomProtocol.h"
#include "server/wire/PeerCodec.h"

namespace zipai_server {

struct EventLoop::Listener {
    int fd = -1;
    std::string name;
    Acceptor acceptor;
};

struct EventLoop::Connection {
    ConnectionId id = 0;
    int fd = -1;
    std::string label;
    std::string address;
    wire::PeerCodec codec;
    std::unique_ptr<ConnectionHandler> handler;
    std::vector<uint8_t> output;
    size_t outputSent = 0;
    Clock::time_point lastReceive;
    Clock::time_point lastKeepAlive;
    Clock::time_point windowStart;
    size_t windowPackets = 0;
    uint32_t keepAliveSequence = 0;
    bool closing = false;
    std::string closeReason;
};

namespace {

bool setNonBlocking(int fd)
{
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

EventLoop::EventLoop(LoopLimits limits, Logger logger) : m_limits(limits), m_logger(std::move(logger))
{
    int fds[2];
    if (pipe(fds) == 0) {
        m_wakeRead = fds[0];
        m_wakeWrite = fds[1];
        setNonBlocking(m_wakeRead);
        setNonBlocking(m_wakeWrite);
    }
}

EventLoop::~EventLoop()
{
    for (auto& entry : m_connections)
        if (entry.second->fd >= 0) ::close(entry.second->fd);
    for (auto& listener : m_listeners) ::close(listener->fd);
    if (m_wakeRead >= 0) ::close(m_wakeRead);
    if (m_wakeWrite >= 0) ::close(m_wakeWrite);
}

void EventLoop::log(const std::string& line) const
{
    if (m_logger) m_logger(line);
}

uint16_t EventLoop::listen(uint16_t port, const std::string& name, Acceptor acceptor)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0 ||
        !setNonBlocking(fd) || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return 0;
    }
    auto listener = std::make_unique<Listener>();
    listener->fd = fd;
    listener->name = name;
    listener->acceptor = std::move(acceptor);
    m_listeners.push_back(std::move(listener));
    return ntohs(address.sin_port);
}

void EventLoop::stop()
{
    m_stopping = true;
    if (m_wakeWrite >= 0) {
        char byte = 1;
        ssize_t ignored = ::write(m_wakeWrite, &byte, 1);
        (void)ignored;
    }
}

void EventLoop::post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_postMutex);
        m_posted.push_back(std::move(task));
    }
    if (m_wakeWrite >= 0) {
        char byte = 1;
        ssize_t ignored = ::write(m_wakeWrite, &byte, 1);
        (void)ignored;
    }
}

void EventLoop::drainWakeups()
{
    char buffer[64];
    while (::read(m_wakeRead, buffer, sizeof buffer) > 0) {}
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_postMutex);
        tasks.swap(m_posted);
    }
    for (auto& task : tasks) task();
}

TimerId EventLoop::schedule(std::chrono::milliseconds delay, std::function<void()> task)
{
    TimerId id = m_nextTimer++;
    Clock::time_point due = Clock::now() + delay;
    m_timers[id] = Timer{due, std::move(task)};
    m_timerQueue.emplace(due, id);
    return id;
}

void EventLoop::cancel(TimerId id) { m_timers.erase(id); }

EventLoop::TimerLag EventLoop::timerLag() const
{
    TimerLag lag;
    for (uint64_t count : m_lagBuckets) lag.samples += count;
    uint64_t seen = 0;
    for (size_t ms = 0; ms < m_lagBuckets.size(); ++ms) {
        seen += m_lagBuckets[ms];
        if (lag.samples && seen * 100 >= lag.samples * 99) {
            lag.p99Ms = static_cast<double>(ms + 1);
            break;
        }
    }
    lag.maxMs = std::chrono::duration<double, std::milli>(m_maxLag).count();
    return lag;
}

void EventLoop::resetTimerLag()
{
    m_lagBuckets.fill(0);
    m_maxLag = Clock::duration::zero();
}

void EventLoop::runDueTimers()
{
    // One pass over the timers due when the turn began: a timer that a running one schedules
    // with no delay waits for the next turn, so sockets are served between the steps of every
    // table's chain of immediate moves, and no table runs ahead of the others.
    const Clock::time_point now = Clock::now();
    while (!m_timerQueue.empty() && m_timerQueue.begin()->first <= now) {
        TimerId id = m_timerQueue.begin()->second;
        m_timerQueue.erase(m_timerQueue.begin());
        auto found = m_timers.find(id);
        if (found == m_timers.end()) continue;
        auto task = std::move(found->second.task);
        Clock::duration lag = Clock::now() - found->second.due;
        m_timers.erase(found);
        auto lagMs = std::chrono::duration_cast<std::chrono::milliseconds>(lag).count();
        ++m_lagBuckets[static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(lagMs, 0), m_lagBuckets.size() - 1))];
        m_maxLag = std::max(m_maxLag, lag);
        task();
    }
}

int EventLoop::pollTimeoutMs() const
{
    // Wake often enough to send keep-alives and notice silence on time.
    auto check = std::min(m_limits.keepAliveInterval, m_limits.silenceLimit) / 4;
    int timeout = static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(500, check.count())));
    if (!m_timerQueue.empty()) {
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(m_timerQueue.begin()->first - Clock::now());
        timeout = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(timeout, wait.count())));
    }
    return timeout;
}

bool EventLoop::isOpen(ConnectionId id) const
{
    auto found = m_connections.find(id);
    return found != m_connections.end() && !found->second->closing;
}

std::string EventLoop::peerAddress(ConnectionId id) const
{
    auto found = m_connections.find(id);
    return found == m_connections.end() ? std::string() : found->second->address;
}

bool EventLoop::send(ConnectionId id, uint16_t main, uint16_t sub, const std::vector<uint8_t>& payload)
{
    auto found = m_connections.find(id);
    if (found == m_connections.end() || found->second->closing) return false;
    Connection& c = *found->second;
    const bool wasIdle = c.outputSent == c.output.size();
    if (!c.codec.encode(main, sub, payload.data(), payload.size(), c.output)) return false;
    if (wasIdle) m_dirty.push_back(id);
    // Written out once per turn of the loop, so a burst of messages costs one system call.
    if (c.output.size() - c.outputSent > m_limits.maxPendingOutput) close(id, "client is not reading");
    return true;
}

void EventLoop::close(ConnectionId id, const std::string& reason)
{
    auto found = m_connections.find(id);
    if (found == m_connections.end() || found->second->closing) return;
    found->second->closing = true;
    found->second->closeReason = reason;
    m_closing.push_back(id);
}

void EventLoop::flush(Connection& c)
{
    while (c.outputSent < c.output.size()) {
        ssize_t sent = ::send(c.fd, c.output.data() + c.outputSent, c.output.size() - c.outputSent, MSG_NOSIGNAL);
        if (sent > 0) {
            c.outputSent += static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        close(c.id, "send failed");
        return;
    }
    c.output.clear();
    c.outputSent = 0;
}

void EventLoop::acceptAll(Listener& listener)
{
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int fd = ::accept(listener.fd, reinterpret_cast<sockaddr*>(&peer), &length);
        if (fd < 0) return;
        if (m_connections.size() >= m_limits.maxConnections || !setNonBlocking(fd)) {
            log(listener.name + ": refused a connection (server full)");
            ::close(fd);
            continue;
        }
        int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto c = std::make_unique<Connection>();
        c->id = m_nextConnection++;
        c->fd = fd;
        char address[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
        c->address = address;
        c->label =
            listener.name + " #" + std::to_string(c->id) + " " + address + ":" + std::to_string(ntohs(peer.sin_port));
        c->lastReceive = c->lastKeepAlive = c->windowStart = Clock::now();
        c->handler = listener.acceptor(c->id);
        log(c->label + " connected");
        m_connections.emplace(c->id, std::move(c));
    }
}

void EventLoop::readFrom(Connection& c)
{
    uint8_t buffer[16384];
    for (;;) {
        ssize_t count = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (count == 0) {
            close(c.id, "closed by the client");
            return;
        }
        if (count < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            close(c.id, std::string("receive failed: ") + std::strerror(errno));
            return;
        }
        c.lastReceive = Clock::now();
        std::vector<wire::PeerPacket> packets;
        wire::PeerError error = c.codec.feed(buffer, static_cast<size_t>(count), packets);
        if (c.codec.droppedPackets() > 0) {
            close(c.id, "packet with a wrong check code (cipher mismatch)");
            return;
        }
        for (auto& decoded : packets) {
            if (c.closing) return;
            if (c.lastReceive - c.windowStart >= std::chrono::seconds(1)) {
                c.windowStart = c.lastReceive;
                c.windowPackets = 0;
            }
            if (++c.windowPackets > m_limits.maxPacketsPerSecond) {
                close(c.id, "flooding");
                return;
            }
            // The transport's own commands: a keep-alive (echoed or client-sent) is a sign of life.
            if (decoded.command.wMainCmdID == protocol::MDM_KN_COMMAND) continue;
            Packet packet{decoded.command.wMainCmdID, decoded.command.wSubCmdID, std::move(decoded.payload)};
            c.handler->onPacket(packet);
        }
        if (error != wire::PeerError::None) {
            close(c.id, std::string("broken stream: ") + wire::describe(error));
            return;
        }
    }
}

void EventLoop::checkSilence()
{
    Clock::time_point now = Clock::now();
    if (now - m_lastSilenceCheck < std::min(m_limits.keepAliveInterval, m_limits.silenceLimit) / 8) return;
    m_lastSilenceCheck = now;
    for (auto& entry : m_connections) {
        Connection& c = *entry.second;
        if (c.closing) continue;
        if (now - c.lastReceive > m_limits.silenceLimit) {
            close(c.id, "silent for too long");
            continue;
        }
        if (now - c.lastReceive > m_limits.keepAliveInterval && now - c.lastKeepAlive > m_limits.keepAliveInterval &&
            c.codec.canEncode()) {
            c.lastKeepAlive = now;
            protocol::ByteWriter sequence(4);
            sequence.u32(++c.keepAliveSequence);
            send(c.id, protocol::MDM_KN_COMMAND, protocol::SUB_KN_DETECT_SOCKET, sequence.data());
        }
    }
}

void EventLoop::reapClosed()
{
    while (!m_closing.empty()) {
        std::vector<ConnectionId> closing;
        closing.swap(m_closing);
        for (ConnectionId id : closing) {
            auto found = m_connections.find(id);
            if (found == m_connections.end()) continue;
            Connection& c = *found->second;
            flush(c);
            ::close(c.fd);
            log(c.label + " closed: " + c.closeReason);
            auto handler = std::move(c.handler);
            m_connections.erase(found);
            // The handler may close or message other connections; they are reaped in this loop.
            handler->onClosed();
        }
    }
}

void EventLoop::flushDirty()
{
    std::vector<ConnectionId> dirty;
    dirty.swap(m_dirty);
    for (ConnectionId id : dirty) {
        auto found = m_connections.find(id);
        if (found == m_connections.end() || found->second->closing) continue;
        flush(*found->second);
        if (found->second->outputSent < found->second->output.size()) m_dirty.push_back(id);
    }
}

void EventLoop::run()
{
    std::vector<pollfd> fds;
    std::vector<ConnectionId> ids;
    while (!m_stopping) {
        flushDirty();
        reapClosed();
        fds.clear();
        ids.clear();
        fds.push_back({m_wakeRead, POLLIN, 0});
        for (auto& listener : m_listeners) fds.push_back({listener->fd, POLLIN, 0});
        for (auto& entry : m_connections) {
            short events = POLLIN;
            if (entry.second->outputSent < entry.second->output.size()) events |= POLLOUT;
            fds.push_back({entry.second->fd, events, 0});
            ids.push_back(entry.first);
        }
        int ready = ::poll(fds.data(), fds.size(), pollTimeoutMs());
        if (ready < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) drainWakeups();
        size_t index = 1;
        for (auto& listener : m_listeners) {
            if (fds[index++].revents & POLLIN) acceptAll(*listener);
        }
        for (size_t i = 0; i < ids.size(); ++i) {
            short revents = fds[index + i].revents;
            if (!revents) continue;
            auto found = m_connections.find(ids[i]);
            if (found == m_connections.end() || found->second->closing) continue;
            if (revents & POLLOUT) flush(*found->second);
            if (revents & (POLLIN | POLLHUP | POLLERR)) readFrom(*found->second);
        }
        runDueTimers();
        checkSilence();
        reapClosed();
    }
    for (auto& entry : m_connections) close(entry.first, "server stopping");
    flushDirty();
    reapClosed();
}

}  // namespace zipai_server
