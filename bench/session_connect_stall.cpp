// How long the main thread is held while a connect waits for a server that never answers (a
// loopback port whose queue is full, so the connect runs to its 5 s time-out). Each row is
// one such connect; "longest_ms" is the longest single call the main thread made meanwhile:
// the request itself, then one pump of the connection per 1/30 s frame. "frames" is that
// call in frames of 1/30 s: above 1 the game visibly stopped, and a phone's system ends an
// application whose main thread is held for 5 s.
//
// The "OnTheMainThread" rows make the connect where the loading screen, the password
// recovery and the per-frame game reconnect used to make it; the "OnTheSessionWorker" rows are
// what those do now. "ClearMidConnect" is the end of the program while such a connect is
// under way: the entities' destruction joins the session worker.

#include <chrono>
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>

#include "core/BuildSettings.h"
#include "core/GameServer.h"
#include "engine/MainThreadQueue.h"
#include "msgDispatch/MsgDispatch.h"
#include "tests/net/Loopback.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFrame = std::chrono::microseconds(33333);

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The longest of the timed calls, reported with its share of a frame.
class Stall {
public:
    template <class Call>
    void time(Call call)
    {
        const Clock::time_point start = Clock::now();
        call();
        m_longest = std::max(m_longest, millisecondsSince(start));
    }
    void report(benchmark::State& state) const
    {
        state.counters["longest_ms"] = m_longest;
        state.counters["frames"] = m_longest / std::chrono::duration<double, std::milli>(kFrame).count();
    }

private:
    double m_longest = 0;
};

// Frames at 30 a second, each pumping the connection and delivering what the worker handed
// over, until `done` holds.
template <class Done>
void runFrames(MsgDispatch& dispatch, Stall& stall, Done done)
{
    while (!done()) {
        const Clock::time_point frame = Clock::now();
        stall.time([&] {
            engine::MainThreadQueue::instance().runPending();
            dispatch.pump();
        });
        std::this_thread::sleep_until(frame + kFrame);
    }
}

// Lists the game server at `port` and makes the game connection current over `listener`.
bool playOn(MsgDispatch& dispatch, nettest::Listener& listener, int port)
{
    tagGameServer entry;
    entry.wKindID = build_settings::GAME_KIND_ID;
    entry.wServerPort = static_cast<std::uint16_t>(listener.port());
    entry.dwServerAddr = htonl(INADDR_LOOPBACK);
    const CMD_Command serverList{protocol::MDM_GP_SERVER_LIST, protocol::SUB_GP_LIST_SERVER};
    const std::vector<std::uint8_t> list = entry.encode();
    dispatch.onSocketMainServerList(serverList, list.data(), list.size());
    if (dispatch.connectGameServer() != 1) return false;
    entry.wServerPort = static_cast<std::uint16_t>(port);
    const std::vector<std::uint8_t> dead = entry.encode();
    return dispatch.onSocketMainServerList(serverList, dead.data(), dead.size()) == 1;
}

// Runs `measure` once per iteration with the login server pointed at a port that never
// answers, reporting the longest main-thread call it timed.
template <class Measure>
void withSilentLoginServer(benchmark::State& state, Measure measure)
{
    nettest::BlackHole silent;
    build_settings::overrideLoginServer("127.0.0.1", static_cast<std::uint16_t>(silent.port()));
    for (auto _ : state) {
        Stall stall;
        measure(stall);
        stall.report(state);
    }
    build_settings::clearLoginServerOverride();
    engine::MainThreadQueue::instance().runPending();
}

// The same on a game connection whose listed server stops answering: `measure` gets the
// dispatcher playing over `listener`, with the server list already naming the silent port.
template <class Measure>
void withSilentGameServer(benchmark::State& state, Measure measure)
{
    nettest::BlackHole silent;
    for (auto _ : state) {
        nettest::Listener listener;
        MsgDispatch dispatch;
        if (!playOn(dispatch, listener, silent.port())) {
            state.SkipWithError("no game connection");
            return;
        }
        Stall stall;
        measure(dispatch, listener, stall);
        stall.report(state);
    }
}

void BM_LoginConnectOnTheMainThread(benchmark::State& state)
{
    withSilentLoginServer(state, [](Stall& stall) {
        MsgDispatch dispatch;
        stall.time([&] {
            if (dispatch.connectLoginServer() == 1) dispatch.sendGetConfigPacket(1);
        });
    });
}
BENCHMARK(BM_LoginConnectOnTheMainThread)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoginConnectOnTheSessionWorker(benchmark::State& state)
{
    withSilentLoginServer(state, [](Stall& stall) {
        MsgDispatch dispatch;
        bool heard = false;
        stall.time([&] { dispatch.askForConfiguration(1, [&](bool) { heard = true; }); });
        runFrames(dispatch, stall, [&] { return heard; });
    });
}
BENCHMARK(BM_LoginConnectOnTheSessionWorker)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GameReconnectOnTheMainThread(benchmark::State& state)
{
    withSilentGameServer(state, [](MsgDispatch& dispatch, nettest::Listener&, Stall& stall) {
        // What the frame did when it found the game stream lost: reconnect on the spot.
        stall.time([&] {
            if (dispatch.connectGameServer() == 1) dispatch.sendLoginPacket();
        });
    });
}
BENCHMARK(BM_GameReconnectOnTheMainThread)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GameReconnectOnTheSessionWorker(benchmark::State& state)
{
    withSilentGameServer(state, [](MsgDispatch& dispatch, nettest::Listener& listener, Stall& stall) {
        nettest::Peer(listener.accept()).closeNow();
        // A frame finds the stream lost; the reconnect gives up after its time-out and leaves
        // no connection.
        runFrames(dispatch, stall,
                  [&] { return dispatch.loginState() == LOGIN_STATE_NONE && !dispatch.isSessionWorkerBusy(); });
    });
}
BENCHMARK(BM_GameReconnectOnTheSessionWorker)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ClearMidConnect(benchmark::State& state)
{
    withSilentLoginServer(state, [](Stall& stall) {
        auto dispatch = std::make_unique<MsgDispatch>();
        dispatch->askForConfiguration(1, {});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stall.time([&] { dispatch.reset(); });
    });
}
BENCHMARK(BM_ClearMidConnect)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
