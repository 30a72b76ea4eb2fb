#pragma once
// The far end of real loopback connections for the transport tests: a listener on an
// ephemeral 127.0.0.1 port, and an accepted connection that speaks the packet format through
// the servers' peer codec. Every wait is bounded, so a broken client fails a test instead of
// hanging it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "server/wire/PeerCodec.h"

namespace nettest {

// A socket listening on an ephemeral 127.0.0.1 port; `address` gets the port chosen.
inline int listenOnLoopback(int backlog, sockaddr_in& address)
{
    const int listening = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(listening, backlog);
    socklen_t length = sizeof(address);
    getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length);
    return listening;
}

class Listener {
public:
    Listener()
    {
        sockaddr_in address{};
        m_socket = listenOnLoopback(8, address);
        m_port = ntohs(address.sin_port);
    }
    ~Listener() { close(m_socket); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int port() const { return m_port; }

    // The next connection's descriptor, or -1 when none comes within the wait.
    int accept(int waitMilliseconds = 2000)
    {
        pollfd entry{m_socket, POLLIN, 0};
        if (poll(&entry, 1, waitMilliseconds) != 1) return -1;
        return ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int m_socket;
    int m_port = 0;
};

// A loopback port where a connect neither succeeds nor is refused: the listener never
// accepts and its queue is kept full, so the system drops every further connection request
// and a connect waits out its time-out, as it does for a server that does not answer.
class BlackHole {
public:
    BlackHole()
    {
        sockaddr_in address{};
        m_socket = listenOnLoopback(0, address);
        m_port = ntohs(address.sin_port);
        // With a backlog of 0 the queue holds one connection; these take its place.
        for (int& filler : m_fillers) {
            filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            // The first is queued once its handshake is done; the second then waits forever.
            pollfd queued{filler, POLLOUT, 0};
            if (filler == m_fillers[0]) poll(&queued, 1, 1000);
        }
    }
    ~BlackHole()
    {
        for (int filler : m_fillers) close(filler);
        close(m_socket);
    }
    BlackHole(const BlackHole&) = delete;
    BlackHole& operator=(const BlackHole&) = delete;

    int port() const { return m_port; }

private:
    int m_socket;
    int m_fillers[2] = {-1, -1};
    int m_port = 0;
};

// Whether `socket` has bytes (or an end of stream) to read within the wait.
inline bool readable(int socket, int waitMilliseconds)
{
    pollfd entry{socket, POLLIN, 0};
    return poll(&entry, 1, waitMilliseconds) == 1;
}

// One accepted connection, seen from the server's side.
class Peer {
public:
    explicit Peer(int socket) : m_socket(socket) {}
    ~Peer() { closeNow(); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool valid() const { return m_socket >= 0; }
    int socket() const { return m_socket; }
    wire::PeerCodec& codec() { return m_codec; }

    void closeNow()
    {
        if (m_socket >= 0) close(m_socket);
        m_socket = -1;
    }

    bool sendRaw(const std::vector<std::uint8_t>& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool sendPacket(std::uint16_t mainCmdId, std::uint16_t subCmdId, const std::vector<std::uint8_t>& payload = {})
    {
        std::vector<std::uint8_t> bytes;
        return m_codec.encode(mainCmdId, subCmdId, payload.data(), payload.size(), bytes) && sendRaw(bytes);
    }

    // Reads until `count` packets have been decoded or the wait runs out.
    std::vector<wire::PeerPacket> receive(std::size_t count, int waitMilliseconds = 2000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
        while (m_packets.size() < count) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (!readable(m_socket, static_cast<int>(std::max<long long>(0, left.count())))) break;
            std::uint8_t chunk[4096];
            const ssize_t n = recv(m_socket, chunk, sizeof(chunk), 0);
            if (n <= 0) break;
            m_codec.feed(chunk, static_cast<std::size_t>(n), m_packets);
        }
        std::vector<wire::PeerPacket> taken;
        taken.swap(m_packets);
        return taken;
    }

private:
    int m_socket;
    wire::PeerCodec m_codec;
    std::vector<wire::PeerPacket> m_packets;
};

}  // namespace nettest
