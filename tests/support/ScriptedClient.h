#pragma once
// A scripted protocol client for the server tests and benchmarks: real loopback TCP, framed
// and scrambled by the client's own framer, with the client's stream reassembly. Echoes the
// server's keep-alive like the client does.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "net/PacketAssembler.h"
#include "net/TcpNetwork.h"
#include "server/net/EventLoop.h"

namespace supporttest {

class ScriptedClient {
public:
    using Packet = zipai_server::Packet;
    using Millis = std::chrono::milliseconds;

    ScriptedClient();
    ~ScriptedClient();

    // From `fromAddress` when given (any 127.x.y.z works on loopback), as a peer elsewhere would.
    bool connect(uint16_t port, const char* fromAddress = nullptr);
    void disconnect();
    bool send(uint16_t main, uint16_t sub, const std::vector<uint8_t>& payload = {});
    bool sendRaw(const std::vector<uint8_t>& bytes);

    // The next packet, skipping nothing.
    std::optional<Packet> next(Millis timeout = Millis(3000));
    // The next packet with this command; every packet passed over stays in `seen()`.
    std::optional<Packet> waitFor(uint16_t main, uint16_t sub, Millis timeout = Millis(3000));
    // True when the server closes the connection within the timeout.
    bool closedByServer(Millis timeout = Millis(3000));
    const std::vector<Packet>& seen() const { return m_seen; }
    // For a caller that polls many clients itself: the socket, one read of what is waiting,
    // and the packets it completed.
    int fd() const { return m_fd; }
    bool readOnce() { return pump(Millis(0)); }
    std::optional<Packet> take();
    void clearSeen() { m_seen.clear(); }
    size_t keepAlivesEchoed() const { return m_keepAlives; }

private:
    bool pump(Millis timeout);

    int m_fd = -1;
    bool m_closed = false;
    std::unique_ptr<ClientSock> m_framer;
    PacketAssembler m_assembler;
    std::deque<Packet> m_inbox;
    std::vector<Packet> m_seen;
    size_t m_keepAlives = 0;
};

}  // namespace supporttest
