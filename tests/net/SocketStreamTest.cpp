// The socket stream and the connector over real loopback connections.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>

#include <vector>

#include "Loopback.h"
#include "net/SocketConnector.h"

namespace {

// A client stream and the server's end of the same connection. `server` stays null when the
// connect fails, so tests check `client` first and rely on `&&` to skip the dereference. The
// listener is declared first and therefore outlives both ends.
struct ConnectedPair {
    nettest::Listener listener;
    std::unique_ptr<IGC_SocketStream> client;
    std::unique_ptr<nettest::Peer> server;

    ConnectedPair()
    {
        // No second thread is needed: the system completes the handshake into the listener's
        // queue, so `Connect` can return before `accept` is called.
        client = GC_SocketConnector().Connect("127.0.0.1", listener.port());
        if (client) server = std::make_unique<nettest::Peer>(listener.accept());
    }
};

// Counts bytes until the stream ends, fails or stays quiet for 500 ms. On a connection that
// remains open, each call therefore costs at least that last half second.
std::size_t drain(int socket)
{
    std::size_t total = 0;
    char chunk[65536];
    while (nettest::readable(socket, 500)) {
        const ssize_t n = recv(socket, chunk, sizeof(chunk), 0);
        if (n <= 0) break;
        total += static_cast<std::size_t>(n);
    }
    return total;
}

// A zero time-out makes a check look once and return, whereas a null pointer would make `select`
// wait without limit.
const timeval noWait{0, 0};

}  // namespace

TEST(SocketStream, SendAcceptsOneToMaxSendBytesAndRefusesTheRestUntouched)
{
    ConnectedPair pair;
    ASSERT_TRUE(pair.client && pair.server->valid());
    std::vector<char> bytes(IGC_SocketStream::MAX_SEND + 1, 'x');

    // Bad arguments are refused before the socket is used: no error is recorded and nothing
    // reaches the peer, so the later count is exactly `MAX_SEND`.
    EXPECT_EQ(pair.client->Send(bytes.data(), IGC_SocketStream::MAX_SEND + 1), -1);
    EXPECT_EQ(pair.client->Send(bytes.data(), 0), -1);
    EXPECT_EQ(pair.client->Send(bytes.data(), -5), -1);
    EXPECT_EQ(pair.client->Send(nullptr, 10), -1);
    EXPECT_EQ(pair.client->GetLastError(), 0);
    EXPECT_FALSE(nettest::readable(pair.server->socket(), 100));

    EXPECT_EQ(pair.client->Send(bytes.data(), IGC_SocketStream::MAX_SEND), 1);
    EXPECT_EQ(drain(pair.server->socket()), static_cast<std::size_t>(IGC_SocketStream::MAX_SEND));
}

TEST(SocketStream, RecvReadsWhatIsWaitingAndRefusesBadLengths)
{
    ConnectedPair pair;
    ASSERT_TRUE(pair.client && pair.server->valid());
    ASSERT_TRUE(pair.server->sendRaw({1, 2, 3, 4, 5}));

    // One byte more than the largest legal length, so the oversized request below still describes
    // real memory.
    char buffer[IGC_SocketStream::MAX_RECV + 1];
    for (int bad : {0, -1, IGC_SocketStream::MAX_RECV + 1}) {
        int length = bad;
        EXPECT_EQ(pair.client->Recv(buffer, &length), -1) << bad;
    }
    // `length` is the room on entry and the number of bytes read on return. Of the 5 bytes sent, 3
    // are taken here; the next call asks for far more but returns with the remaining 2 instead of
    // waiting to fill the buffer.
    int length = 3;
    ASSERT_EQ(pair.client->Recv(buffer, &length), 1);
    EXPECT_EQ(length, 3);
    length = IGC_SocketStream::MAX_RECV;
    ASSERT_EQ(pair.client->Recv(buffer, &length), 1);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(buffer[0], 4);
    EXPECT_EQ(buffer[1], 5);
}

TEST(SocketStream, CheckCanRecvWithZeroTimeoutReturnsAtOnce)
{
    ConnectedPair pair;
    ASSERT_TRUE(pair.client && pair.server->valid());
    EXPECT_EQ(pair.client->CheckCanRecv(&noWait), 0);
    EXPECT_EQ(pair.client->CheckCanSend(&noWait), 1);
    ASSERT_TRUE(pair.server->sendRaw({7}));
    // One second is only an upper bound that gives the byte time to arrive.
    const timeval shortWait{1, 0};
    EXPECT_EQ(pair.client->CheckCanRecv(&shortWait), 1);
}

TEST(SocketStream, StreamTimeoutBoundsRecv)
{
    ConnectedPair pair;
    ASSERT_TRUE(pair.client && pair.server->valid());
    // 10000 microseconds are 10 ms. `Recv` reports running out of time as 0, which callers can
    // tell from the -1 of a failure.
    const timeval tenMilliseconds{0, 10000};
    EXPECT_EQ(pair.client->SetTimeout(&tenMilliseconds), 1);
    char buffer[16];
    int length = sizeof(buffer);
    EXPECT_EQ(pair.client->Recv(buffer, &length), 0);
}

TEST(SocketStream, RecvOnAClosedPeerFails)
{
    ConnectedPair pair;
    ASSERT_TRUE(pair.client && pair.server->valid());
    pair.server->closeNow();
    char buffer[16];
    int length = sizeof(buffer);
    // An orderly end of stream makes the system's `recv` return 0; the stream must turn that into
    // -1, because 0 already means a time-out.
    EXPECT_EQ(pair.client->Recv(buffer, &length), -1);
}

TEST(SocketStream, ClosedStreamRefusesEverything)
{
    ConnectedPair pair;
    ASSERT_TRUE(pair.client && pair.server->valid());
    EXPECT_TRUE(pair.client->IsAlive());
    in_addr address{};
    unsigned short port = 0;
    ASSERT_EQ(pair.client->GetRemoteAddress(&address, &port), 1);
    // Address and port come back in network byte order, hence the conversions.
    EXPECT_EQ(ntohl(address.s_addr), INADDR_LOOPBACK);
    EXPECT_EQ(ntohs(port), pair.listener.port());

    pair.client->CloseSocket();
    EXPECT_FALSE(pair.client->IsAlive());
    char buffer[4] = {};
    int length = sizeof(buffer);
    EXPECT_EQ(pair.client->Send(buffer, 4), -1);
    EXPECT_EQ(pair.client->Recv(buffer, &length), -1);
    EXPECT_EQ(pair.client->CheckCanRecv(&noWait), -1);
    // This method reports failure as 0, unlike the calls above it, which use -1.
    EXPECT_EQ(pair.client->GetRemoteAddress(&address, &port), 0);
    // A second close must be harmless, since the destructor also runs on a stream that was closed
    // by hand.
    pair.client->CloseSocket();
}

TEST(SocketStream, CloseResetsTheConnectionInsteadOfLingering)
{
    ConnectedPair pair;
    ASSERT_TRUE(pair.client && pair.server->valid());
    pair.client->CloseSocket();
    // `poll` reports errors and hang-ups even when only `POLLIN` was asked for, so a reset ends
    // this wait too.
    ASSERT_TRUE(nettest::readable(pair.server->socket(), 1000));
    char byte;
    // After an ordinary close this would return 0 for the end of the stream; -1 with `ECONNRESET`
    // shows that the connection was reset.
    EXPECT_EQ(recv(pair.server->socket(), &byte, 1, 0), -1);
    EXPECT_EQ(errno, ECONNRESET);
}

TEST(SocketStream, UserDataIsKeptUninterpreted)
{
    ConnectedPair pair;
    ASSERT_TRUE(pair.client);
    int marker = 0;
    EXPECT_EQ(pair.client->GetUserData(), nullptr);
    EXPECT_EQ(pair.client->SetUserData(&marker), 1);
    EXPECT_EQ(pair.client->GetUserData(), &marker);
}

TEST(SocketConnector, RefusesWhatCannotBeConnected)
{
    GC_SocketConnector connector;
    int unusedPort;
    {
        // The listener is destroyed at the end of this block, which leaves a port that nothing
        // listens on.
        nettest::Listener closed;
        unusedPort = closed.port();
    }
    // An empty label fails inside the resolver, without asking any name server.
    EXPECT_EQ(connector.Connect("no..such..host", 9001), nullptr);
    EXPECT_EQ(connector.Connect(nullptr, 9001), nullptr);
    // Both lie just outside 0 to 65535. Cut down to 16 bits they would become 65535 and 0, so the
    // range must be checked before any conversion.
    EXPECT_EQ(connector.Connect("127.0.0.1", -1), nullptr);
    EXPECT_EQ(connector.Connect("127.0.0.1", 65536), nullptr);
    EXPECT_EQ(connector.Connect("127.0.0.1", unusedPort), nullptr);
}

TEST(SocketConnector, ResolvesLocalhostByNameAndIgnoresBrokenPipes)
{
    nettest::Listener listener;
    auto stream = GC_SocketConnector().Connect("localhost", listener.port());
    ASSERT_NE(stream, nullptr);
    nettest::Peer server(listener.accept());
    ASSERT_TRUE(server.valid());

    struct sigaction disposition {};
    // With a null new action `sigaction` only reads the current setting. By default SIGPIPE ends
    // the process when it writes to a connection the peer has closed.
    sigaction(SIGPIPE, nullptr, &disposition);
    EXPECT_EQ(disposition.sa_handler, SIG_IGN);
}

// With tiny socket buffers and a peer that never reads, a blocking send gives up part-way.
// Such a send must not count as sent: the rest of the packet would be missing from the stream.
TEST(SocketStream, SendSucceedsOnlyWhenEveryByteWentOut)
{
    const int tinyBuffer = 4096;
    const int listening = socket(AF_INET, SOCK_STREAM, 0);
    // Set on the listening socket because an accepted socket inherits it, and early enough to
    // limit the window offered during the handshake.
    setsockopt(listening, SOL_SOCKET, SO_RCVBUF, &tinyBuffer, sizeof(tinyBuffer));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listening, 1), 0);
    socklen_t length = sizeof(address);
    getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length);

    const int client = socket(AF_INET, SOCK_STREAM, 0);
    // 100 ms; after that a blocked `send` returns with the bytes it managed to place, or fails if
    // there were none.
    const timeval sendTimeout{0, 100000};
    setsockopt(client, SOL_SOCKET, SO_SNDBUF, &tinyBuffer, sizeof(tinyBuffer));
    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof(sendTimeout));
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const int server = accept(listening, nullptr, nullptr);
    close(listening);

    GC_SocketStream stream(client, address);
    const timeval waitLimit{0, 50000};
    stream.SetTimeout(&waitLimit);
    const std::vector<char> bytes(IGC_SocketStream::MAX_SEND, 'p');
    // The limit of 50 ends the loop if the buffers never fill; `result` is then still 1 and the
    // assertion below fails.
    int sentWhole = 0;
    int result = 0;
    while ((result = stream.Send(bytes.data(), IGC_SocketStream::MAX_SEND)) == 1 && sentWhole < 50) ++sentWhole;
    ASSERT_NE(result, 1);

    // Reading starts only now, since draining earlier would have made room and let the sends
    // succeed.
    const std::size_t received = drain(server);
    close(server);
    EXPECT_GE(received, static_cast<std::size_t>(sentWhole) * IGC_SocketStream::MAX_SEND);
    // 0 means that none of the last packet went out, so after 2 whole sends exactly `2 * MAX_SEND`
    // bytes arrive. Otherwise part of it may have gone out, and the stream must report a time-out
    // as its error.
    if (result == 0)
        EXPECT_EQ(received, static_cast<std::size_t>(sentWhole) * IGC_SocketStream::MAX_SEND);
    else
        EXPECT_EQ(stream.GetLastError(), ETIMEDOUT);
}
