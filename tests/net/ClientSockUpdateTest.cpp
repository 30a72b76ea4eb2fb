// The framer's per-frame read against a real loopback server: keep-alive timing on a stepped
// clock, the echo of the server's keep-alive, and what happens when a connection is lost.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Loopback.h"
#include "NetworkShutWatch.h"
#include "core/BuildSettings.h"
#include "msgDispatch/MsgDispatch.h"
#include "net/SocketStream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Calls update() until `done` holds or about two seconds pass; the server side needs a
// moment to deliver over loopback.
template <class Condition>
bool updateUntil(ClientSock& sock, Condition done)
{
    // The condition is tested before each update and once more after the loop, so a result that
    // arrives with the last update still counts.
    for (int i = 0; i < 200 && !done(); ++i) {
        sock.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// A game connection to a loopback listener, with both ends held by the test. Time stands still
// unless a test changes now, so the silent seconds are exact and need no waiting.
class GameConnection : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sock.connectGameServer("127.0.0.1", listener.port()), 1);
        // Connecting and accepting can run one after the other on one thread, because the
        // listening socket queues the finished connection until it is accepted.
        server = std::make_unique<nettest::Peer>(listener.accept());
        ASSERT_TRUE(server->valid());
    }

    // Declared ahead of sock, whose clock reads it, so that it has its value before sock is
    // constructed.
    std::time_t now = 5000;
    ClientSock sock{ClientSock::Server::Game, [this] { return now; }};
    nettest::Listener listener;
    std::unique_ptr<nettest::Peer> server;
};

}  // namespace

TEST_F(GameConnection, KeepAliveGoesOutAfterMoreThanFiftySilentSeconds)
{
    // Exactly 50 silent seconds are not enough; the 51st brings the packet.
    now += 50;
    sock.update();
    EXPECT_TRUE(server->receive(1, 200).empty());

    now += 1;
    sock.update();
    const auto packets = server->receive(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].command.wMainCmdID, packet::MDM_KN_COMMAND);
    EXPECT_EQ(packets[0].command.wSubCmdID, packet::SUB_KN_DETECT_SOCKET);
    EXPECT_TRUE(packets[0].payload.empty());
    // Sending the keep-alive restarts the count, so another 50 seconds stay quiet.
    EXPECT_EQ(sock.lastActive(), now);

    now += 50;
    sock.update();
    EXPECT_TRUE(server->receive(1, 200).empty());
}

TEST_F(GameConnection, FailedKeepAliveClosesAndReportsThenTheNextFrameReconnects)
{
    int reconnects = 0;
    // The comma expression counts the call and then returns false, which reports the attempt as
    // failed.
    sock.setReconnect([&](const char*) { return ++reconnects, false; });
    // A reset, unlike an orderly close, makes the client's next send fail. The short sleep lets it
    // arrive first; otherwise the keep-alive could still be accepted into the send buffer.
    closeWithReset(server->socket());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    int lost = 0;
    sock.setConnectionLost([&] { ++lost; });
    now += 51;
    sock.update();
    EXPECT_FALSE(sock.isConectServer());
    EXPECT_EQ(lost, 1);
    // The update that loses the connection only closes and reports it. Reconnecting is left to the
    // next update, which finds the socket closed.
    EXPECT_EQ(reconnects, 0);

    sock.update();
    EXPECT_EQ(reconnects, 1);
}

TEST_F(GameConnection, FailedReadReconnectsAndReadingGoesOn)
{
    // The client's first packet, so that the new connection's server can answer.
    nettest::Listener second;
    std::unique_ptr<nettest::Peer> replacement;
    // Runs inside update() and gives the same sock a new connection. It reports success only once
    // the second server has accepted and the first packet is sent.
    sock.setReconnect([&](const char*) {
        if (!sock.connectGameServer("127.0.0.1", second.port())) return false;
        replacement = std::make_unique<nettest::Peer>(second.accept());
        return sock.sendData(1, 2) == 1;
    });
    int lost = 0;
    sock.setConnectionLost([&] { ++lost; });
    // Here the read fails, not a send. As the callback succeeds, the loss is never reported and
    // the socket ends up connected.
    server->closeNow();
    ASSERT_TRUE(updateUntil(sock, [&] { return replacement != nullptr; }));
    EXPECT_TRUE(sock.isConectServer());
    EXPECT_EQ(lost, 0);
    ASSERT_EQ(replacement->receive(1).size(), 1u);
}

TEST_F(GameConnection, ConnectionClosedOnPurposeDoesNotReconnect)
{
    int reconnects = 0;
    sock.setReconnect([&](const char*) { return ++reconnects, false; });
    // Answering false keeps update() from reconnecting the closed socket. In the failed keep-alive
    // test no such check is set, and the next update does reconnect.
    sock.setCurrentCheck([] { return false; });
    sock.closeSocket();
    sock.update();
    EXPECT_EQ(reconnects, 0);
}

TEST(LoginConnection, EchoesTheServersKeepAliveAndHandsOnCommands)
{
    nettest::Listener listener;
    // The override must be in place before connectLoginServer, which takes its address from there.
    // It is cleared once connected so that other tests see the default.
    build_settings::overrideLoginServer("127.0.0.1", static_cast<std::uint16_t>(listener.port()));
    MsgDispatch dispatch;
    std::vector<std::uint16_t> handled;
    dispatch.setCommandHandler([&](enLoginState, const CMD_Command& command, const std::uint8_t*, std::size_t) {
        handled.push_back(command.wSubCmdID);
    });
    ASSERT_EQ(dispatch.connectLoginServer(), 1);
    build_settings::clearLoginServerOverride();
    EXPECT_EQ(dispatch.loginState(), LOGIN_STATE_LOGIN);
    nettest::Peer server(listener.accept());
    // The client speaks first, as in the reconnect test, and the server reads that packet before
    // it sends any.
    ASSERT_EQ(dispatch.loginSock().sendData(1, 7, "\x02\x00\x00\x00", 4), 1);
    ASSERT_EQ(server.receive(1).size(), 1u);

    ASSERT_TRUE(server.sendPacket(packet::MDM_KN_COMMAND, packet::SUB_KN_DETECT_SOCKET, {'p', 'i', 'n', 'g'}));
    ASSERT_TRUE(server.sendPacket(1, 100, {1, 2}));
    std::vector<wire::PeerPacket> echoed;
    ASSERT_TRUE(updateUntil(dispatch.loginSock(), [&] {
        // A timeout of 0 only polls, so packets are gathered over several passes until both the
        // echo and the command have arrived.
        auto more = server.receive(1, 0);
        echoed.insert(echoed.end(), more.begin(), more.end());
        return !echoed.empty() && !handled.empty();
    }));
    EXPECT_EQ(echoed[0].command.wMainCmdID, packet::MDM_KN_COMMAND);
    EXPECT_EQ(echoed[0].command.wSubCmdID, packet::SUB_KN_DETECT_SOCKET);
    EXPECT_EQ(echoed[0].payload, (Bytes{'p', 'i', 'n', 'g'}));
    // Only the command with sub id 100 reaches the handler; the keep-alive is answered by the
    // framer and not handed on.
    EXPECT_EQ(handled, std::vector<std::uint16_t>{100});
}

// The framer reports the loss to its owner, the dispatcher, which tells the screens.
TEST(LoginConnection, FailedReadClosesAndPostsNetworkShut)
{
    nettest::Listener listener;
    build_settings::overrideLoginServer("127.0.0.1", static_cast<std::uint16_t>(listener.port()));
    MsgDispatch dispatch;
    ASSERT_EQ(dispatch.connectLoginServer(), 1);
    build_settings::clearLoginServerOverride();
    ClientSock& sock = dispatch.loginSock();
    nettest::Peer server(listener.accept());
    // Set up before the server closes, so that the notice cannot be missed.
    NetworkShutWatch watch;
    server.closeNow();
    ASSERT_TRUE(updateUntil(sock, [&] { return watch.count() > 0; }));
    EXPECT_EQ(watch.count(), 1);
    EXPECT_FALSE(sock.isConectServer());
    // With no connection, sendData returns -1.
    EXPECT_EQ(sock.sendData(1, 1), -1);
}

TEST(LoginConnection, ConnectFailureLeavesNoConnection)
{
    int unusedPort;
    {
        // The listener lives only in this block. Once it is destroyed nothing listens on its port,
        // so the connection attempt is refused.
        nettest::Listener closed;
        unusedPort = closed.port();
    }
    build_settings::overrideLoginServer("127.0.0.1", static_cast<std::uint16_t>(unusedPort));
    MsgDispatch dispatch;
    EXPECT_EQ(dispatch.connectLoginServer(), 0);
    build_settings::clearLoginServerOverride();
    EXPECT_EQ(dispatch.loginState(), LOGIN_STATE_NONE);
    EXPECT_FALSE(dispatch.loginSock().isConectServer());
    EXPECT_EQ(dispatch.loginSock().sendData(1, 1), -1);
}

TEST(LoginConnection, ConnectingToTheLoginServerClosesTheCurrentConnectionFirst)
{
    nettest::Listener login;
    nettest::Listener game;
    build_settings::overrideLoginServer("127.0.0.1", static_cast<std::uint16_t>(login.port()));
    MsgDispatch dispatch;

    ASSERT_EQ(dispatch.gameSock().connectGameServer("127.0.0.1", game.port()), 1);
    // Marks the game connection as the current one, which connectLoginServer then has to close.
    dispatch.setLoginState(LOGIN_STATE_GAME);
    nettest::Peer gameServer(game.accept());
    ASSERT_EQ(dispatch.connectLoginServer(), 1);
    EXPECT_FALSE(dispatch.gameSock().isConectServer());
    EXPECT_EQ(dispatch.loginState(), LOGIN_STATE_LOGIN);
    // Accepted before the second connect, so that each peer is matched with its own connection.
    nettest::Peer firstLogin(login.accept());

    // Connecting again replaces the login connection.
    ASSERT_EQ(dispatch.connectLoginServer(), 1);
    build_settings::clearLoginServerOverride();
    nettest::Peer secondLogin(login.accept());
    EXPECT_TRUE(secondLogin.valid());
    for (nettest::Peer* closed : {&gameServer, &firstLogin}) {
        // Waiting for readability first keeps recv from blocking. A closed connection then gives
        // 0, or -1 after a reset; a positive count would mean data.
        ASSERT_TRUE(nettest::readable(closed->socket(), 1000));
        char byte;
        EXPECT_LE(recv(closed->socket(), &byte, 1, 0), 0);
    }
}

// In the background no frame runs: the session worker sends the keep-alive by the clock on
// the current connection, and leaves it to the frames again once the game is back.
TEST(Background, TheConnectionIsKeptAliveByTheClockNotByFrames)
{
    // Atomic because the session worker reads the clock on its own thread while the test moves it.
    std::atomic<std::time_t> now{5000};
    for (const enLoginState connection : {LOGIN_STATE_GAME, LOGIN_STATE_LOGIN}) {
        SCOPED_TRACE(connection);
        nettest::Listener listener;
        MsgDispatch dispatch([&] { return now.load(); });
        ClientSock& sock = connection == LOGIN_STATE_GAME ? dispatch.gameSock() : dispatch.loginSock();
        ASSERT_EQ(sock.connectGameServer("127.0.0.1", listener.port()), 1);
        dispatch.setLoginState(connection);
        nettest::Peer server(listener.accept());
        ASSERT_EQ(sock.sendData(1, 2), 1);
        ASSERT_EQ(server.receive(1).size(), 1u);
        // Restarts the silent time at the present clock value, so that the step below is exactly
        // one second past the limit.
        sock.markActive();

        dispatch.setInBackground(true);
        now += ClientSock::KEEP_ALIVE_SECONDS + 1;
        // Nothing here calls update(), so the packet can only come from the worker. It wakes by
        // ticks, hence the long timeout.
        const auto packets = server.receive(1, 3000);
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].command.wMainCmdID, packet::MDM_KN_COMMAND);
        EXPECT_EQ(packets[0].command.wSubCmdID, packet::SUB_KN_DETECT_SOCKET);
        if (connection != LOGIN_STATE_GAME) continue;

        dispatch.setInBackground(false);
        now += ClientSock::KEEP_ALIVE_SECONDS + 1;
        // Waits longer than one background tick, so a worker that was still sending would have had
        // its turn. The clock is past the limit again, so silence shows that the job went back to
        // the frames.
        const auto tick = MsgDispatch::BACKGROUND_TICK + std::chrono::milliseconds(300);
        EXPECT_TRUE(server.receive(1, static_cast<int>(tick.count())).empty()) << "back in the foreground";
    }
}
