// Every request the dispatcher builds, byte by byte as the far end receives it, and the
// connection rules of its connect operations.

#include <cstring>

#include "SessionFixture.h"
#include "core/GameServer.h"
#include "core/GlobalUserData.h"
#include "core/Notifications.h"
#include "entity/SessionConnect.h"
#include "server/common/GbText.h"
#include "tests/net/Loopback.h"

namespace sessiontest {
namespace {

// A payload written at explicit offsets, zero everywhere else.
class Expected {
public:
    explicit Expected(std::size_t size) : m_bytes(size, 0) {}
    Expected& u8(std::size_t at, std::uint8_t value) { return m_bytes[at] = value, *this; }
    Expected& u16(std::size_t at, std::uint16_t value) { return packet::store16(&m_bytes[at], value), *this; }
    Expected& u32(std::size_t at, std::uint32_t value) { return packet::store32(&m_bytes[at], value), *this; }
    Expected& text(std::size_t at, const std::string& value)
    {
        std::memcpy(&m_bytes[at], value.data(), value.size());
        return *this;
    }
    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

tagGameServer listed(int port)
{
    tagGameServer entry;
    entry.wKindID = build_settings::GAME_KIND_ID;
    entry.wServerPort = static_cast<uint16_t>(port);
    entry.dwServerAddr = htonl(INADDR_LOOPBACK);
    entry.dwOnLineCount = 3;
    return entry;
}

class RequestRecords : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        build_settings::overrideLoginServer("127.0.0.1", static_cast<uint16_t>(loginServer.port()));
        auto player = std::make_unique<tagGlobalUserData>();
        player->dwUserID = 0x01020304;
        g_GlobalUnits.setGolbalUserData(player.release());
    }

    // Connects the login framer to the listener and returns the accepted far end.
    std::unique_ptr<nettest::Peer> openLogin()
    {
        EXPECT_EQ(dispatch().connectLoginServer(), 1);
        return std::make_unique<nettest::Peer>(loginServer.accept());
    }
    int fromGameServerList(int port)
    {
        return fromLoginServer(protocol::MDM_GP_SERVER_LIST, protocol::SUB_GP_LIST_SERVER, listed(port).encode());
    }
    std::unique_ptr<nettest::Peer> openGame()
    {
        EXPECT_EQ(fromGameServerList(gameServer.port()), 1);
        EXPECT_EQ(dispatch().connectGameServer(), 1);
        return std::make_unique<nettest::Peer>(gameServer.accept());
    }

    static void expectOne(nettest::Peer& peer, std::uint16_t mainCmdId, std::uint16_t subCmdId, const Bytes& payload)
    {
        const auto packets = peer.receive(1);
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].command.wMainCmdID, mainCmdId);
        EXPECT_EQ(packets[0].command.wSubCmdID, subCmdId);
        EXPECT_EQ(packets[0].payload, payload);
    }

    nettest::Listener loginServer;
    nettest::Listener gameServer;
};

TEST_F(RequestRecords, LoginServerRequestsCarryTheirExactRecords)
{
    const std::string gbName = zipai_server::utf8ToGb("玩家乙");
    const std::string longName(40, 'k');
    struct Case {
        const char* name;
        std::function<int(MsgDispatch&)> send;
        std::uint16_t main, sub;
        Bytes payload;
    };
    const Case cases[] = {
        {"account login", [](MsgDispatch& d) { return d.setUserLogin("玩家乙", "pw-1", false); }, 1, 1,
         Expected(76).u8(0, 3).u32(4, 3001).text(8, gbName).text(40, digest("pw-1")).bytes()},
        {"long account is cut to 32 bytes", [&](MsgDispatch& d) { return d.setUserLogin(longName, "pw-2", false); }, 1,
         1, Expected(76).u8(0, 3).u32(4, 3001).text(8, longName.substr(0, 32)).text(40, digest("pw-2")).bytes()},
        {"anonymous login", [](MsgDispatch& d) { return d.setAnonymous(); }, 1, 1,
         Expected(76)
             .u8(0, 3)
             .u32(4, 3001)
             .text(8, build_settings::ANONYMOUS_ACCOUNT)
             .text(40, digest(build_settings::ANONYMOUS_PASSWORD))
             .bytes()},
        {"registration", [](MsgDispatch& d) { return d.setUserRegister("newbie", "pw-3", 0x0115, 2); }, 1, 3,
         Expected(172)
             .u16(0, 0x0115)
             .u8(2, 2)
             .text(8, "spreader-1")
             .text(40, "newbie")
             .text(72, digest("pw-3"))
             .text(105, "device-session")
             .bytes()},
        {"password recovery", [](MsgDispatch& d) { return d.findPassword("newbie"); }, 1, 5,
         Expected(64).text(0, "newbie").text(32, "123").bytes()},
        {"configuration", [](MsgDispatch& d) { return d.sendGetConfigPacket(); }, 1, 7, Expected(4).u32(0, 2).bytes()},
        {"phone binding", [](MsgDispatch& d) { return d.BindingPhone(77, "13800138000"); }, 4, 208,
         Expected(68).u32(0, 77).text(4, "13800138000").text(36, "13800138000").bytes()},
        {"score gift", [](MsgDispatch& d) { return d.sendScoreGiftPacket("friend", 300); }, 4, 400,
         Expected(76).u32(0, 0x01020304).u32(4, 300).text(8, "friend").text(40, digest("pw-3")).bytes()},
        {"charge", [](MsgDispatch& d) { return d.sendChargePacket(2, "555123"); }, 4, 451,
         Expected(76).u32(0, 0x01020304).u32(4, 2).text(8, "555123").text(41, digest("pw-3")).bytes()},
    };
    auto peer = openLogin();
    ASSERT_TRUE(peer->valid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.send(dispatch()), 1);
        expectOne(*peer, c.main, c.sub, c.payload);
    }
    // Side effects the replies and the game login rely on.
    EXPECT_EQ(dispatch().lastBoundPhone(), "13800138000");
    EXPECT_EQ(dispatch().lastBoundUserId(), 77u);
    EXPECT_TRUE(dispatch().isRegistering());
    EXPECT_FALSE(dispatch().isAnonymous());
}

TEST_F(RequestRecords, AnonymousLoginKeepsTheAccountPassword)
{
    auto peer = openLogin();
    dispatch().setUserLogin("someone", "kept", false);
    dispatch().setAnonymous();
    EXPECT_TRUE(dispatch().isAnonymous());
    peer->receive(2);
    auto game = openGame();
    dispatch().sendLoginPacket();
    expectOne(*game, 1, 2, Expected(48).u32(8, 0x01020304).text(12, digest("kept")).bytes());
}

TEST_F(RequestRecords, GameServerRequestsCarryTheirExactRecords)
{
    auto peer = openLogin();
    dispatch().setUserLogin("someone", "game-pw", false);
    auto game = openGame();
    ASSERT_TRUE(game->valid());
    EXPECT_EQ(dispatch().sendLoginPacket(), 1);
    expectOne(*game, 1, 2, Expected(48).u32(8, 0x01020304).text(12, digest("game-pw")).bytes());
    EXPECT_EQ(dispatch().sendQueuePacket(2), 1);
    expectOne(*game, 2, 401, Expected(40).u32(36, 2).bytes());
    const Bytes move{9, 8, 7};
    EXPECT_EQ(dispatch().sendSocketDate(4003, move.data(), move.size()), 1);
    expectOne(*game, 100, 4003, move);
    EXPECT_EQ(dispatch().sendSocketDate(4002), 1);
    expectOne(*game, 100, 4002, {});
    EXPECT_EQ(dispatch().sendSocketDate(101, 2), 1);
    expectOne(*game, 101, 2, {});
}

TEST_F(RequestRecords, RequestWithoutAConnectionSendsNothing)
{
    EXPECT_EQ(dispatch().sendGetConfigPacket(), -1);
    EXPECT_EQ(dispatch().setUserLogin("a", "b", false), -1);
    EXPECT_EQ(dispatch().sendLoginPacket(), -1);
    EXPECT_EQ(dispatch().sendSocketDate(4002), -1);
}

TEST_F(RequestRecords, ConnectingReplacesWhateverConnectionIsOpen)
{
    auto first = openLogin();
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_LOGIN);
    // A second login connect replaces the first: the old far end sees its connection end.
    auto second = openLogin();
    EXPECT_TRUE(nettest::readable(first->socket(), 1000));
    EXPECT_TRUE(first->receive(1, 200).empty());

    auto game = openGame();
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_GAME);
    EXPECT_FALSE(dispatch().loginSock().isConectServer());

    auto third = openLogin();
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_LOGIN);
    EXPECT_FALSE(dispatch().gameSock().isConectServer());
    EXPECT_TRUE(nettest::readable(game->socket(), 1000));
}

TEST_F(RequestRecords, LostLoginConnectionIsReported)
{
    m_notices.watch(notice::MSG_UI_ANS_NETWORKSHUT);
    auto peer = openLogin();
    ASSERT_EQ(dispatch().sendGetConfigPacket(), 1);
    peer->closeNow();
    ASSERT_TRUE(stepUntil([&] { return m_notices.count(notice::MSG_UI_ANS_NETWORKSHUT) == 1; }));
    EXPECT_FALSE(dispatch().loginSock().isConectServer());
    step(5);  // the login connection is not reopened behind the screens' back
    EXPECT_EQ(m_notices.count(notice::MSG_UI_ANS_NETWORKSHUT), 1);
    EXPECT_FALSE(dispatch().loginSock().isConectServer());
}

// The loading screen, the login dialog and the charge box hand their connects to the session
// worker; what reaches the far end is what those screens always sent.
TEST_F(RequestRecords, WorkerConnectsSendWhatTheScreensSend)
{
    std::vector<bool> outcomes;
    auto heard = [&](bool result) { outcomes.push_back(result); };
    dispatch().askForConfiguration(1, heard);
    nettest::Peer configuration(loginServer.accept());
    expectOne(configuration, 1, 7, Expected(4).u32(0, 1).bytes());

    dispatch().recoverPassword("玩家乙", "device-of-the-account", heard);
    nettest::Peer recovery(loginServer.accept());
    expectOne(recovery, 1, 5,
              Expected(64).text(0, zipai_server::utf8ToGb("玩家乙")).text(32, "device-of-the-account").bytes());
    EXPECT_TRUE(nettest::readable(configuration.socket(), 1000)) << "the recovery connects anew";
    ASSERT_TRUE(runConnect(true));
    EXPECT_TRUE(outcomes.empty()) << "outcomes are heard on the main thread, in a frame";
    step();
    EXPECT_EQ(outcomes, (std::vector<bool>{true, true}));

    // The charge box: the game login when there is no game connection, nothing when there is.
    dispatch().setUserLogin("someone", "shop-pw", false);
    EXPECT_EQ(fromGameServerList(gameServer.port()), 1);
    dispatch().ensureGameConnection();
    nettest::Peer game(gameServer.accept());
    expectOne(game, 1, 2, Expected(48).u32(8, 0x01020304).text(12, digest("shop-pw")).bytes());
    dispatch().ensureGameConnection();
    ASSERT_TRUE(runConnect(true));
    EXPECT_TRUE(game.receive(1, 200).empty());
    EXPECT_EQ(gameServer.accept(200), -1);
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_GAME);
}

TEST_F(RequestRecords, WorkerConnectThatFailsIsHeardAsFailed)
{
    build_settings::overrideLoginServer("127.0.0.1", 1);
    std::vector<bool> outcomes;
    dispatch().askForConfiguration(1, [&](bool connected) { outcomes.push_back(connected); });
    dispatch().recoverPassword("someone", "device", [&](bool sent) { outcomes.push_back(sent); });
    ASSERT_TRUE(runConnect(true));
    step();
    EXPECT_EQ(outcomes, (std::vector<bool>{false, false}));
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_NONE);
}

// The lobby's requests to the login server: on the open login connection at once, from the
// main thread; otherwise queued on the worker, behind a job under way and on its connection,
// or behind a connect of their own that replaces the game connection. Each outcome is heard in
// a later frame.
TEST_F(RequestRecords, LoginServerRequestGoesAtOnceOrQueuesBehindAConnect)
{
    std::vector<bool> outcomes;
    auto heard = [&](bool sent) { outcomes.push_back(sent); };
    const Bytes user = Expected(4).u32(0, 0x01020304).bytes();

    dispatch().askForConfiguration(1, {});
    EXPECT_TRUE(dispatch().sendToLoginServer(4, 232, user, heard));
    nettest::Peer login(loginServer.accept());
    const auto packets = login.receive(2);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].command.wSubCmdID, 7) << "the configuration first";
    EXPECT_EQ(packets[1].command.wMainCmdID, 4);
    EXPECT_EQ(packets[1].command.wSubCmdID, 232);
    EXPECT_EQ(packets[1].payload, user);
    ASSERT_TRUE(runConnect(true));
    EXPECT_EQ(loginServer.accept(100), -1) << "one connection for both";

    EXPECT_TRUE(dispatch().sendToLoginServer(4, 217, Expected(8).u32(0, 7).u16(4, 500).bytes(), heard));
    EXPECT_FALSE(dispatch().isSessionWorkerBusy()) << "sent by the main thread";
    expectOne(login, 4, 217, Expected(8).u32(0, 7).u16(4, 500).bytes());
    EXPECT_TRUE(outcomes.empty());
    step();
    EXPECT_EQ(outcomes, (std::vector<bool>{true, true}));

    auto game = openGame();
    // The game connection being current, the request needs a connect of its own: the worker's
    // (it may already have finished, so only what it leaves behind is checked).
    EXPECT_TRUE(dispatch().sendToLoginServer(4, 232, user, heard));
    nettest::Peer again(loginServer.accept());
    expectOne(again, 4, 232, user);
    EXPECT_TRUE(nettest::readable(game->socket(), 1000)) << "the game connection was closed";
    ASSERT_TRUE(runConnect(true));
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_LOGIN);

    // A login server that cannot be reached: queued all the same, and heard as not sent.
    dispatch().closeLoginSocket();
    build_settings::overrideLoginServer("127.0.0.1", 1);
    EXPECT_TRUE(dispatch().sendToLoginServer(4, 232, user, heard));
    ASSERT_TRUE(runConnect(true));
    step();
    EXPECT_EQ(outcomes, (std::vector<bool>{true, true, true, false}));
}

// A game server that stops answering: every frame stays short while the worker tries the
// reconnect, which is asked for once however many frames pass; leaving the table meanwhile
// (the main thread closing the game connection) ends the attempt at once.
TEST_F(RequestRecords, LostGameConnectionToADeadServerNeverHoldsAFrame)
{
    auto game = openGame();
    nettest::BlackHole silent;
    EXPECT_EQ(fromGameServerList(silent.port()), 1);
    game->closeNow();
    const std::string toTheDeadServer = "port(" + std::to_string(silent.port()) + ")";
    ASSERT_TRUE(stepUntil([&] { return m_log.count(toTheDeadServer) == 1; }));
    // Frames go on, with real time passing, while the reconnect waits for an answer.
    stepUntil([] { return false; }, 300);
    EXPECT_TRUE(dispatch().isSessionWorkerBusy());
    EXPECT_EQ(m_log.count(toTheDeadServer), 1u) << "one reconnect, however many frames asked";
    EXPECT_EQ(m_log.count("network reconnect"), 0u);

    dispatch().closeGameSocket();
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_NONE);
    ASSERT_TRUE(runConnect(true));
    EXPECT_EQ(m_log.count("network reconnect faild..."), 1u);
    EXPECT_EQ(m_log.count("network reconnect"), 1u);
    step(30);
    EXPECT_FALSE(dispatch().isSessionWorkerBusy()) << "a connection closed on purpose is not reopened";
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_NONE);
}

TEST_F(RequestRecords, GameConnectWithoutAListedServerFails)
{
    EXPECT_EQ(dispatch().connectGameServer(), 0);
    EXPECT_EQ(dispatch().loginState(), LOGIN_STATE_NONE);
    EXPECT_GE(m_log.count("connectGameServer! ip(0.0.0.0) port(0)"), 1u);

    // The lobby's connect that fails leaves no queue waiting for a later game login (the
    // charge box's, say) to set off.
    ASSERT_TRUE(runConnect(session_connect::enterGameServer()));
    EXPECT_EQ(m_log.count("network faild..."), 1u);
    EXPECT_FALSE(room().queueFlag());
}

}  // namespace
}  // namespace sessiontest
