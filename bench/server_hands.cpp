// Whole hands of Zi Pai played by three bots on one table, on one core, with no sockets and no
// delays: hands per second, and the share of that time spent inside the rules engine.
#include <benchmark/benchmark.h>

#include <map>

#include "server/game/RulesAdapter.h"
#include "server/game/Table.h"

namespace {

// Runs the table's timers at once, in order, on the calling thread.
class InlineHost : public zipai_server::TableHost {
public:
    void sendToChair(uint16_t, uint16_t, const std::vector<uint8_t>& payload) override { bytes += payload.size(); }
    uint64_t schedule(std::chrono::milliseconds, std::function<void()> task) override
    {
        tasks.emplace(++last, std::move(task));
        return last;
    }
    void cancel(uint64_t timer) override { tasks.erase(timer); }
    void handEnded(const zipai_server::HandSummary&) override { ++hands; }

    void runAll()
    {
        while (!tasks.empty()) {
            auto task = std::move(tasks.begin()->second);
            tasks.erase(tasks.begin());
            task();
        }
    }

    std::map<uint64_t, std::function<void()>> tasks;
    uint64_t last = 0;
    size_t hands = 0;
    size_t bytes = 0;
};

void BM_BotHands(benchmark::State& state)
{
    zipai_server::TableTiming timing;
    timing.botDelay = std::chrono::milliseconds(0);
    InlineHost host;
    zipai_server::Table table(host, timing, 2024);
    for (uint16_t chair = 0; chair < zipai_server::kChairs; ++chair) {
        table.setAutomatic(chair, true);
        table.setGold(chair, 1 << 30);
    }
    zipai_server::rules::timeSpent() = std::chrono::nanoseconds(0);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        table.startHand(10);
        host.runAll();
    }
    auto elapsed = std::chrono::steady_clock::now() - start;
    state.counters["hands_per_second"] =
        benchmark::Counter(static_cast<double>(host.hands), benchmark::Counter::kIsRate);
    state.counters["rules_time_ratio"] =
        static_cast<double>(zipai_server::rules::timeSpent().count()) / static_cast<double>(elapsed.count());
    state.counters["bytes_per_hand"] = static_cast<double>(host.bytes) / static_cast<double>(host.hands);
}
BENCHMARK(BM_BotHands)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
