// How many tables one game server holds at once, every seat played at full speed (bots with no
// delay, the human seats auto-played at once), before a turn's latency - how late a due move
// runs - exceeds 100 ms at the 99th percentile. Each size runs for two seconds against real
// loopback clients that only raise their hands between hands.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/resource.h>

#include <iostream>
#include <map>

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
std::map<int64_t, EventLoop::TimerLag> g_results;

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
    options.limits.maxConnections = tables + 16;
    options.limits.maxPacketsPerSecond = 1000000;
    options.limits.maxPendingOutput = 64u << 20;
    options.limits.keepAliveInterval = options.limits.silenceLimit = std::chrono::hours(1);
    ServerHost host;
    std::string error;
    if (!host.start(options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::unique_ptr<ScriptedClient>> clients;
    for (size_t i = 0; i < tables; ++i) {
        NewAccount account;
        account.name = "load" + std::to_string(i);
        account.credential = digestOf("pw");
        account.gold = 1 << 30;
        uint32_t id = 0;
        host.store().createAccount(account, id);
        clients.push_back(std::make_unique<ScriptedClient>());
        if (!seat(*clients.back(), host.gamePort(), id, digestOf("pw"))) {
            state.SkipWithError("a client could not be seated");
            return;
        }
    }
    size_t handsBefore = 0;
    host.onGameThread([&](GameServer& server) { handsBefore = server.handsPlayed(); });
    host.gameTimerLag(true);

    const auto duration = std::chrono::seconds(2);
    for (auto _ : state) {
        std::vector<pollfd> fds(clients.size());
        auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end) {
            for (size_t i = 0; i < clients.size(); ++i) fds[i] = {clients[i]->fd(), POLLIN, 0};
            if (::poll(fds.data(), fds.size(), 10) <= 0) continue;
            for (size_t i = 0; i < clients.size(); ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                clients[i]->readOnce();
                while (auto p = clients[i]->take()) react(*clients[i], *p);
            }
        }
    }
    EventLoop::TimerLag lag = host.gameTimerLag(false);
    size_t handsAfter = 0;
    host.onGameThread([&](GameServer& server) { handsAfter = server.handsPlayed(); });
    host.stop();
    g_results[state.range(0)] = lag;
    state.counters["tables"] = static_cast<double>(tables);
    state.counters["hands_per_second"] =
        static_cast<double>(handsAfter - handsBefore) / std::chrono::duration<double>(duration).count();
    state.counters["p99_turn_latency_ms"] = lag.p99Ms;
    state.counters["max_turn_latency_ms"] = lag.maxMs;
}
BENCHMARK(BM_ConcurrentTables)
    ->Arg(25)
    ->Arg(100)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(6000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    raiseDescriptorLimit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    int64_t held = 0;
    for (const auto& [tables, lag] : g_results)
        if (lag.p99Ms <= kLatencyBudgetMs) held = std::max(held, tables);
    std::cout << "tables held with a 99th-percentile turn latency within " << kLatencyBudgetMs << " ms: " << held
              << " of the sizes tried\n";
    benchmark::Shutdown();
    return 0;
}
