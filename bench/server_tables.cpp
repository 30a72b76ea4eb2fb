// How many tables one game server holds at once, every seat played at full speed (bots with no
// delay, the human seats auto-played at once), before a turn's latency - how late a due move
// runs - exceeds 100 ms at the 99th percentile, and how many hands a second it plays meanwhile.
//
// The players are real loopback clients that only raise their hands between hands. They run
// in a child process forked before anything else, so that they have a descriptor table and a
// core of their own and the server's figures are its own. Every table starts its first hand
// at the same moment; the figures are taken only after a warm-up, once the tables have drifted
// apart, over a window long enough for several hands per table (a hand takes some forty turns,
// and a turn grows with the table count, so a short window counts only the tables that happened
// to finish early).
//
//   bench_server_tables [--warmup=SECONDS] [--window=SECONDS] [benchmark flags]
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <thread>

#include "protocol/GameProtocol.h"
#include "protocol/RoomProtocol.h"
#include "server/ServerHost.h"
#include "server/common/Credentials.h"
#include "tests/support/ScriptedClient.h"

namespace {

using namespace protocol;
using namespace zipai_server;
using supporttest::ScriptedClient;

constexpr double kLatencyBudgetMs = 100.0;
const char* const kPassword = "pw";

struct SizeResult {
    EventLoop::TimerLag lag;
    double handsPerSecond = 0;
};
std::map<int64_t, SizeResult> g_results;
std::chrono::seconds g_warmup{5};
std::chrono::seconds g_window{10};

// --- the players' process ---------------------------------------------------------------

enum class DriverCommand : uint32_t { Seat, Stop, Exit };

struct DriverRequest {
    DriverCommand command = DriverCommand::Exit;
    uint16_t port = 0;
    uint32_t count = 0;  // followed by as many user ids
};

// Moves all `size` bytes through `io` (::read or ::write), which may move fewer at a time.
template <class Io, class Bytes>
bool moveAll(Io io, int fd, Bytes* bytes, size_t size)
{
    while (size > 0) {
        ssize_t n = io(fd, bytes, size);
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, size_t size)
{
    return moveAll(::write, fd, static_cast<const uint8_t*>(data), size);
}

bool readAll(int fd, void* data, size_t size) { return moveAll(::read, fd, static_cast<uint8_t*>(data), size); }

void raiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

bool seat(ScriptedClient& client, uint16_t port, uint32_t userId, const std::string& digest)
{
    if (!client.connect(port)) return false;
    client.send(MDM_GR_LOGON, SUB_GR_LOGON_USERID, CMD_GR_LogonUserID{userId, digest}.encode());
    if (!client.waitFor(MDM_GR_LOGON, SUB_GR_LOGON_FINISH)) return false;
    client.send(MDM_GR_USER, SUB_GR_USER_QUEUE, CMD_GR_UserQueue{QUEUE_JOIN}.encode());
    client.send(MDM_GF_FRAME, SUB_GF_SCENE_REQUEST, {0});
    if (!client.waitFor(MDM_GF_GAME, SUB_S_CLIENT_STARTED)) return false;
    client.clearSeen();
    return client.send(MDM_GF_FRAME, SUB_GF_USER_READY);
}

// The client's part between hands, and the deal pause answered at once.
void react(ScriptedClient& client, const Packet& p)
{
    if (p.main == MDM_GF_GAME && p.sub == SUB_S_GAME_END) client.send(MDM_GF_FRAME, SUB_GF_NEXT_HAND);
    if (p.main == MDM_GF_FRAME && p.sub == SUB_GF_START_SIGNAL) client.send(MDM_GF_FRAME, SUB_GF_USER_READY);
    if (p.main == MDM_GF_GAME && p.sub == SUB_S_PREFETCH) client.send(MDM_GF_GAME, SUB_C_PREFETCH_DONE);
}

// Plays the seated clients until the parent's next command arrives on `commands`.
void play(std::vector<std::unique_ptr<ScriptedClient>>& clients, int commands)
{
    int epoll = epoll_create1(EPOLL_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = clients.size();
    epoll_ctl(epoll, EPOLL_CTL_ADD, commands, &event);
    for (size_t i = 0; i < clients.size(); ++i) {
        event.data.u64 = i;
        epoll_ctl(epoll, EPOLL_CTL_ADD, clients[i]->fd(), &event);
    }
    std::vector<epoll_event> ready(1024);
    for (bool stop = false; !stop;) {
        int count = epoll_wait(epoll, ready.data(), static_cast<int>(ready.size()), 100);
        for (int i = 0; i < count; ++i) {
            size_t index = ready[i].data.u64;
            if (index == clients.size()) {
                stop = true;
                continue;
            }
            ScriptedClient& client = *clients[index];
            client.readOnce();
            while (auto p = client.take()) react(client, *p);
            if (client.closedByServer(std::chrono::milliseconds(0)))
                epoll_ctl(epoll, EPOLL_CTL_DEL, client.fd(), nullptr);
        }
    }
    ::close(epoll);
}

void runLoadDriver(int commands, int replies)
{
    const std::string digest = digestOf(kPassword);
    std::vector<std::unique_ptr<ScriptedClient>> clients;
    DriverRequest request;
    while (readAll(commands, &request, sizeof request)) {
        uint32_t status = 1;
        if (request.command == DriverCommand::Exit) break;
        if (request.command == DriverCommand::Seat) {
            std::vector<uint32_t> ids(request.count);
            if (!readAll(commands, ids.data(), ids.size() * sizeof(uint32_t))) break;
            clients.clear();
            for (uint32_t id : ids) {
                clients.push_back(std::make_unique<ScriptedClient>());
                if (!seat(*clients.back(), request.port, id, digest)) {
                    status = 0;
                    break;
                }
            }
            writeAll(replies, &status, sizeof status);
            if (status) play(clients, commands);
            continue;
        }
        clients.clear();  // Stop
        writeAll(replies, &status, sizeof status);
    }
}

struct LoadDriver {
    pid_t pid = -1;
    int commands = -1;
    int replies = -1;

    bool command(const DriverRequest& request, const std::vector<uint32_t>& ids = {})
    {
        uint32_t status = 0;
        return writeAll(commands, &request, sizeof request) &&
            writeAll(commands, ids.data(), ids.size() * sizeof(uint32_t)) && readAll(replies, &status, sizeof status) &&
            status == 1;
    }
} g_driver;

bool startLoadDriver()
{
    int toChild[2], toParent[2];
    if (pipe(toChild) != 0 || pipe(toParent) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::close(toChild[1]);
        ::close(toParent[0]);
        runLoadDriver(toChild[0], toParent[1]);
        _exit(0);
    }
    ::close(toChild[0]);
    ::close(toParent[1]);
    g_driver = LoadDriver{pid, toChild[1], toParent[0]};
    return true;
}

void stopLoadDriver()
{
    if (g_driver.pid < 0) return;
    DriverRequest exit;
    writeAll(g_driver.commands, &exit, sizeof exit);
    ::close(g_driver.commands);
    ::close(g_driver.replies);
    waitpid(g_driver.pid, nullptr, 0);
}

// --- the server's process ---------------------------------------------------------------

size_t handsPlayed(ServerHost& host)
{
    size_t hands = 0;
    host.onGameThread([&](GameServer& server) { hands = server.handsPlayed(); });
    return hands;
}

void BM_ConcurrentTables(benchmark::State& state)
{
    const size_t tables = static_cast<size_t>(state.range(0));
    ServerHostOptions options;
    options.config.seed = 99;
    // Seating thousands of players is not what is measured: the cheapest password hash.
    options.config.accounts.credentials = kLightestCredentialLimits;
    options.config.timing.botDelay = options.config.timing.outCardTimeout = std::chrono::milliseconds(0);
    options.config.timing.operateTimeout = options.config.timing.continueTimeout = std::chrono::milliseconds(0);
    options.config.timing.dealPause = std::chrono::seconds(0);
    options.limits.maxConnections = options.limits.maxConnectionsPerPeer = tables + 16;
    options.limits.maxPacketsPerSecond = 1000000;
    options.limits.maxPendingOutput = 64u << 20;
    options.limits.keepAliveInterval = options.limits.silenceLimit = std::chrono::hours(1);
    ServerHost host;
    std::string error;
    if (!host.start(options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < tables; ++i) {
        NewAccount account;
        account.name = "load" + std::to_string(i);
        account.credential = digestOf(kPassword);
        account.gold = 1 << 30;
        uint32_t id = 0;
        host.store().createAccount(account, id);
        ids.push_back(id);
    }
    DriverRequest seatAll{DriverCommand::Seat, host.gamePort(), static_cast<uint32_t>(ids.size())};
    if (!g_driver.command(seatAll, ids)) {
        state.SkipWithError("a client could not be seated");
        return;
    }
    std::this_thread::sleep_for(g_warmup);
    const size_t handsBefore = handsPlayed(host);
    host.gameTimerLag(true);
    for (auto _ : state) std::this_thread::sleep_for(g_window);
    const EventLoop::TimerLag lag = host.gameTimerLag(false);
    const size_t handsAfter = handsPlayed(host);
    g_driver.command(DriverRequest{DriverCommand::Stop});
    host.stop();

    SizeResult& result = g_results[state.range(0)];
    result.lag = lag;
    result.handsPerSecond =
        static_cast<double>(handsAfter - handsBefore) / std::chrono::duration<double>(g_window).count();
    state.counters["tables"] = static_cast<double>(tables);
    state.counters["hands_per_second"] = result.handsPerSecond;
    state.counters["p99_turn_latency_ms"] = lag.p99Ms;
    state.counters["max_turn_latency_ms"] = lag.maxMs;
}
BENCHMARK(BM_ConcurrentTables)
    ->Arg(25)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(6000)
    ->Arg(8000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Takes --warmup=S and --window=S out of the arguments.
void readOwnFlags(int& argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        unsigned seconds = 0;
        if (std::sscanf(argv[i], "--warmup=%u", &seconds) == 1)
            g_warmup = std::chrono::seconds(seconds);
        else if (std::sscanf(argv[i], "--window=%u", &seconds) == 1 && seconds > 0)
            g_window = std::chrono::seconds(seconds);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

void printCurve()
{
    if (g_results.empty()) return;
    std::printf("%8s %12s %12s %10s\n", "tables", "p99 turn ms", "max turn ms", "hands/s");
    int64_t held = 0;
    bool missed = false;
    for (const auto& [tables, result] : g_results) {
        std::printf("%8lld %12.0f %12.1f %10.0f\n", static_cast<long long>(tables), result.lag.p99Ms, result.lag.maxMs,
                    result.handsPerSecond);
        missed = missed || result.lag.p99Ms > kLatencyBudgetMs;
        if (!missed) held = tables;
    }
    std::printf(
        "tables held with a 99th-percentile turn latency within %.0f ms: %lld (the largest size before the "
        "first that missed)\n",
        kLatencyBudgetMs, static_cast<long long>(held));
}

}  // namespace

int main(int argc, char** argv)
{
    raiseDescriptorLimit();
    signal(SIGPIPE, SIG_IGN);
    readOwnFlags(argc, argv);
    // Before any thread exists, so the child starts clean.
    if (!startLoadDriver()) {
        std::cerr << "cannot start the players' process: " << std::strerror(errno) << "\n";
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    stopLoadDriver();
    printCurve();
    benchmark::Shutdown();
    return 0;
}
