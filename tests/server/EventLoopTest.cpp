// The servers' connection loop under attack and at its limits, over real loopback sockets
// against both servers in-process. Each attack runs beside a well-behaved client, whose
// registrations and logins must all go through. Attackers connect from other addresses of
// 127.0.0.0/8, which is all this machine, so that the per-address cap can tell them apart.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <atomic>
#include <filesystem>
#include <thread>

#include "GameClient.h"
#include "LogLines.h"
#include "protocol/LoginProtocol.h"
#include "protocol/RoomProtocol.h"
#include "server/common/Credentials.h"
#include "server/common/GbText.h"

using namespace protocol;
using namespace zipai_server;
using supporttest::ScriptedClient;
using Millis = std::chrono::milliseconds;

namespace {

// A bare TCP connection from a chosen loopback address, for clients that never finish
// speaking the protocol.
class RawConnection {
public:
    RawConnection(uint16_t port, const std::string& from)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &source.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
            ::connect(m_fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
            if (m_fd >= 0) ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawConnection()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_fd >= 0; }
    bool sendBytes(const std::vector<uint8_t>& bytes)
    {
        return m_fd >= 0 &&
            ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // True once the server has ended the connection (end of stream or reset) within `wait`;
    // whatever it sent before is kept in received().
    bool closedByServer(Millis wait)
    {
        auto deadline = std::chrono::steady_clock::now() + wait;
        while (m_fd >= 0 && !m_ended) {
            auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
            pollfd fd{m_fd, POLLIN, 0};
            if (left.count() < 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
            uint8_t bytes[4096];
            ssize_t count = ::recv(m_fd, bytes, sizeof bytes, 0);
            if (count <= 0) m_ended = true;
            if (count > 0) m_received.insert(m_received.end(), bytes, bytes + count);
        }
        return m_ended;
    }
    const std::vector<uint8_t>& received() const { return m_received; }

private:
    int m_fd = -1;
    bool m_ended = false;
    std::vector<uint8_t> m_received;
};

// The first bytes of a packet header, of a packet that never comes.
const std::vector<uint8_t> kHeaderStart{0x66, 0x00, 0x20};

std::string loopback(int host) { return "127.0.0." + std::to_string(host); }

// Waits until `condition` holds, polling; false when `wait` ran out first.
bool eventually(const std::function<bool()>& condition, Millis wait = Millis(5000))
{
    auto deadline = std::chrono::steady_clock::now() + wait;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(Millis(5));
    }
    return true;
}

// CPU time of the whole process, every thread: an idle server takes next to none of it, a
// spinning thread all of the time that passes.
std::chrono::microseconds processCpuTime()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto time = [](const timeval& t) { return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec); };
    return time(usage.ru_utime) + time(usage.ru_stime);
}

// Sets the process's soft descriptor limit for the life of the object.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t soft)
    {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = std::min(soft, m_saved.rlim_max);
        m_applied = setrlimit(RLIMIT_NOFILE, &lowered) == 0 ? lowered.rlim_cur : 0;
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &m_saved); }
    // The soft limit now in force; 0 when it could not be set.
    rlim_t applied() const { return m_applied; }

private:
    rlimit m_saved{};
    rlim_t m_applied = 0;
};

class EventLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        options.config.seed = 4321;
        options.config.accounts.credentials = kLightestCredentialLimits;
        options.logger = lines.logger();
        options.config.timing.botDelay = Millis(0);
        options.config.timing.dealPause = std::chrono::seconds(0);
    }
    void TearDown() override { host.stop(); }

    void start()
    {
        std::string error;
        ASSERT_TRUE(host.start(options, error)) << error;
    }

    uint32_t createUser(const std::string& name)
    {
        NewAccount account;
        account.name = name;
        account.credential = digestOf("pw");
        account.gold = 50000;
        uint32_t id = 0;
        EXPECT_EQ(host.store().createAccount(account, id), CreateResult::Created);
        return id;
    }

    // A registration on a fresh connection, as the client makes it: true when welcomed.
    bool registers(const std::string& name)
    {
        ScriptedClient client;
        if (!client.connect(host.loginPort())) return false;
        CMD_GP_RegisterAccounts request;
        request.szAccounts = utf8ToGb(name);
        request.szPassword = digestOf("pw");
        request.szMachineID = digestOf(name);
        client.send(MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, request.encode());
        return client.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_FINISH, Millis(3000)).has_value();
    }

    // A player logged in to the game server and still connected.
    std::unique_ptr<GameClient> loggedIn(const std::string& name)
    {
        auto player = std::make_unique<GameClient>(host, createUser(name), digestOf("pw"));
        auto finish = player->login();
        if (!finish || finish->sub != SUB_GR_LOGON_FINISH) return nullptr;
        return player;
    }

    ServerHostOptions options;
    ServerHost host;
    servertest::LogLines lines;
};

// The attack of the field: connections from one address that each send the start of a
// header and then one byte now and then, never finishing a packet.
class Trickle {
public:
    Trickle(const std::vector<uint16_t>& ports, size_t perPort, const std::string& from)
    {
        for (uint16_t port : ports)
            for (size_t i = 0; i < perPort; ++i) {
                m_connections.push_back(std::make_unique<RawConnection>(port, from));
                m_connections.back()->sendBytes(kHeaderStart);
            }
        m_thread = std::thread([this] {
            while (!m_stop) {
                for (auto& connection : m_connections) connection->sendBytes({0x01});
                std::this_thread::sleep_for(Millis(100));
            }
        });
    }
    ~Trickle()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::vector<std::unique_ptr<RawConnection>> m_connections;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace

TEST_F(EventLoopTest, TricklingConnectionsLeaveRoomForAWellBehavedClient)
{
    constexpr size_t kAttackersPerPort = 1024;
    DescriptorLimit limit(RLIM_INFINITY);
    if (limit.applied() < 4 * kAttackersPerPort + 256) GTEST_SKIP() << "not enough descriptors for the attack";
    start();
    std::vector<uint32_t> players;
    for (int i = 0; i < 15; ++i) players.push_back(createUser("player" + std::to_string(i)));

    Trickle attack({host.loginPort(), host.gamePort()}, kAttackersPerPort, loopback(2));
    int registered = 0;
    int seated = 0;
    for (int i = 0; i < 15; ++i) {
        registered += registers("guest" + std::to_string(i));
        GameClient player(host, players[i], digestOf("pw"));
        auto finish = player.login();
        seated += finish && finish->sub == SUB_GR_LOGON_FINISH;
    }
    EXPECT_EQ(registered, 15);
    EXPECT_EQ(seated, 15);
    // The attacker's address never holds more than its share of either server.
    EXPECT_LE(host.loginLoopStats().connections, options.limits.maxConnectionsPerPeer + 1);
    EXPECT_LE(host.gameLoopStats().connections, options.limits.maxConnectionsPerPeer + 1);
}

TEST_F(EventLoopTest, APacketLeftUnfinishedIsDroppedAtItsDeadlineHoweverItTrickles)
{
    options.limits.packetDeadline = Millis(300);
    start();
    for (uint16_t port : {host.loginPort(), host.gamePort()}) {
        RawConnection trickler(port, loopback(2));
        ASSERT_TRUE(trickler.sendBytes(kHeaderStart));
        // A slow but whole sender beside it: a keep-alive packet every 100 ms.
        ScriptedClient steady;
        ASSERT_TRUE(steady.connect(port));
        bool dropped = false;
        for (int i = 0; i < 15 && !dropped; ++i) {
            trickler.sendBytes({0x01});
            steady.send(MDM_KN_COMMAND, SUB_KN_DETECT_SOCKET, {0, 0, 0, 0});
            dropped = trickler.closedByServer(Millis(100));
        }
        EXPECT_TRUE(dropped) << "port " << port;
        EXPECT_FALSE(steady.closedByServer(Millis(50))) << "port " << port;
    }
    EXPECT_TRUE(registers("after"));
}

TEST_F(EventLoopTest, AClientThatNeverLogsInIsHungUpAtTheLoginDeadline)
{
    options.limits.loginDeadline = Millis(400);
    options.limits.keepAliveInterval = Millis(100);
    start();
    // On the login server the client's own configuration request and its keep-alive echoes
    // are not a login; it is told to hang up (a notice of kind 0) before the close.
    ScriptedClient idle;
    ASSERT_TRUE(idle.connect(host.loginPort()));
    idle.send(MDM_GP_LOGON, SUB_GP_CONFIG, CMD_GP_GetConfig{1}.encode());
    std::vector<uint32_t> noticeKinds;
    while (auto notice = idle.waitFor(MDM_GP_LOGON, SUB_GP_NOTICE, Millis(2000))) {
        CMD_GP_Notice record;
        ASSERT_TRUE(CMD_GP_Notice::decode(notice->payload.data(), notice->payload.size(), record));
        noticeKinds.push_back(record.dwKind);
        if (record.dwKind == NOTICE_KIND_CLOSE) break;
    }
    // The configuration's own notice, then the hang-up.
    EXPECT_EQ(noticeKinds, (std::vector<uint32_t>{NOTICE_KIND_TEXT, NOTICE_KIND_CLOSE}));
    EXPECT_TRUE(idle.closedByServer(Millis(1000)));

    // On the game server a player who logged in stays past the deadline; one who did not
    // goes, however much keep-alive it sends.
    auto player = loggedIn("stays");
    ASSERT_TRUE(player);
    ScriptedClient lurker;
    ASSERT_TRUE(lurker.connect(host.gamePort()));
    lurker.send(MDM_KN_COMMAND, SUB_KN_DETECT_SOCKET, {0, 0, 0, 0});
    EXPECT_TRUE(lurker.closedByServer(Millis(2000)));
    EXPECT_FALSE(player->wire().closedByServer(Millis(200)));
    EXPECT_TRUE(player->queue());
}

TEST_F(EventLoopTest, AtACapTheOldestNotLoggedInMakeRoomAndLoggedInPlayersStay)
{
    struct Scope {
        const char* name;
        size_t LoopLimits::*cap;
        bool idleFromOtherAddresses;
    };
    const Scope scopes[] = {
        {"whole server", &LoopLimits::maxConnections, true},
        {"one address", &LoopLimits::maxConnectionsPerPeer, false},
    };
    for (const Scope& scope : scopes) {
        SCOPED_TRACE(scope.name);
        host.stop();
        ServerHost scoped;
        ServerHostOptions scopedOptions = options;
        scopedOptions.limits.*scope.cap = 6;
        std::string error;
        ASSERT_TRUE(scoped.start(scopedOptions, error)) << error;
        uint32_t nextUser = 0;
        auto logIn = [&]() -> std::unique_ptr<GameClient> {
            NewAccount account;
            account.name = std::string(scope.name) + std::to_string(nextUser++);
            account.credential = digestOf("pw");
            account.gold = 50000;
            uint32_t id = 0;
            scoped.store().createAccount(account, id);
            auto player = std::make_unique<GameClient>(scoped, id, digestOf("pw"));
            auto finish = player->login();
            return finish && finish->sub == SUB_GR_LOGON_FINISH ? std::move(player) : nullptr;
        };

        std::vector<std::unique_ptr<GameClient>> players;
        for (int i = 0; i < 2; ++i) players.push_back(logIn());
        std::vector<std::unique_ptr<RawConnection>> idle;
        for (int i = 0; i < 4; ++i)
            idle.push_back(std::make_unique<RawConnection>(
                scoped.gamePort(), scope.idleFromOtherAddresses ? loopback(10 + i) : loopback(1)));
        ASSERT_TRUE(eventually([&] { return scoped.gameLoopStats().connections == 6; }));

        // Full: each newcomer who logs in takes the place of the oldest idle connection.
        for (int i = 0; i < 4; ++i) {
            players.push_back(logIn());
            ASSERT_TRUE(players.back()) << "newcomer " << i;
            EXPECT_TRUE(idle[i]->closedByServer(Millis(2000))) << "idle " << i;
            for (size_t later = i + 1; later < idle.size(); ++later)
                EXPECT_FALSE(idle[later]->closedByServer(Millis(0))) << "idle " << later;
        }
        // Everyone logged in: a newcomer is refused at once and nobody is dropped for him.
        RawConnection refused(scoped.gamePort(), loopback(1));
        EXPECT_TRUE(refused.closedByServer(Millis(2000)));
        for (auto& player : players) EXPECT_FALSE(player->wire().closedByServer(Millis(20)));
        EXPECT_TRUE(players.front()->queue());
        EventLoop::Stats stats = scoped.gameLoopStats();
        EXPECT_EQ(stats.evicted, 4u);
        EXPECT_EQ(stats.refused, 1u);
        scoped.stop();
    }
}

TEST_F(EventLoopTest, OutOfDescriptorsNewcomersAreRefusedAtOnceWithoutSpinning)
{
    // Little room: the server's cap comes out below the limit, and the test itself can use up
    // what is left.
    const rlim_t open = static_cast<rlim_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{}));
    DescriptorLimit limit(open + 160);
    ASSERT_NE(limit.applied(), 0u);
    start();
    EXPECT_LT(host.gameLoopStats().connectionCap, limit.applied());

    // Nothing is reported until the descriptors are back: a failure message needs some.
    std::vector<int> filler;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
    // The server takes its reserve back the moment it has refused someone; until then the
    // newcomer's descriptor is kept, so that no other thread of this process (the sanitizers'
    // runtimes open pipes) can take the room the server needs for it.
    auto holdsReserve = [&] { return host.gameLoopStats().holdsReserveDescriptor; };
    int refusedAtOnce = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!eventually(holdsReserve)) {
            ADD_FAILURE() << "the reserve descriptor is gone before attempt " << attempt;
            break;
        }
        ::close(filler.back());  // room for the newcomer's own socket, none for the server's
        filler.pop_back();
        {
            RawConnection newcomer(host.gamePort(), loopback(1));
            refusedAtOnce += newcomer.connected() && newcomer.closedByServer(Millis(3000));
            EXPECT_TRUE(eventually(holdsReserve)) << "attempt " << attempt;
        }
        int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd >= 0) filler.push_back(fd);
    }
    // An idle loop wakes a few times a second; a spinning one hundreds of thousands of times,
    // and a spinning thread of any kind takes the whole half second.
    const uint64_t turnsBefore = host.gameLoopStats().turns;
    const auto cpuBefore = processCpuTime();
    std::this_thread::sleep_for(Millis(500));
    const auto idleCpu = processCpuTime() - cpuBefore;
    const uint64_t idleTurns = host.gameLoopStats().turns - turnsBefore;
    for (int fd : filler) ::close(fd);

    EXPECT_EQ(refusedAtOnce, 20);
    EXPECT_LT(idleTurns, 400u);
    EXPECT_LT(std::chrono::duration_cast<Millis>(idleCpu).count(), 250) << "milliseconds of CPU in 500 idle ones";
    EXPECT_EQ(lines.containing("cannot take a new connection"), 1u);
    EXPECT_TRUE(loggedIn("player"));
    EXPECT_TRUE(registers("guest"));
}

TEST_F(EventLoopTest, AClientThatReadsButStaysBehindCostsWhatIsPendingNotWhatWasSent)
{
    // The server's kernel takes output in bursts of up to megabytes, so the client is kept
    // megabytes behind for the server's buffer never to drain, while ten times as much goes
    // through.
    constexpr size_t kBehind = 4u << 20;
    options.limits.maxPendingOutput = 4 * kBehind;
    options.limits.maxPacketsPerSecond = 1000000;
    start();
    ScriptedClient reader;
    ASSERT_TRUE(reader.connect(host.loginPort()));
    // A fixed receive window, so that the client's kernel does not grow to take it all.
    int window = 64 * 1024;
    setsockopt(reader.fd(), SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    const std::vector<uint8_t> ask = CMD_GP_GetConfig{1}.encode();
    auto askSome = [&] {
        for (int i = 0; i < 300; ++i) reader.send(MDM_GP_LOGON, SUB_GP_CONFIG, ask);
    };
    while (host.loginLoopStats().outputBytesPending < kBehind) askSome();
    size_t received = 0;
    size_t mostPending = 0;
    size_t mostHeld = 0;
    bool caughtUp = false;
    while (received < 10 * kBehind) {
        EventLoop::Stats stats = host.loginLoopStats();
        caughtUp = caughtUp || stats.outputBytesPending == 0;
        mostPending = std::max(mostPending, stats.outputBytesPending);
        mostHeld = std::max(mostHeld, stats.outputBytesHeld);
        if (stats.outputBytesPending < kBehind) askSome();
        uint8_t bytes[65536];
        ssize_t count = ::recv(reader.fd(), bytes, sizeof bytes, 0);
        ASSERT_GT(count, 0);
        received += static_cast<size_t>(count);
    }
    EXPECT_FALSE(caughtUp) << "the reader was not behind all along";
    // At most what is pending and as much again already sent, in a vector at most twice that.
    EXPECT_LE(mostHeld, 4 * mostPending + 64 * 1024);
    EXPECT_FALSE(reader.closedByServer(Millis(50)));
}

TEST_F(EventLoopTest, OutputBeyondWhatTheSocketHoldsArrivesWholeAndInOrder)
{
    options.limits.maxPacketsPerSecond = 1000000;
    options.limits.maxPendingOutput = 16u << 20;
    start();
    ScriptedClient client;
    ASSERT_TRUE(client.connect(host.loginPort()));
    int window = 16 * 1024;
    setsockopt(client.fd(), SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    // Far more than the sockets take before the client reads (some 4 MiB here): the rest waits
    // for the writer to find room, and every reply still decodes (the cipher chain breaks on a lost or reordered
    // byte).
    constexpr int kAsked = 20000;
    for (int i = 0; i < kAsked; ++i) client.send(MDM_GP_LOGON, SUB_GP_CONFIG, CMD_GP_GetConfig{1}.encode());
    int configs = 0;
    while (configs < kAsked && client.waitFor(MDM_GP_LOGON, SUB_GP_CONFIG, Millis(3000))) ++configs;
    EXPECT_EQ(configs, kAsked);
}
