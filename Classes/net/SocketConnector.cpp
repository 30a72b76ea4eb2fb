#include "net/SocketConnector.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "engine/Log.h"
#include "net/ConnectInterrupt.h"

namespace {

bool resolveIPv4(const char* host, in_addr& address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // getaddrinfo rather than the non-reentrant lookup: connects also run on worker threads.
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

bool setSendTimeout(int socket, int seconds)
{
    const timeval timeout{seconds, 0};
    return setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout)) == 0;
}

// Every packet is a whole request the server waits on: one sent right after another must not
// wait for the first one's acknowledgement (up to 40 ms on a loopback, far more on a phone
// network).
bool sendAtOnce(int socket)
{
    const int yes = 1;
    return setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes) == 0;
}

bool setBlocking(int socket, bool blocking)
{
    const int flags = fcntl(socket, F_GETFL);
    if (flags < 0) return false;
    return fcntl(socket, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

// Waits for a connect started on a non-blocking socket: 0 connected, -1 refused, timed out
// or interrupted. The wait is a poll rather than a blocking connect so that another thread
// can end it through the interrupt's descriptor.
int finishConnect(int socket, int timeoutSeconds, const ConnectInterrupt* interrupt)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    pollfd waits[2] = {{socket, POLLOUT, 0}, {interrupt ? interrupt->descriptor() : -1, POLLIN, 0}};
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return -1;
        const int ready = poll(waits, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (waits[1].revents & POLLIN)) return -1;
        if (waits[0].revents == 0) continue;
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return -1;
        return 0;
    }
}

int connectWithin(int socket, const sockaddr_in& remote, int timeoutSeconds, const ConnectInterrupt* interrupt)
{
    if (interrupt && interrupt->isRaised()) return -1;
    if (!setBlocking(socket, false)) return -1;
    int result = connect(socket, reinterpret_cast<const sockaddr*>(&remote), sizeof(remote));
    if (result != 0 && errno == EINPROGRESS) result = finishConnect(socket, timeoutSeconds, interrupt);
    if (result == 0 && !setBlocking(socket, true)) result = -1;
    return result == 0 ? 0 : -1;
}

}  // namespace

GC_SocketConnector::GC_SocketConnector()
{
    std::memset(&m_LocalAddr, 0, sizeof(m_LocalAddr));
    m_LocalAddr.sin_family = AF_INET;
    m_LocalAddr.sin_port = 0;
    m_LocalAddr.sin_addr.s_addr = htonl(INADDR_ANY);
}

std::unique_ptr<IGC_SocketStream> GC_SocketConnector::Connect(const char* host, int port,
                                                              const ConnectInterrupt* interrupt)
{
    if (!host || port < 0 || port > 65535) return nullptr;

    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    if (!resolveIPv4(host, remote.sin_addr)) return nullptr;

    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return nullptr;

    bool connected = bind(socket, reinterpret_cast<const sockaddr*>(&m_LocalAddr), sizeof(m_LocalAddr)) == 0;
    if (connected) {
        // A broken pipe must never end the program; send errors come back as return values.
        std::signal(SIGPIPE, SIG_IGN);
        const int result = connectWithin(socket, remote, CONNECT_TIMEOUT_SECONDS, interrupt);
        engine::log("network ret = %d", result);
        connected = result == 0 && setSendTimeout(socket, SEND_TIMEOUT_SECONDS) && sendAtOnce(socket);
    }
    if (!connected) {
        closeWithReset(socket);
        return nullptr;
    }
    return std::make_unique<GC_SocketStream>(socket, remote);
}
