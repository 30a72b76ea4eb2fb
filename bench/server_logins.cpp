// What a password costs and what it does not stall. One game-server login over loopback, with
// the stored credential hashed at the default (interactive) limits and at the lightest; and how
// long a task posted to the game server's loop waits for its turn while players keep logging
// in beside it, against the same loop left alone. The hash runs beside the loop, so the two
// waits should be alike although each login spends tens of milliseconds hashing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
#include <thread>

#include "protocol/RoomProtocol.h"
#include "server/ServerHost.h"
#include "server/common/Credentials.h"
#include "tests/support/ScriptedClient.h"

namespace {

using namespace protocol;
using namespace zipai_server;
using supporttest::ScriptedClient;

std::map<std::string, double> g_results;

CredentialLimits limitsOf(int64_t kind) { return kind == 0 ? kLightestCredentialLimits : CredentialLimits{}; }

uint32_t makeAccount(ServerHost& host, const std::string& name, const CredentialLimits& limits)
{
    NewAccount account;
    account.name = name;
    account.credential = hashCredential(digestOf(name), limits);
    account.gold = 50000;
    uint32_t id = 0;
    host.store().createAccount(account, id);
    return id;
}

bool logIn(ServerHost& host, uint32_t userId, const std::string& name)
{
    ScriptedClient client;
    if (!client.connect(host.gamePort())) return false;
    client.send(MDM_GR_LOGON, SUB_GR_LOGON_USERID, CMD_GR_LogonUserID{userId, digestOf(name)}.encode());
    return client.waitFor(MDM_GR_LOGON, SUB_GR_LOGON_FINISH).has_value();
}

void BM_GameLogin(benchmark::State& state)
{
    ServerHostOptions options;
    options.config.accounts.credentials = limitsOf(state.range(0));
    ServerHost host;
    std::string error;
    if (!host.start(options, error)) return state.SkipWithError(error.c_str());
    const uint32_t id = makeAccount(host, "player", options.config.accounts.credentials);
    for (auto _ : state)
        if (!logIn(host, id, "player")) return state.SkipWithError("the login failed");
    host.stop();
}
BENCHMARK(BM_GameLogin)->Arg(0)->Arg(1)->ArgName("interactive")->UseRealTime()->Unit(benchmark::kMillisecond);

// Posts an empty task to the game loop every 5 ms and times how long each waits.
void BM_GameLoopTurnWait(benchmark::State& state)
{
    const bool loggingIn = state.range(0) != 0;
    ServerHostOptions options;
    ServerHost host;
    std::string error;
    if (!host.start(options, error)) return state.SkipWithError(error.c_str());
    const uint32_t id = makeAccount(host, "player", options.config.accounts.credentials);
    std::atomic<bool> stop{false};
    std::atomic<size_t> logins{0};
    std::thread players([&] {
        while (loggingIn && !stop)
            if (logIn(host, id, "player")) ++logins;
    });
    std::vector<double> waits;
    for (auto _ : state) {
        for (int sample = 0; sample < 400; ++sample) {
            const auto posted = std::chrono::steady_clock::now();
            host.onGameThread([](GameServer&) {});
            waits.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - posted).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    stop = true;
    players.join();
    host.stop();
    std::sort(waits.begin(), waits.end());
    const double p99 = waits[waits.size() * 99 / 100];
    g_results[loggingIn ? "logging in" : "alone"] = p99;
    state.counters["p99_wait_ms"] = p99;
    state.counters["max_wait_ms"] = waits.back();
    state.counters["logins"] = static_cast<double>(logins.load());
}
BENCHMARK(BM_GameLoopTurnWait)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("logging_in")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_results.count("alone") && g_results.count("logging in"))
        std::cout << "game loop turn wait at the 99th percentile while players log in / left alone: "
                  << g_results["logging in"] << " ms / " << g_results["alone"]
                  << " ms = " << g_results["logging in"] / std::max(g_results["alone"], 0.001) << "x\n";
    benchmark::Shutdown();
    return 0;
}
