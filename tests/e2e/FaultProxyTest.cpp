// The fault relay on its own, between a raw loopback client and a raw loopback server: what it
// passes, how late, in what pieces, and how it breaks a connection.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/FaultProxy.h"

using supporttest::FaultProxy;
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

namespace {

// Checks a relay by sending short texts through it over loopback sockets and looking at what comes
// out of the other end, and when. The fixture holds both ends of one relayed link: the client
// socket connects to the relay, and the server socket is what the raw listener accepts once the
// relay has connected onward. Tests set a fault on the relay, send on one end and read on the
// other under a deadline, so a lost byte fails a check and does not hang the run. The last two
// tests build their own relay, because they need it down or without a server.
sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A listening socket on an ephemeral loopback port that the test accepts on by hand.
class RawServer {
public:
    RawServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        // In and out: it gives getsockname the room available and is overwritten with the size
        // used. Port 0 in the bind lets the kernel choose, so the real port is known only after
        // that call.
        socklen_t length = sizeof address;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 8);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~RawServer() { ::close(m_fd); }
    std::uint16_t port() const { return m_port; }
    int accept() const
    {
        // Waits at most 2 s, so a relay that never connects onward gives -1 where a bare accept
        // would block forever.
        pollfd entry{m_fd, POLLIN, 0};
        return ::poll(&entry, 1, 2000) == 1 ? ::accept(m_fd, nullptr, nullptr) : -1;
    }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int connectTo(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void sendText(int fd, const std::string& text)
{
    // MSG_NOSIGNAL turns a write to a broken connection into an error return; without it SIGPIPE
    // would end the test program. A failed ASSERT leaves only this helper, and the calling test
    // runs on.
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
}

// With both flags false, the reading stopped because enough bytes came, time ran out or another
// error occurred.
struct Received {
    std::string bytes;
    int reads = 0;
    bool closed = false;  // an orderly end
    bool reset = false;  // a connection reset
};

// Reads until `count` bytes came, the peer ended or `within` passed.
Received receive(int fd, std::size_t count, Millis within = Millis(3000))
{
    Received received;
    const auto deadline = Clock::now() + within;
    while (received.bytes.size() < count && Clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        // The short poll brings the loop back to its deadline check every 10 ms while nothing
        // arrives.
        if (::poll(&entry, 1, 10) != 1) continue;
        char buffer[4096];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got == 0) {
            received.closed = true;
            break;
        }
        if (got < 0) {
            received.reset = errno == ECONNRESET;
            break;
        }
        // One read takes whatever is queued, so the result can be longer than `count`; comparing
        // the whole text also catches surplus bytes that came along.
        received.bytes.append(buffer, static_cast<std::size_t>(got));
        ++received.reads;
    }
    return received;
}

// The relay counts right after it passed the bytes on: a reader may see them first.
template <class Condition>
bool eventually(Condition condition)
{
    const auto deadline = Clock::now() + Millis(2000);
    while (!condition() && Clock::now() < deadline) std::this_thread::sleep_for(Millis(1));
    return condition();
}

class FaultProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(proxy.start(error)) << error;
        client = connectTo(proxy.port());
        ASSERT_GE(client, 0);
        server = upstream.accept();
        ASSERT_GE(server, 0);
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp failed halfway, so either socket may still be -1.
        if (client >= 0) ::close(client);
        if (server >= 0) ::close(server);
    }

    RawServer upstream;
    // Must stay declared after `upstream`, whose port it takes: members are initialised in
    // declaration order.
    FaultProxy proxy{upstream.port(), 7};
    int client = -1;
    int server = -1;
};

TEST_F(FaultProxyTest, APlainRelayPassesBothWaysAndPassesOnAnOrderlyEnd)
{
    sendText(client, "hello server");
    EXPECT_EQ(receive(server, 12).bytes, "hello server");
    sendText(server, "hello client");
    EXPECT_EQ(receive(client, 12).bytes, "hello client");
    ::shutdown(server, SHUT_WR);
    EXPECT_TRUE(receive(client, 1).closed);
    sendText(client, "still heard");
    EXPECT_EQ(receive(server, 11).bytes, "still heard") << "a half-closed link still carries the other way";
    // To the client went "hello client", 12 bytes; to the server "hello server" and "still heard",
    // 12 + 11 = 23.
    EXPECT_TRUE(eventually([&] { return proxy.bytesToClient() == 12 && proxy.bytesToServer() == 23; }));
    EXPECT_EQ(proxy.connectionsAccepted(), 1u);
}

TEST_F(FaultProxyTest, LatencyDelaysEveryChunkWithinItsJitterAndKeepsTheirOrder)
{
    proxy.setLatency(Millis(300), Millis(200));
    const auto sent = Clock::now();
    std::string expected;
    for (int i = 0; i < 8; ++i) {
        const std::string piece = "piece" + std::to_string(i) + ";";
        sendText(server, piece);
        expected += piece;
        std::this_thread::sleep_for(Millis(15));
    }
    const Received received = receive(client, expected.size());
    const auto taken = Clock::now() - sent;
    EXPECT_EQ(received.bytes, expected) << "no chunk overtakes another";
    EXPECT_GE(taken, Millis(100));
    // Eight chunks delayed one after another at about 300 ms each would need some 2.4 s, so the
    // delays have to overlap.
    EXPECT_LT(taken, Millis(2000));
}

TEST_F(FaultProxyTest, OneByteAtATimeArrivesWholeInManyPieces)
{
    proxy.setOneByteAtATime(true, std::chrono::microseconds(2000));
    const std::string message(40, 'x');
    sendText(server, message);
    const Received received = receive(client, message.size());
    EXPECT_EQ(received.bytes, message);
    // Fewer than the 40 bytes sent, because TCP may hand over several queued bytes in one read.
    EXPECT_GE(received.reads, 10) << "the reader sees the bytes trickle in";
}

TEST_F(FaultProxyTest, AStallHoldsEverythingUntilItEndsThenDeliversIt)
{
    proxy.stallFor(Millis(400));
    sendText(server, "held");
    sendText(client, "held too");
    // The 250 ms wait ends well inside the 400 ms stall; the next read has the default 3 s and
    // outlasts it.
    EXPECT_TRUE(receive(client, 4, Millis(250)).bytes.empty()) << "nothing moves during the stall";
    EXPECT_EQ(receive(client, 4).bytes, "held");
    EXPECT_EQ(receive(server, 8).bytes, "held too");
}

TEST_F(FaultProxyTest, ACutInTheNextPacketDeliversHalfOfItAndResetsBothSides)
{
    sendText(server, "before");
    // Reading this text first makes sure it is through the relay, so the cut falls on the ten
    // digits and not on it.
    ASSERT_EQ(receive(client, 6).bytes, "before");
    proxy.cutInTheNextPacket();
    sendText(server, "0123456789");
    // Asks for all ten bytes so that it reads on past the five delivered and meets the end of the
    // connection.
    const Received half = receive(client, 10);
    EXPECT_EQ(half.bytes, "01234");
    EXPECT_TRUE(half.reset || half.closed);
    EXPECT_TRUE(receive(server, 1).reset) << "the server side is reset too";
    EXPECT_TRUE(eventually([&] { return proxy.openConnections() == 0; }));
}

TEST(FaultProxyDownTest, DownRefusesConnectionsAndUpTakesThemAgainOnTheSamePort)
{
    RawServer upstream;
    FaultProxy proxy(upstream.port());
    std::string error;
    ASSERT_TRUE(proxy.start(error)) << error;
    const int before = connectTo(proxy.port());
    ASSERT_GE(before, 0);
    const int server = upstream.accept();

    ASSERT_TRUE(proxy.setDown(true));
    // A refused connect has already closed its socket, so there is no descriptor to keep here.
    EXPECT_LT(connectTo(proxy.port()), 0) << "refused like a server that is not there";
    EXPECT_TRUE(receive(before, 1).reset) << "what was open is broken";
    ASSERT_TRUE(proxy.setDown(false));
    const int after = connectTo(proxy.port());
    EXPECT_GE(after, 0);
    ::close(before);
    ::close(after);
    ::close(server);
}

TEST(FaultProxyDownTest, WithNoServerBehindItAConnectionIsClosedAtOnce)
{
    std::uint16_t unused = 0;
    {
        // The inner scope closes the listener at its end, which leaves a port number that was just
        // valid but has no listener.
        RawServer gone;
        unused = gone.port();
    }
    FaultProxy proxy(unused);
    std::string error;
    ASSERT_TRUE(proxy.start(error)) << error;
    const int client = connectTo(proxy.port());
    // Connecting succeeds because the relay itself listens; the missing server shows only
    // afterwards, as the end of this connection.
    ASSERT_GE(client, 0) << "the relay itself is there";
    const Received received = receive(client, 1);
    EXPECT_TRUE(received.reset || received.closed);
    ::close(client);
}

}  // namespace
