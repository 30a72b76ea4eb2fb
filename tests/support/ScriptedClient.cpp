/*
 * Talks the game protocol to a server over a real loopback socket. Outgoing commands are laid out
 * as plain packets, encrypted by the framer and written whole; incoming bytes go through the
 * assembler and back through the same framer into an inbox. Reading happens only inside the calls
 * that pump the socket, so a keep-alive is echoed only while a test is waiting or polling. next(),
 * waitFor() and closedByServer() record what they consume in the seen list, while take() does not.
 */
#include "tests/support/ScriptedClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace supporttest {

ScriptedClient::ScriptedClient() : m_assembler(2 * packet::MAX_PACKET, packet::MAX_PACKET) {}

ScriptedClient::~ScriptedClient() { disconnect(); }

bool ScriptedClient::connect(uint16_t port, const char* fromAddress)
{
    // Closes the descriptor of an earlier connection, which the next line would otherwise
    // overwrite and leak.
    disconnect();
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fromAddress) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (::inet_pton(AF_INET, fromAddress, &local.sin_addr) != 1 ||
            ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            disconnect();
            return false;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        disconnect();
        return false;
    }
    // The framer, partial packets and inbox belong to one stream, so they start afresh; m_seen and
    // the keep-alive count carry on across reconnects.
    m_closed = false;
    m_framer = std::make_unique<ClientSock>(ClientSock::Server::Game);
    m_assembler.clear();
    m_inbox.clear();
    return true;
}

void ScriptedClient::disconnect()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool ScriptedClient::sendRaw(const std::vector<uint8_t>& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // A write may take only part of the bytes, hence the loop; MSG_NOSIGNAL turns a broken
        // connection into an error return instead of a SIGPIPE that ends the test program.
        ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool ScriptedClient::send(uint16_t main, uint16_t sub, const std::vector<uint8_t>& payload)
{
    if (m_fd < 0 || payload.size() > packet::MAX_PAYLOAD) return false;
    PacketBuffer buffer;
    std::size_t size = packet::layOutPlain(buffer, main, sub, payload.data(), payload.size());
    size = m_framer->encryptBuffer(buffer, size);
    return size > 0 && sendRaw(std::vector<uint8_t>(buffer, buffer + size));
}

bool ScriptedClient::pump(Millis timeout)
{
    // True means bytes were read, not that a packet was completed. A timeout leaves m_closed
    // alone; only an end of stream or a receive error sets it.
    if (m_fd < 0 || m_closed) return false;
    pollfd fd{m_fd, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return false;
    uint8_t bytes[16384];
    ssize_t count = ::recv(m_fd, bytes, sizeof bytes, 0);
    if (count <= 0) {
        m_closed = true;
        return false;
    }
    m_assembler.feed(bytes, static_cast<size_t>(count), [&](PacketBuffer& buffer, std::size_t size) {
        if (m_framer->crevasseBuffer(buffer, size) == 0) return;
        CMD_Command command = packet::commandOf(buffer);
        Packet p{command.wMainCmdID, command.wSubCmdID,
                 std::vector<uint8_t>(buffer + packet::HEADER_SIZE, buffer + size)};
        if (p.main == packet::MDM_KN_COMMAND && p.sub == packet::SUB_KN_DETECT_SOCKET) {
            ++m_keepAlives;
            send(p.main, p.sub, p.payload);
            return;
        }
        m_inbox.push_back(std::move(p));
    });
    return true;
}

std::optional<ScriptedClient::Packet> ScriptedClient::next(Millis timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // One read may complete no packet, or only a keep-alive, so this repeats until the deadline.
    // Packets already in the inbox are handed out even after the server has closed.
    while (m_inbox.empty()) {
        auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || m_closed || m_fd < 0) return std::nullopt;
        pump(left);
    }
    Packet p = std::move(m_inbox.front());
    m_inbox.pop_front();
    m_seen.push_back(p);
    return p;
}

std::optional<ScriptedClient::Packet> ScriptedClient::take()
{
    if (m_inbox.empty()) return std::nullopt;
    Packet p = std::move(m_inbox.front());
    m_inbox.pop_front();
    return p;
}

std::optional<ScriptedClient::Packet> ScriptedClient::waitFor(uint16_t main, uint16_t sub, Millis timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        auto p = next(left);
        if (!p) return std::nullopt;
        if (p->main == main && p->sub == sub) return p;
    }
}

bool ScriptedClient::closedByServer(Millis timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_closed && std::chrono::steady_clock::now() < deadline) {
        pump(Millis(50));
        // Packets that came before the close move to m_seen, so they can still be examined there
        // but no longer come out of next().
        while (!m_inbox.empty()) {
            m_seen.push_back(m_inbox.front());
            m_inbox.pop_front();
        }
    }
    return m_closed;
}

}  // namespace supporttest
