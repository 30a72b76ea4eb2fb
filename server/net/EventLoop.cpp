/*
 * Serves TCP connections, timers and tasks posted from other threads on one thread, around an
 * epoll set. A turn hands waiting output to the writer, frees closed connections, waits,
 * dispatches what is ready, then runs due timers and deadlines. Received bytes pass through a
 * connection's codec and reach its handler as packets; replies gather in its output buffer until
 * the next turn. close() only marks and queues a connection, so pointers to it hold until
 * reapClosed() frees it. Connections and timers are named by ids, and a stale id finds nothing.
 */
#include "server/net/EventLoop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "protocol/ByteStream.h"
#include "protocol/RoomProtocol.h"
#include "server/common/RateLimitedLog.h"
#include "server/wire/PeerCodec.h"

namespace zipai_server {

namespace {

// A connection's or a timer's id: a serial number that is never reused, above its slot.
constexpr unsigned kSlotBits = 24;
// The low 24 bits are the slot, the rest the serial: serial 5 in slot 3 gives 5 * 16777216 + 3 =
// 83886083, and the mask gives back 3.
constexpr uint64_t kSlotMask = (uint64_t{1} << kSlotBits) - 1;
// What else epoll reports on; a connection id is never below 1 << kSlotBits.
constexpr uint64_t kWakeTag = 0;
// The top bit marks a listener and the low bits carry its index. A connection id would reach this
// bit only at serial 2^39.
constexpr uint64_t kListenerTag = uint64_t{1} << 63;
// Not a limit on connections: descriptors left out of a full batch are still ready and are
// reported by the next wait.
constexpr int kEventsPerWait = 1024;
// Descriptors the process needs besides one loop's connections: the listeners, the loop's
// own, the database, logs and the standard streams. A second loop in the same process shares
// the rest, and running out is handled when it happens.
constexpr size_t kReservedDescriptors = 64;
constexpr std::chrono::milliseconds kRefusalLogInterval = std::chrono::minutes(1);
constexpr auto kListenerRest = std::chrono::milliseconds(100);
// Bounds both the sleep in epoll_wait and the time between two sweeps.
constexpr auto kLongestWait = std::chrono::milliseconds(500);

// Returns how many connections the soft limit leaves room for: 1024 gives 960, and 65 or fewer
// gives 1 instead of wrapping below zero. SIZE_MAX stands for no bound, so the configured maximum
// then holds.
size_t descriptorBudget()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    return limit.rlim_cur > kReservedDescriptors + 1 ? limit.rlim_cur - kReservedDescriptors : 1;
}

// A free slot of `slots`: one given back before, or a new one at the end.
template <class Slot>
uint32_t takeSlot(std::vector<Slot>& slots, std::vector<uint32_t>& freeSlots)
{
    // Growing the vector moves its elements, so no reference to a slot may be kept across this
    // call. Connections themselves stay put, as their slots hold only pointers.
    if (freeSlots.empty()) {
        slots.emplace_back();
        return static_cast<uint32_t>(slots.size() - 1);
    }
    const uint32_t slot = freeSlots.back();
    freeSlots.pop_back();
    return slot;
}

// Gives -1 when no descriptor is free; resumeListeners() tries again later.
int openReserveDescriptor() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

std::string addressText(uint32_t address)
{
    in_addr in{address};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}

}  // namespace

// Its place in m_listeners is part of its epoll tag, so listeners must not be removed or reordered
// while the loop lives. `hangUp` is the packet sent to a client that misses the login deadline.
struct EventLoop::Listener {
    int fd = -1;
    size_t index = 0;
    std::string name;
    Acceptor acceptor;
    std::optional<Packet> hangUp;
    bool resting = false;  // out of epoll for a moment: nothing could take its newcomers
    Clock::time_point restUntil{};
};

// Owned by its slot in m_slots from admit() to reapClosed(). The login lists hold plain pointers
// to it, so it must leave both before it is freed; close() sees to that.
struct EventLoop::Connection {
    ConnectionId id = 0;
    int fd = -1;
    uint32_t peer = 0;  // IPv4 address, network order
    Listener* listener = nullptr;
    std::string label;
    wire::PeerCodec codec;
    std::unique_ptr<ConnectionHandler> handler;
    std::vector<uint8_t> output;  // written this turn, handed to the writer at the next
    std::shared_ptr<OutputWriter::Outbox> outbox;
    Clock::time_point connectedAt;
    // Updated by any received bytes, even part of a packet; the silence limit and the keep-alives
    // count from it.
    Clock::time_point lastReceive;
    Clock::time_point lastKeepAlive;
    Clock::time_point windowStart;
    std::optional<Clock::time_point> packetStarted;  // first byte of the packet not yet complete
    size_t windowPackets = 0;
    uint32_t keepAliveSequence = 0;
    // True exactly while the connection is in both login lists; the two iterators below may be
    // used only then.
    bool waitingForLogin = true;
    bool closing = false;
    std::string closeReason;
    std::list<Connection*>::iterator inLoginWait;  // in the loop's list
    std::list<Connection*>::iterator inPeerLoginWait;  // in its peer's list

    // Counts bytes not yet handed over plus those the writer still holds for a client that reads
    // slowly.
    size_t pending() const { return output.size() + OutputWriter::pending(*outbox); }
};

// A failure here does not throw: m_epoll is left at -1, which makes listen() return 0 and run()
// return at once.
EventLoop::EventLoop(LoopLimits limits, Logger logger) : m_limits(limits), m_logger(std::move(logger))
{
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_reserveFd = openReserveDescriptor();
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kWakeTag;
    if (m_epoll >= 0 && m_wakeFd >= 0 && epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeFd, &event) != 0) {
        ::close(m_epoll);
        m_epoll = -1;
    }
    // Made with the loop's own descriptors, so that a loop that could not write never starts.
    m_writer = std::make_unique<OutputWriter>([this](ConnectionId id, int error) {
        // Posted, so that close() runs on the loop's thread whichever thread reports the failure.
        // The task carries the id, not a pointer, as the connection may be gone by the time it
        // runs.
        post([this, id, error] { close(id, std::string("send failed: ") + std::strerror(error)); });
    });
    if (m_epoll >= 0 && !m_writer->ok()) {
        ::close(m_epoll);
        m_epoll = -1;
    }
    m_fullRefusals =
        std::make_unique<RateLimitedLog>(*this, "connections refused, server full", 1, kRefusalLogInterval);
    m_peerRefusals = std::make_unique<RateLimitedLog>(*this, "connections refused, too many from one address", 1,
                                                      kRefusalLogInterval);
    m_descriptorRefusals =
        std::make_unique<RateLimitedLog>(*this, "connections refused, no descriptor left", 1, kRefusalLogInterval);
    // With 5000 connections configured and a soft limit of 1024, the cap becomes 960 and the
    // change is logged.
    m_connectionCap = std::min(m_limits.maxConnections, descriptorBudget());
    if (m_connectionCap < m_limits.maxConnections)
        log("connection cap lowered from " + std::to_string(m_limits.maxConnections) + " to " +
            std::to_string(m_connectionCap) + " to stay under the descriptor limit");
}

EventLoop::~EventLoop()
{
    // First, so that no failure it reports reaches a loop half gone.
    m_writer.reset();
    // run() closes every connection before it returns.
    for (auto& listener : m_listeners) ::close(listener->fd);
    for (int fd : {m_epoll, m_wakeFd, m_reserveFd})
        if (fd >= 0) ::close(fd);
}

void EventLoop::log(const std::string& line) const
{
    if (m_logger) m_logger(line);
}

// Listens on the loopback address only. Returns the port really bound, or 0 on failure. The
// acceptor is called later by admit(), once for each connection taken in, and supplies its
// handler.
uint16_t EventLoop::listen(uint16_t port, const std::string& name, Acceptor acceptor, std::optional<Packet> hangUp)
{
    if (m_epoll < 0) return 0;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    int yes = 1;
    // Lets a restarted server bind its port again while connections of the previous run are still
    // in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto listener = std::make_unique<Listener>();
    listener->index = m_listeners.size();
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kListenerTag | listener->index;
    // getsockname() overwrites `address`, which is how port 0 turns into the number the system
    // picked. The listener joins m_listeners only after all four calls succeed, so the index in
    // its tag matches its place.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
        ::close(fd);
        return 0;
    }
    listener->fd = fd;
    listener->name = name;
    listener->acceptor = std::move(acceptor);
    listener->hangUp = std::move(hangUp);
    m_listeners.push_back(std::move(listener));
    return ntohs(address.sin_port);
}

// Adds one to the eventfd's counter, which makes epoll_wait return. The write can fail with EAGAIN
// only when the counter is full, and then the descriptor is readable anyway, so the result is
// ignored.
void EventLoop::wake()
{
    if (m_wakeFd < 0) return;
    uint64_t one = 1;
    ssize_t ignored = ::write(m_wakeFd, &one, sizeof one);
    (void)ignored;
}

void EventLoop::stop()
{
    // Set before waking: a loop woken first could test the flag too early and go back to sleep.
    m_stopping = true;
    wake();
}

// Hands a task to the loop's thread. It is queued before the wake-up because drainWakeups() runs
// only on one; the other way round, the task could sit until somebody else woke the loop.
void EventLoop::post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_postMutex);
        m_posted.push_back(std::move(task));
    }
    wake();
}

void EventLoop::drainWakeups()
{
    // Reading sets the counter back to zero and must come before the swap. A task posted in
    // between is then either taken now or announced by a new wake-up; read afterwards, its wake-up
    // could be swallowed.
    uint64_t count = 0;
    ssize_t ignored = ::read(m_wakeFd, &count, sizeof count);
    (void)ignored;
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_postMutex);
        tasks.swap(m_posted);
    }
    // Run without the lock, so a task may itself call post(); what it posts goes into the emptied
    // list and runs at a later wake-up.
    for (auto& task : tasks) task();
}

// --- timers ------------------------------------------------------------------------------

TimerId EventLoop::schedule(std::chrono::milliseconds delay, std::function<void()> task)
{
    // The task is kept in the slot while the heap gets only the due time and the id, so cancel()
    // can drop a task without searching the heap.
    const uint32_t slot = takeSlot(m_timerSlots, m_freeTimerSlots);
    const TimerId id = (m_nextTimerSerial++ << kSlotBits) | slot;
    m_timerSlots[slot] = TimerSlot{id, std::move(task)};
    ++m_liveTimers;
    // A timer that a running one schedules counts from when that one ran: one reading of the
    // clock per timer instead of two.
    const Clock::time_point now = m_runningTimerSince ? *m_runningTimerSince : Clock::now();
    m_timerHeap.push_back(TimerEntry{now + delay, id});
    // std::greater turns the standard max-heap round, so the timer due first is at the front.
    std::push_heap(m_timerHeap.begin(), m_timerHeap.end(), std::greater<>{});
    return id;
}

// An id whose timer has run or was cancelled no longer matches its slot, even if the slot was
// reused, so a late or repeated cancel does nothing.
void EventLoop::cancel(TimerId id)
{
    const uint64_t slot = id & kSlotMask;
    if (slot >= m_timerSlots.size() || m_timerSlots[slot].id != id) return;
    m_timerSlots[slot] = TimerSlot{};
    m_freeTimerSlots.push_back(static_cast<uint32_t>(slot));
    --m_liveTimers;
    // Cancelled entries wait in the heap until they come up; when they outnumber the live
    // ones (long timeouts cancelled early), the heap is rebuilt without them.
    if (m_timerHeap.size() > 2 * m_liveTimers + 1024) {
        // With 1000 live timers the rebuild waits until the heap exceeds 3024 entries; the fixed
        // 1024 keeps small heaps from being rebuilt again and again.
        auto cancelled = [this](const TimerEntry& entry) { return m_timerSlots[entry.id & kSlotMask].id != entry.id; };
        m_timerHeap.erase(std::remove_if(m_timerHeap.begin(), m_timerHeap.end(), cancelled), m_timerHeap.end());
        // Removing entries from the middle breaks the heap order, so it is built anew.
        std::make_heap(m_timerHeap.begin(), m_timerHeap.end(), std::greater<>{});
    }
}

// Bucket n counts timers that ran n whole milliseconds late, and the last bucket also takes all
// longer delays. The 99th percentile is therefore an upper edge, while the maximum is exact.
EventLoop::TimerLag EventLoop::timerLag() const
{
    TimerLag lag;
    for (uint64_t count : m_lagBuckets) lag.samples += count;
    uint64_t seen = 0;
    for (size_t ms = 0; ms < m_lagBuckets.size(); ++ms) {
        seen += m_lagBuckets[ms];
        // In whole numbers, to avoid rounding: of 200 samples with 198 in bucket 0, 19800 >= 19800
        // holds and the result is 1 ms. Without samples the default stays.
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
    const Clock::time_point turnStart = Clock::now();
    // Serials only grow, so a timer scheduled during this pass has an id at or above this one.
    // That catches a new timer with no delay even when two clock readings are equal.
    const TimerId firstOfThisPass = m_nextTimerSerial << kSlotBits;
    while (!m_timerHeap.empty()) {
        const TimerEntry due = m_timerHeap.front();
        if (due.due > turnStart || due.id >= firstOfThisPass) break;
        std::pop_heap(m_timerHeap.begin(), m_timerHeap.end(), std::greater<>{});
        m_timerHeap.pop_back();
        const uint64_t slot = due.id & kSlotMask;
        // A cancelled timer's heap entry: cancel() already freed the slot and lowered the live
        // count.
        if (m_timerSlots[slot].id != due.id) continue;
        // The task is moved out and its slot freed before it runs, because it may schedule timers,
        // which can reuse the slot or move the whole vector, or cancel its own id, which then does
        // nothing.
        auto task = std::move(m_timerSlots[slot].task);
        m_timerSlots[slot] = TimerSlot{};
        m_freeTimerSlots.push_back(static_cast<uint32_t>(slot));
        --m_liveTimers;
        const Clock::time_point now = Clock::now();
        const Clock::duration lag = now - due.due;
        const auto lagMs = std::chrono::duration_cast<std::chrono::milliseconds>(lag).count();
        // A lag of 2.7 ms counts in bucket 2; the clamp puts one beyond the table into the last
        // bucket.
        ++m_lagBuckets[static_cast<size_t>(std::clamp<int64_t>(lagMs, 0, m_lagBuckets.size() - 1))];
        m_maxLag = std::max(m_maxLag, lag);
        // schedule() reads this as "now" while the task runs; it is reset afterwards so that
        // timers set from packets or posted tasks use the real clock.
        m_runningTimerSince = now;
        task();
        m_runningTimerSince.reset();
    }
}

// --- connections -------------------------------------------------------------------------

EventLoop::Connection* EventLoop::find(ConnectionId id) const
{
    // The slot gives the place and the full id confirms the occupant, so an id kept after its
    // connection was freed does not reach the next one there. A closing connection is still found
    // until it is reaped, hence the callers' tests of `closing`.
    const uint64_t slot = id & kSlotMask;
    if (slot >= m_slots.size()) return nullptr;
    Connection* c = m_slots[slot].get();
    return c && c->id == id ? c : nullptr;
}

bool EventLoop::isOpen(ConnectionId id) const
{
    const Connection* c = find(id);
    return c && !c->closing;
}

// From here on the connection is exempt from the login deadline and is no longer a candidate for
// eviction.
void EventLoop::markAuthenticated(ConnectionId id)
{
    Connection* c = find(id);
    if (c && !c->closing) forgetLoginWait(*c);
}

void EventLoop::forgetLoginWait(Connection& c)
{
    // Both markAuthenticated() and close() come here, and erasing the same iterators twice would
    // corrupt the lists.
    if (!c.waitingForLogin) return;
    c.waitingForLogin = false;
    m_notLoggedIn.erase(c.inLoginWait);
    m_peers[c.peer].notLoggedIn.erase(c.inPeerLoginWait);
}

std::string EventLoop::peerAddress(ConnectionId id) const
{
    const Connection* c = find(id);
    return c ? addressText(c->peer) : std::string();
}

// False means that nothing was queued: the connection is unknown or closing, or the codec could
// not encode. True means only that the packet was encoded, not delivered, and is returned even
// when the size check then closes the connection.
bool EventLoop::send(ConnectionId id, uint16_t main, uint16_t sub, const std::vector<uint8_t>& payload)
{
    Connection* c = find(id);
    if (!c || c->closing) return false;
    // An empty buffer means the id is not in m_dirty yet, so a connection is listed once however
    // many packets follow.
    const bool firstThisTurn = c->output.empty();
    if (!c->codec.encode(main, sub, payload.data(), payload.size(), c->output)) return false;
    // Handed to the writer once per turn of the loop, so a burst of messages costs one system call.
    if (firstThisTurn) m_dirty.push_back(id);
    // What the writer still holds is counted at the hand-over, once a turn.
    if (c->output.size() > m_limits.maxPendingOutput) close(id, "client is not reading");
    return true;
}

void EventLoop::close(ConnectionId id, const std::string& reason)
{
    Connection* c = find(id);
    // The first reason given is the one logged; later calls change nothing.
    if (!c || c->closing) return;
    c->closing = true;
    c->closeReason = reason;
    // Must come before the peer's entry can be erased below: it looks the peer up with operator[],
    // which would create a new, empty list that does not own the iterator.
    forgetLoginWait(*c);
    auto peer = m_peers.find(c->peer);
    if (peer != m_peers.end() && --peer->second.connections == 0) m_peers.erase(peer);
    // The counts drop at once, not when the descriptor is closed, so makeRoomFor() sees the room
    // an eviction has just made.
    --m_connectionCount;
    m_closing.push_back(id);
}

void EventLoop::handOutput()
{
    if (m_dirty.empty()) return;
    for (ConnectionId id : m_dirty) {
        Connection* c = find(id);
        // What a closing connection still has to say is handed over by reapClosed() instead.
        if (!c || c->closing) continue;
        m_writer->hand(c->outbox, c->output);
        // The same limit as in send(), now including the backlog at the writer: a client that
        // takes a little each turn but falls behind is caught here.
        if (c->pending() > m_limits.maxPendingOutput) close(id, "client is not reading");
    }
    m_dirty.clear();
    m_writer->wake();
}

void EventLoop::evict(Connection& c)
{
    ++m_evicted;
    close(c.id, "closed to make room: never logged in");
}

// Where a limit is reached, the oldest connection that has not logged in gives way; if all have
// logged in, the newcomer is refused. The address's limit is checked first, since an eviction
// there also frees a place in the server: at 100 of 100, it leaves 99 and the second check passes.
bool EventLoop::makeRoomFor(Listener& listener, uint32_t peerAddress)
{
    auto peer = m_peers.find(peerAddress);
    if (peer != m_peers.end() && peer->second.connections >= m_limits.maxConnectionsPerPeer) {
        if (peer->second.notLoggedIn.empty()) {
            m_peerRefusals->line(listener.name + ": refused a connection from " + addressText(peerAddress) +
                                 " (too many from one address)");
            return false;
        }
        // With a limit of one per address this erases the peer's entry, so `peer` must not be used
        // afterwards.
        evict(*peer->second.notLoggedIn.front());
    }
    if (m_connectionCount >= m_connectionCap) {
        if (m_notLoggedIn.empty()) {
            m_fullRefusals->line(listener.name + ": refused a connection (server full)");
            return false;
        }
        evict(*m_notLoggedIn.front());
    }
    return true;
}

// Takes over `fd`: it ends up closed here or owned by the new connection. The newcomer's handler
// is asked for last, when the connection is fully set up.
void EventLoop::admit(Listener& listener, int fd, const sockaddr_in& peer)
{
    if (!makeRoomFor(listener, peer.sin_addr.s_addr)) {
        ::close(fd);
        ++m_refused;
        return;
    }
    const uint32_t slot = takeSlot(m_slots, m_freeSlots);
    auto c = std::make_unique<Connection>();
    c->id = (m_nextSerial++ << kSlotBits) | slot;
    epoll_event event{};
    // Level-triggered: input left unread is reported again at the next wait. EPOLLRDHUP also
    // reports a client that has closed only its sending side.
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.u64 = c->id;
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
        log(listener.name + ": cannot watch a new connection: " + std::strerror(errno));
        ::close(fd);
        m_freeSlots.push_back(slot);
        return;
    }
    int yes = 1;
    // Without this, small packets could be held back until the client acknowledges earlier ones.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    c->fd = fd;
    c->outbox = m_writer->open(fd, c->id);
    c->peer = peer.sin_addr.s_addr;
    c->listener = &listener;
    c->label = listener.name + " #" + std::to_string(m_nextSerial - 1) + " " + addressText(c->peer) + ":" +
        std::to_string(ntohs(peer.sin_port));
    // The silence limit and the keep-alive interval start at the connect, so a client that never
    // sends a byte is subject to them too.
    c->connectedAt = c->lastReceive = c->lastKeepAlive = c->windowStart = Clock::now();
    Peer& from = m_peers[c->peer];
    ++from.connections;
    c->inPeerLoginWait = from.notLoggedIn.insert(from.notLoggedIn.end(), c.get());
    // Added at the end, which keeps both lists in order of connecting; eviction and the login
    // deadline rely on the oldest being at the front.
    c->inLoginWait = m_notLoggedIn.insert(m_notLoggedIn.end(), c.get());
    ++m_connectionCount;
    Connection& admitted = *c;
    // Stored before the acceptor runs, so the acceptor can already send to or close this id. A
    // close there only marks the connection, and `admitted` stays valid for the assignment.
    m_slots[slot] = std::move(c);
    admitted.handler = listener.acceptor(admitted.id);
    log(admitted.label + " connected");
}

// Returns true when a newcomer was taken and closed, so that acceptAll() goes on with the next,
// and false when it should stop.
bool EventLoop::refuseForLackOfDescriptors(Listener& listener, int error)
{
    m_descriptorRefusals->line(listener.name + ": cannot take a new connection (" + std::strerror(error) +
                               "), refusing newcomers");
    // The reserve descriptor is given up for a moment to take the newcomer off the backlog and
    // close it: it learns at once instead of hanging, and the listener does not stay ready,
    // which would spin the loop. With no reserve to give, the listener rests a moment.
    int fd = -1;
    int acceptError = error;
    if (m_reserveFd >= 0) {
        ::close(m_reserveFd);
        fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        // Saved at once, since the calls below can overwrite errno.
        acceptError = errno;
        if (fd >= 0) ::close(fd);
        m_reserveFd = openReserveDescriptor();
    }
    if (fd >= 0) {
        ++m_refused;
        return true;
    }
    // The waiting client gave up in the meantime; the backlog is empty and the listener needs no
    // rest.
    if (acceptError == EAGAIN || acceptError == EWOULDBLOCK) return false;
    // The listener would stay ready while its backlog is not empty, and epoll_wait would return at
    // once each turn. resumeListeners() puts it back after 100 ms.
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, listener.fd, nullptr);
    listener.resting = true;
    listener.restUntil = Clock::now() + kListenerRest;
    return false;
}

void EventLoop::resumeListeners(Clock::time_point now)
{
    for (auto& listener : m_listeners) {
        if (!listener->resting || now < listener->restUntil) continue;
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = kListenerTag | listener->index;
        // If adding fails, the listener stays resting and is tried again on a later turn.
        if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, listener->fd, &event) == 0) listener->resting = false;
        if (m_reserveFd < 0) m_reserveFd = openReserveDescriptor();
    }
}

// Takes newcomers until the backlog is empty or descriptors run out with none to give up. An
// interrupted call, or a client that left while still waiting, does not end the loop.
void EventLoop::acceptAll(Listener& listener)
{
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int fd = ::accept4(listener.fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            admit(listener, fd, peer);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED) continue;
        const bool shortOfResources = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
        if (!shortOfResources || !refuseForLackOfDescriptors(listener, errno)) break;
    }
    // Connections closed to make room give their descriptors back before the next newcomer.
    reapClosed();
}

// The packet's clock starts at its first byte and later bytes do not move it, so sending slowly
// gains no time. Bytes at 0 s and 3 s of one packet keep 0 s; a read at 5 s that completes it and
// begins another sets 5 s.
void EventLoop::trackUnfinishedPacket(Connection& c, bool completedOne)
{
    if (c.codec.bufferedBytes() == 0)
        c.packetStarted.reset();
    else if (completedOne || !c.packetStarted)
        c.packetStarted = c.lastReceive;
}

// Reads until the socket is empty or the connection closes. `c` stays valid throughout, even when
// a handler closes it, because nothing is freed before reapClosed().
void EventLoop::readFrom(Connection& c)
{
    uint8_t buffer[16384];
    std::vector<wire::PeerPacket> packets;
    for (;;) {
        ssize_t count = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (count == 0) {
            close(c.id, "closed by the client");
            return;
        }
        if (count < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            if (errno == EINTR) continue;
            close(c.id, std::string("receive failed: ") + std::strerror(errno));
            return;
        }
        c.lastReceive = Clock::now();
        packets.clear();
        wire::PeerError error = c.codec.feed(buffer, static_cast<size_t>(count), packets);
        // Checked before the handler sees anything, so good packets from the same read are
        // discarded too.
        if (c.codec.droppedPackets() > 0) {
            close(c.id, "packet with a wrong check code (cipher mismatch)");
            return;
        }
        trackUnfinishedPacket(c, !packets.empty());
        for (auto& decoded : packets) {
            // An earlier packet of this batch may have made the handler close the connection; the
            // rest is then ignored.
            if (c.closing) return;
            // A new window opens with the first packet at least a second after the last one
            // opened. Keep-alives count as well: with a limit of 100, the 101st packet of either
            // kind in a window closes the connection.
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
        // Reported only after the packets decoded ahead of the break were handled.
        if (error != wire::PeerError::None) {
            close(c.id, std::string("broken stream: ") + wire::describe(error));
            return;
        }
        if (c.closing) return;
    }
}

// --- deadlines ---------------------------------------------------------------------------

Clock::duration EventLoop::sweepInterval() const
{
    // An eighth of the shortest limit, so a breach is noticed soon after it happens: 2000 ms gives
    // a sweep each 250 ms, while 8000 ms would give 1000 and is cut to 500.
    auto shortest = std::min({m_limits.keepAliveInterval, m_limits.silenceLimit, m_limits.packetDeadline});
    return std::clamp<Clock::duration>(shortest / 8, std::chrono::milliseconds(1), kLongestWait);
}

void EventLoop::enforceDeadlines()
{
    const Clock::time_point now = Clock::now();
    // Oldest first, so the first one still within its deadline ends the walk.
    while (!m_notLoggedIn.empty()) {
        Connection& c = *m_notLoggedIn.front();
        if (now - c.connectedAt <= m_limits.loginDeadline) break;
        // Must come before close(), as send() refuses a closing connection; the bytes go out when
        // it is reaped.
        if (const auto& hangUp = c.listener->hangUp) send(c.id, hangUp->main, hangUp->sub, hangUp->payload);
        // Also takes the connection off the front of the list, without which this loop would not
        // end.
        close(c.id, "did not log in in time");
    }
    if (now - m_lastSweep >= sweepInterval()) sweep(now);
}

// Walks all slots, which is why it runs at intervals and not each turn. Closing only marks
// connections, so the slots do not change under the walk.
void EventLoop::sweep(Clock::time_point now)
{
    m_lastSweep = now;
    for (auto& slot : m_slots) {
        if (!slot || slot->closing) continue;
        Connection& c = *slot;
        if (now - c.lastReceive > m_limits.silenceLimit) {
            close(c.id, "silent for too long");
            continue;
        }
        if (c.packetStarted && now - *c.packetStarted > m_limits.packetDeadline) {
            close(c.id, "a packet was not completed in time");
            continue;
        }
        // Both times must be over the interval, so a quiet client gets one probe per interval, not
        // one per sweep. With an interval of 10 s and a silence limit of 35 s, probes go out just
        // after 10, 20 and 30 s, and an answer to one of them restarts the silence.
        if (now - c.lastReceive > m_limits.keepAliveInterval && now - c.lastKeepAlive > m_limits.keepAliveInterval &&
            c.codec.canEncode()) {
            c.lastKeepAlive = now;
            protocol::ByteWriter sequence(4);
            sequence.u32(++c.keepAliveSequence);
            send(c.id, protocol::MDM_KN_COMMAND, protocol::SUB_KN_DETECT_SOCKET, sequence.data());
        }
    }
}

// Sleeps until the nearest thing to do: the next sweep, the oldest login deadline, the first timer
// or the end of a listener's rest, at most 500 ms. A cancelled timer at the front may cause one
// needless wake-up.
int EventLoop::waitMs() const
{
    const Clock::time_point now = Clock::now();
    Clock::time_point until = std::min(now + kLongestWait, m_lastSweep + sweepInterval());
    if (!m_notLoggedIn.empty()) until = std::min(until, m_notLoggedIn.front()->connectedAt + m_limits.loginDeadline);
    if (!m_timerHeap.empty()) until = std::min(until, m_timerHeap.front().due);
    for (const auto& listener : m_listeners)
        if (listener->resting) until = std::min(until, listener->restUntil);
    // Something is already due: epoll_wait then only polls, so sockets still get their look
    // between timers.
    if (until <= now) return 0;
    // Rounded up: waking a little early would only spin until the moment comes.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
}

// --- the turn ----------------------------------------------------------------------------

void EventLoop::reapClosed()
{
    while (!m_closing.empty()) {
        // Swapped out first because onClosed() may close more connections, which would change the
        // vector being walked; the outer loop picks those up.
        std::vector<ConnectionId> closing;
        closing.swap(m_closing);
        for (ConnectionId id : closing) {
            Connection* c = find(id);
            if (!c) continue;
            // Done while the descriptor is still open, since epoll can no longer be told about it
            // once it is closed.
            epoll_ctl(m_epoll, EPOLL_CTL_DEL, c->fd, nullptr);
            // The last words (a refusal, a hang-up) go out before the descriptor is closed.
            m_writer->close(c->outbox, c->output);
            log(c->label + " closed: " + c->closeReason);
            // Moved out so that the slot is freed before onClosed() runs: the handler then finds
            // its own id gone and cannot send to it.
            auto handler = std::move(c->handler);
            const uint64_t slot = id & kSlotMask;
            m_slots[slot].reset();
            m_freeSlots.push_back(static_cast<uint32_t>(slot));
            // The handler may close or message other connections; they are reaped in this loop.
            if (handler) handler->onClosed();
        }
    }
}

// An earlier event of the same batch may have closed or even freed this connection, and
// acceptAll() may have given its slot to a newcomer. The id's serial keeps the old event from
// reaching the new connection.
void EventLoop::dispatch(uint64_t tag, uint32_t events)
{
    if (tag == kWakeTag) return drainWakeups();
    if (tag & kListenerTag) return acceptAll(*m_listeners[tag & ~kListenerTag]);
    Connection* c = find(tag);
    if (!c || c->closing) return;
    // Hang-ups and errors are read as well: recv() returns the data that arrived before the end,
    // then the end itself or the error that becomes the close reason.
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) readFrom(*c);
}

EventLoop::Stats EventLoop::stats() const
{
    Stats stats;
    stats.connections = m_connectionCount;
    stats.connectionCap = m_connectionCap;
    stats.turns = m_turns;
    stats.refused = m_refused;
    stats.evicted = m_evicted;
    stats.holdsReserveDescriptor = m_reserveFd >= 0;
    // Closing connections are included until they are reaped, although `connections` no longer
    // counts them. The walk covers all slots, so its cost grows with the highest number ever open.
    for (const auto& slot : m_slots) {
        if (!slot) continue;
        stats.outputBytesPending += slot->pending();
        stats.outputBytesHeld += slot->output.capacity() + OutputWriter::held(*slot->outbox);
    }
    return stats;
}

void EventLoop::run()
{
    if (m_epoll < 0 || m_wakeFd < 0) {
        log("the connection loop cannot start: " + std::string(std::strerror(errno)));
        return;
    }
    std::vector<epoll_event> events(kEventsPerWait);
    while (!m_stopping) {
        // Before the reap, so a connection closed here for too much output is freed before the
        // loop sleeps.
        handOutput();
        reapClosed();
        const int ready = epoll_wait(m_epoll, events.data(), kEventsPerWait, waitMs());
        ++m_turns;
        // An interrupted wait counts as a turn without events: `ready` is -1, the dispatch loop is
        // skipped and the timers still run.
        if (ready < 0 && errno != EINTR) {
            log("the connection loop stops: " + std::string(std::strerror(errno)));
            break;
        }
        for (int i = 0; i < ready; ++i) dispatch(events[i].data.u64, events[i].events);
        runDueTimers();
        enforceDeadlines();
        resumeListeners(Clock::now());
        reapClosed();
    }
    // Remaining connections end the usual way: their last output goes to the writer and their
    // handlers get onClosed(). Tasks still posted at this point are not run.
    for (auto& slot : m_slots)
        if (slot) close(slot->id, "server stopping");
    reapClosed();
}

}  // namespace zipai_server
