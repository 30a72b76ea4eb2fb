// A table driven by arbitrary requests from its three players, with timers firing in between:
// the hand never crashes, never loses or duplicates a card, and its scores add up to minus
// the table charge.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <numeric>

#include "server/game/Table.h"

namespace {

class FuzzHost : public zipai_server::TableHost {
public:
    void sendToChair(uint16_t, uint16_t, const std::vector<uint8_t>&) override {}
    uint64_t schedule(std::chrono::milliseconds, std::function<void()> task) override
    {
        tasks.emplace(++last, std::move(task));
        return last;
    }
    void cancel(uint64_t timer) override { tasks.erase(timer); }
    void handEnded(const zipai_server::HandSummary& summary) override
    {
        int32_t sum = std::accumulate(summary.end.lGameScore.begin(), summary.end.lGameScore.end(), 0);
        if (sum != -summary.end.lExpense) std::abort();
        ++hands;
    }
    bool runOne()
    {
        if (tasks.empty()) return false;
        auto task = std::move(tasks.begin()->second);
        tasks.erase(tasks.begin());
        task();
        return true;
    }
    std::map<uint64_t, std::function<void()>> tasks;
    uint64_t last = 0;
    int hands = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8) return 0;
    uint64_t seed = 0;
    for (int i = 0; i < 8; ++i) seed = (seed << 8) | data[i];
    FuzzHost host;
    zipai_server::TableTiming timing;
    zipai_server::Table table(host, timing, seed);
    for (uint16_t chair = 0; chair < zipai_server::kChairs; ++chair) table.setGold(chair, 1000);
    table.startHand(10);
    // A few hundred requests reach every phase of a hand; more only make a run slower.
    const size_t end = std::min<size_t>(size, 8 + 3 * 300);
    for (size_t i = 8; i + 2 < end; i += 3) {
        const uint16_t chair = data[i] % 4;  // 3 is no chair at all
        const uint8_t kind = data[i + 1] % 6;
        const uint8_t value = data[i + 2];
        switch (kind) {
            case 0: table.onOutCard(chair, value); break;
            case 1:
                table.onOperate(chair,
                                {static_cast<uint8_t>(value & 0x77), static_cast<uint8_t>(value & 0xB8), value, 0});
                break;
            case 2: table.onContinue(chair); break;
            case 3: table.onPrefetchDone(chair); break;
            case 4: host.runOne(); break;
            case 5: table.setAutomatic(chair % 3, value & 1); break;
        }
        if (!table.cardsAccountedFor()) std::abort();
        if (!table.isPlaying()) table.startHand(10);
    }
    // Whatever the players did, the timers finish the hand (checked on a quarter of the inputs,
    // as playing a hand out is most of a run's cost).
    if (data[7] % 4 != 0) return 0;
    for (int guard = 0; guard < 100000 && table.isPlaying() && host.runOne(); ++guard) {}
    if (table.isPlaying() || !table.cardsAccountedFor()) std::abort();
    return 0;
}
