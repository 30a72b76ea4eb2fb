/*
 * Relays TCP connections from a loopback port to a server on the same machine and disturbs them on
 * request: delays, single bytes, stalls, resets or a closed port. After start(), one thread runs a
 * poll loop that owns the links. Bytes read on one side become chunks with a due time, queue per
 * direction and go out on the other side once due. The setters change shared settings under the
 * mutex, wake the thread through a pipe and wait until it has taken them in.
 */
#include "tests/support/FaultProxy.h"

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

namespace supporttest {

namespace {

// Upper bound of one recv, and so of one chunk: the unit that gets its own delay and that a cut
// splits.
constexpr std::size_t kReadSize = 64 * 1024;
constexpr auto kLongestSleep = std::chrono::milliseconds(100);

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

void makeNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

void sendAtOnce(int fd)
{
    // Without this the kernel may merge small writes, and bytes sent one at a time could arrive
    // together.
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

// Closed with a reset, the way a broken connection ends, not with an orderly goodbye.
void closeWithReset(int fd)
{
    if (fd < 0) return;
    // Linger switched on with a time of zero makes close() drop unsent data and send a reset.
    const linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(fd);
}

// A blocking connect to the server; -1 when nobody listens there.
int connectToServer(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What to wait for on one socket of a link: what it sends, unless it ended, and room for what
// waits for it, when that is stuck. A socket with neither is left out of the poll.
pollfd pollEntryFor(int fd, bool readable, bool stuck)
{
    const short events = static_cast<short>((readable ? POLLIN : 0) | (stuck ? POLLOUT : 0));
    // poll skips a negative descriptor. With the real one and no events it would still report a
    // hang-up, and the loop would spin on it.
    return pollfd{events ? fd : -1, events, 0};
}

}  // namespace

FaultProxy::FaultProxy(std::uint16_t serverPort, std::uint64_t seed) : m_serverPort(serverPort), m_random(seed) {}

FaultProxy::~FaultProxy() { stop(); }

bool FaultProxy::start(std::string& error)
{
    int pipeEnds[2];
    // Non-blocking on both ends: the loop that drains the pipe must end when it is empty, and a
    // setter must not hang when it is full.
    if (::pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    m_wakeRead = pipeEnds[0];
    m_wakeWrite = pipeEnds[1];
    // Port 0 lets the system choose a free port; listenOn() reads the choice back into m_port.
    if (!listenOn(0, error)) return false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void FaultProxy::stop()
{
    // A second call, or one without a started thread, ends here, so the destructor can always call
    // it.
    if (!m_thread.joinable()) return;
    // Set before the wake byte: otherwise the thread could drain the byte, see no stop and go back
    // to sleep.
    m_stopping = true;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeWrite, &byte, 1);
    m_thread.join();
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
}

bool FaultProxy::listenOn(std::uint16_t port, std::string& error)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Lets setDown(false) bind the same port again while old connections on it still linger in the
    // kernel.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = loopback(port);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    // acceptAll() accepts until the call fails, which on a blocking socket would hang the relay.
    makeNonBlocking(fd);
    m_listener = fd;
    m_port = ntohs(address.sin_port);
    return true;
}

void FaultProxy::setLatency(Millis mean, Millis jitter)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_faults.latency = mean;
    // Jitter above the mean could give a negative delay. Mean 20 with jitter 50 is kept as 20 and
    // 20, so delays run from 0 to 40.
    m_faults.jitter = std::min(jitter, mean);
    applyAndWait(lock);
}

void FaultProxy::setOneByteAtATime(bool on, std::chrono::microseconds gap)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_faults.oneByte = on;
    m_faults.byteGap = gap;
    applyAndWait(lock);
}

void FaultProxy::stallFor(Millis duration)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_faults.stallUntil = Clock::now() + duration;
    applyAndWait(lock);
}

void FaultProxy::cutAll()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_faults.cutAllPending = true;
    applyAndWait(lock);
}

void FaultProxy::cutInTheNextPacket()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_faults.cutInPacketPending = true;
    applyAndWait(lock);
}

bool FaultProxy::setDown(bool down)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_downRequested = down;
    applyAndWait(lock);
    // False when the thread could not reach the wanted state, for example when the port could not
    // be listened on again.
    return down == (m_listener < 0);
}

void FaultProxy::clearFaults()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Leaves m_downRequested alone, so a port that is down stays down.
    m_faults = Faults();
    applyAndWait(lock);
}

void FaultProxy::applyAndWait(std::unique_lock<std::mutex>& lock)
{
    const std::uint64_t request = ++m_requested;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeWrite, &byte, 1);
    // Before start() nobody would answer; the settings stay stored and the thread takes them in on
    // its first pass.
    if (!m_thread.joinable()) return;
    // Waiting releases the mutex, which takeInRequests() needs. The comparison is >= because one
    // pass may answer several requests at once.
    m_appliedChanged.wait(lock, [&] { return m_applied >= request || m_stopping; });
}

void FaultProxy::takeInRequests(Faults& faults)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A cut in a packet stays pending in the thread's own copy until a fitting chunk comes by, so
    // copying newer settings must not lose it.
    const bool cutInPacket = faults.cutInPacketPending || m_faults.cutInPacketPending;
    faults = m_faults;
    faults.cutInPacketPending = cutInPacket;
    m_faults.cutInPacketPending = false;
    m_faults.cutAllPending = false;
    const bool down = m_listener < 0;
    // Going down also resets the open links. This happens before m_applied moves on, so cutAll()
    // and setDown() return with the links already cut.
    if (faults.cutAllPending || (m_downRequested && !down)) {
        for (auto& link : m_links) reset(*link);
        faults.cutAllPending = false;
    }
    if (m_downRequested && !down) {
        ::close(m_listener);
        m_listener = -1;
    } else if (!m_downRequested && down) {
        std::string error;
        listenOn(m_port, error);
    }
    m_applied = m_requested;
    m_appliedChanged.notify_all();
}

void FaultProxy::run()
{
    Faults faults;
    while (!m_stopping) {
        takeInRequests(faults);
        // Dead links leave only here, before the poll list is built, so that list and m_links keep
        // the same order for the rest of the pass.
        m_links.erase(std::remove_if(m_links.begin(), m_links.end(), [](const auto& link) { return link->dead; }),
                      m_links.end());

        std::vector<pollfd> fds{{m_wakeRead, POLLIN, 0}};
        if (m_listener >= 0) fds.push_back({m_listener, POLLIN, 0});
        for (const auto& link : m_links) {
            fds.push_back(pollEntryFor(link->client, !link->up.readerClosed, link->down.blocked));
            fds.push_back(pollEntryFor(link->server, !link->down.readerClosed, link->up.blocked));
        }
        const auto now = Clock::now();
        // An overdue chunk gives a negative wait, raised to 0. ppoll takes nanoseconds, so byte
        // gaps below a millisecond are not rounded.
        const auto wait = std::clamp(std::chrono::duration_cast<std::chrono::nanoseconds>(nextDue(faults) - now),
                                     std::chrono::nanoseconds(0), std::chrono::nanoseconds(kLongestSleep));
        const timespec timeout{static_cast<time_t>(wait.count() / 1000000000),
                               static_cast<long>(wait.count() % 1000000000)};
        if (::ppoll(fds.data(), fds.size(), &timeout, nullptr) < 0 && errno != EINTR) break;

        char drain[64];
        while (::read(m_wakeRead, drain, sizeof drain) > 0) {}
        if (m_listener >= 0 && (fds[1].revents & POLLIN)) acceptAll();
        const std::size_t first = m_listener >= 0 ? 2 : 1;
        // Links accepted just above have no poll entries yet and must not be indexed. With a
        // listener and two links there are 6 entries: first is 2, polled is 2, and the second link
        // sits at 4 and 5.
        const std::size_t polled = (fds.size() - first) / 2;
        for (std::size_t i = 0; i < polled && i < m_links.size(); ++i) {
            Link& link = *m_links[i];
            if (!link.dead && fds[first + 2 * i].revents) readSide(link, true, faults);
            if (!link.dead && fds[first + 2 * i + 1].revents) readSide(link, false, faults);
        }
        for (auto& link : m_links) {
            if (!link->dead) writeSide(*link, false, faults);
            if (!link->dead) writeSide(*link, true, faults);
            // An orderly end needs both directions finished; one side may close early and still
            // receive.
            if (!link->dead && link->up.shutDown && link->down.shutDown) {
                ::close(link->client);
                ::close(link->server);
                link->dead = true;
                --m_open;
            }
        }
    }
    for (auto& link : m_links) reset(*link);
    m_links.clear();
    if (m_listener >= 0) ::close(m_listener);
    m_listener = -1;
    // Releases a setter that is still waiting when the loop ends.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_applied = m_requested;
    m_appliedChanged.notify_all();
}

void FaultProxy::acceptAll()
{
    for (;;) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) return;
        ++m_accepted;
        const int server = connectToServer(m_serverPort);
        if (server < 0) {
            // With no server behind the relay, the client sees its connection accepted and then
            // reset.
            closeWithReset(client);
            continue;
        }
        makeNonBlocking(server);
        sendAtOnce(client);
        sendAtOnce(server);
        auto link = std::make_unique<Link>();
        link->client = client;
        link->server = server;
        m_links.push_back(std::move(link));
        ++m_open;
    }
}

void FaultProxy::readSide(Link& link, bool fromClient, const Faults& faults)
{
    Direction& direction = fromClient ? link.up : link.down;
    const int fd = fromClient ? link.client : link.server;
    for (;;) {
        std::vector<std::uint8_t> bytes(kReadSize);
        const ssize_t got = ::recv(fd, bytes.data(), bytes.size(), 0);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            reset(link);
            return;
        }
        if (got == 0) {
            // Only noted here: writeSide() passes the end on after the queued bytes have gone out.
            direction.readerClosed = true;
            return;
        }
        bytes.resize(static_cast<std::size_t>(got));
        Clock::time_point due = Clock::now() + drawDelay(faults);
        // A chunk must not overtake the one before it, or the stream would be scrambled. If the
        // last is due at 40 and this one draws 25, it also waits until 40.
        if (!direction.waiting.empty()) due = std::max(due, direction.waiting.back().due);
        direction.waiting.push_back(Chunk{due, std::move(bytes), 0});
    }
}

void FaultProxy::writeSide(Link& link, bool toClient, Faults& faults)
{
    Direction& direction = toClient ? link.down : link.up;
    const int fd = toClient ? link.client : link.server;
    std::atomic<std::uint64_t>& counter = toClient ? m_toClient : m_toServer;
    const auto now = Clock::now();
    while (!direction.waiting.empty() && now >= faults.stallUntil) {
        Chunk& chunk = direction.waiting.front();
        if (chunk.due > now) break;
        const std::size_t left = chunk.bytes.size() - chunk.sent;
        // A single byte cannot be split, so the cut waits for a chunk of two or more. Of 5 bytes
        // at most the first 2 are sent before both sockets are reset.
        if (toClient && faults.cutInPacketPending && chunk.bytes.size() >= 2) {
            const std::size_t half = chunk.bytes.size() / 2;
            if (chunk.sent < half) ::send(fd, chunk.bytes.data() + chunk.sent, half - chunk.sent, MSG_NOSIGNAL);
            faults.cutInPacketPending = false;
            reset(link);
            return;
        }
        const ssize_t sent = ::send(fd, chunk.bytes.data() + chunk.sent, faults.oneByte ? 1 : left, MSG_NOSIGNAL);
        // Makes the next poll wait for room on this socket, and keeps nextDue() from waking the
        // loop for a chunk that cannot move.
        direction.blocked = sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (sent < 0) {
            if (direction.blocked || errno == EINTR) return;
            reset(link);
            return;
        }
        chunk.sent += static_cast<std::size_t>(sent);
        counter += static_cast<std::uint64_t>(sent);
        const bool finished = chunk.sent == chunk.bytes.size();
        if (finished) direction.waiting.pop_front();
        if (faults.oneByte) {
            // The gap also holds across chunks: after the last byte of one, the next chunk is
            // pushed back to at least this time.
            const auto next = now + faults.byteGap;
            if (!finished)
                chunk.due = next;
            else if (!direction.waiting.empty())
                direction.waiting.front().due = std::max(direction.waiting.front().due, next);
            break;
        }
    }
    // The half-close follows the last queued byte, and shutDown keeps it from being sent twice.
    if (direction.waiting.empty() && direction.readerClosed && !direction.shutDown) {
        ::shutdown(fd, SHUT_WR);
        direction.shutDown = true;
    }
}

void FaultProxy::reset(Link& link)
{
    // Keeps the descriptors from being closed twice and the counters from moving twice for one
    // link.
    if (link.dead) return;
    closeWithReset(link.client);
    closeWithReset(link.server);
    link.dead = true;
    --m_open;
    ++m_cuts;
}

FaultProxy::Clock::time_point FaultProxy::nextDue(const Faults& faults) const
{
    // During a stall the wake-up is the later of the chunk's due time and the stall's end.
    Clock::time_point next = Clock::now() + kLongestSleep;
    for (const auto& link : m_links)
        for (const Direction* direction : {&link->up, &link->down})
            if (!direction->waiting.empty() && !direction->blocked)
                next = std::min(next, std::max(direction->waiting.front().due, faults.stallUntil));
    return next;
}

FaultProxy::Millis FaultProxy::drawDelay(const Faults& faults)
{
    if (faults.latency.count() == 0) return Millis(0);
    // Latency 20 with jitter 5 draws from 15 to 25, both ends included.
    std::uniform_int_distribution<long long> spread(-faults.jitter.count(), faults.jitter.count());
    return faults.latency + Millis(spread(m_random));
}

}  // namespace supporttest
