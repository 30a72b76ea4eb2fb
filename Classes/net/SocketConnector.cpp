#include "net/SocketConnector.h"

#include <netdb.h>
#include <sys/socket.h>
#include <csignal>
#include <cstring>

#include "engine/Log.h"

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

}  // namespace

GC_SocketConnector::GC_SocketConnector()
{
    std::memset(&m_LocalAddr, 0, sizeof(m_LocalAddr));
    m_LocalAddr.sin_family = AF_INET;
    m_LocalAddr.sin_port = 0;
    m_LocalAddr.sin_addr.s_addr = htonl(INADDR_ANY);
}

std::unique_ptr<IGC_SocketStream> GC_SocketConnector::Connect(const char* host, int port)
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
        // On Linux the send time-out also bounds a blocking connect.
        connected = setSendTimeout(socket, CONNECT_TIMEOUT_SECONDS);
    }
    if (connected) {
        const int result = connect(socket, reinterpret_cast<const sockaddr*>(&remote), sizeof(remote));
        engine::log("network ret = %d", result);
        connected = result == 0 && setSendTimeout(socket, SEND_TIMEOUT_SECONDS);
    }
    if (!connected) {
        closeWithReset(socket);
        return nullptr;
    }
    return std::make_unique<GC_SocketStream>(socket, remote);
}
