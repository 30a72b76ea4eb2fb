// Speed of the rules engine: the fast decomposition search against the exhaustive walk it
// replaces, measured side by side, and the calls per second of the operations the table and
// the game server make on every card, against the floor of copying the hand's count array.
// Run in a Release build (tools/bench.sh); the ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/RunTiming.h"
#include "rules/GameLogic.h"
#include "rules/HuCardJudge.h"
#include "tests/rules/reference/ExhaustiveAnalyser.h"

namespace {

using Counts = std::array<uint8_t, CARD_INDEX_COUNT>;

// The hardest hand for the exhaustive walk: small one to five and big one to five twice each
// and a small six. With no kan nothing is taken out first, all 21 cards enter the analysis,
// and its 33 candidates are the most that any 21-card hand of at most two of a kind gives
// (every such hand was counted), so the walk tries C(33, 7) = 4,272,048 choices.
constexpr Counts kWorstHand = {2, 2, 2, 2, 2, 1, 0, 0, 0, 0, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0};

struct Deal {
    Counts counts;
    uint8_t currentCard;
};

// Hands of `handCards` cards dealt from the shuffled deck; the next card of the deck is the
// current card when `withCurrentCard` is set.
std::vector<Deal> dealHands(size_t count, size_t handCards, bool withCurrentCard, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<Deal> deals;
    for (size_t i = 0; i < count; ++i) {
        uint8_t deck[DECK_CARD_COUNT];
        std::memcpy(deck, CGameLogic::m_cbCardDataArray, DECK_CARD_COUNT);
        std::shuffle(deck, deck + DECK_CARD_COUNT, random);
        Deal deal{};
        for (size_t card = 0; card < handCards; ++card) ++deal.counts[cardToIndex(deck[card])];
        deal.currentCard = withCurrentCard ? deck[handCards] : 0;
        deals.push_back(deal);
    }
    return deals;
}

// Random-hand ratios are taken over this many hands dealt afresh for every pass: a small set
// cycled again and again lets the branch predictors and caches learn it, which flatters the
// fast search most.
constexpr size_t kFreshHands = 20000;

// Every hand of a run's figure below comes from here: a new seed for every pass.
std::vector<Deal> freshDeals(size_t handCards, bool withCurrentCard)
{
    static uint32_t seed = 1;
    return dealHands(kFreshHands, handCards, withCurrentCard, seed++);
}

// For the per-call figures, which measure one operation in the table's own loop.
const std::vector<Deal>& handsWithCurrentCard()
{
    static const std::vector<Deal> deals = dealHands(kFreshHands, 20, true, 20);
    return deals;
}

const CGameLogic logic;

bool fastHu(const Deal& deal)
{
    tagHuCardInfo info;
    return logic.GetHuCardInfo(deal.counts.data(), deal.currentCard, 0, info);
}

bool exhaustiveHu(const Deal& deal)
{
    tagHuCardInfo info;
    return rules::judgeHuCard(deal.counts.data(), deal.currentCard, 0, info, &reference::bestDecompositionExhaustive);
}

template <bool (*Judge)(const Deal&)>
void cycleHands(benchmark::State& state, const std::vector<Deal>& deals)
{
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Judge(deals[next]));
        next = next + 1 == deals.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void WorstHand_Fast(benchmark::State& state)
{
    const Deal deal{kWorstHand, 0};
    for (auto _ : state) benchmark::DoNotOptimize(fastHu(deal));
}
void WorstHand_Exhaustive(benchmark::State& state)
{
    const Deal deal{kWorstHand, 0};
    for (auto _ : state) benchmark::DoNotOptimize(exhaustiveHu(deal));
    const reference::WalkSize walk = reference::exhaustiveWalkSize(kWorstHand.data());
    state.counters["candidates"] = static_cast<double>(walk.candidates);
    state.counters["choices"] = static_cast<double>(walk.choices);
}
// One pass judges kFreshHands hands never judged before in this run.
template <bool (*Judge)(const Deal&)>
void freshHands(benchmark::State& state, size_t handCards, bool withCurrentCard)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<Deal> deals = freshDeals(handCards, withCurrentCard);
        state.ResumeTiming();
        for (const Deal& deal : deals) benchmark::DoNotOptimize(Judge(deal));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kFreshHands));
    state.counters["hands"] = static_cast<double>(state.iterations() * kFreshHands);
}

void Random21_Fast(benchmark::State& state) { freshHands<fastHu>(state, 21, false); }
void Random21_Exhaustive(benchmark::State& state) { freshHands<exhaustiveHu>(state, 21, false); }
void Random20PlusCurrent_Fast(benchmark::State& state) { freshHands<fastHu>(state, 20, true); }
void Random20PlusCurrent_Exhaustive(benchmark::State& state) { freshHands<exhaustiveHu>(state, 20, true); }

// The cheapest thing a call on a hand could do: copy its count array.
void Floor_CopyCounts(benchmark::State& state)
{
    const std::vector<Deal>& deals = handsWithCurrentCard();
    size_t next = 0;
    Counts copy;
    for (auto _ : state) {
        benchmark::DoNotOptimize(deals[next].counts.data());
        std::memcpy(copy.data(), deals[next].counts.data(), CARD_INDEX_COUNT);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        next = next + 1 == deals.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void Calls_GetActionChiCard(benchmark::State& state)
{
    const std::vector<Deal>& deals = handsWithCurrentCard();
    size_t next = 0;
    for (auto _ : state) {
        tagChiCardInfo options[MAX_CHI_OPTIONS] = {};
        benchmark::DoNotOptimize(logic.GetActionChiCard(deals[next].counts.data(), deals[next].currentCard, options));
        benchmark::ClobberMemory();
        next = next + 1 == deals.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void Calls_GetHuCardInfo(benchmark::State& state) { cycleHands<fastHu>(state, handsWithCurrentCard()); }

BENCHMARK(WorstHand_Fast)->Unit(benchmark::kMicrosecond);
BENCHMARK(WorstHand_Exhaustive)->Unit(benchmark::kMillisecond);
// The exhaustive walk takes seconds over one pass: one pass is its figure.
BENCHMARK(Random21_Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(Random21_Exhaustive)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Random20PlusCurrent_Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(Random20PlusCurrent_Exhaustive)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Floor_CopyCounts)->Unit(benchmark::kNanosecond);
BENCHMARK(Calls_GetActionChiCard)->Unit(benchmark::kNanosecond);
BENCHMARK(Calls_GetHuCardInfo)->Unit(benchmark::kNanosecond);

using SummaryReporter = benchtiming::SecondsReporter;

void printRatio(const SummaryReporter& reporter, const char* label, const std::string& slow, const std::string& fast,
                double target)
{
    const auto slowRun = reporter.seconds.find(slow);
    const auto fastRun = reporter.seconds.find(fast);
    if (slowRun == reporter.seconds.end() || fastRun == reporter.seconds.end() || fastRun->second <= 0) return;
    const double ratio = slowRun->second / fastRun->second;
    std::printf("  %-46s %14.1f x", label, ratio);
    if (target > 0) std::printf("   (target %.0f x: %s)", target, ratio >= target ? "met" : "NOT met");
    std::printf("\n");
}

void printCallsPerSecond(const SummaryReporter& reporter, const char* label, const std::string& name)
{
    const auto run = reporter.seconds.find(name);
    const auto floor = reporter.seconds.find("Floor_CopyCounts");
    if (run == reporter.seconds.end() || floor == reporter.seconds.end() || run->second <= 0) return;
    std::printf("  %-46s %14.0f calls/s   %8.1f x the 20-byte copy floor\n", label, 1.0 / run->second,
                run->second / floor->second);
}

// Seconds per call of the fast search on `deal`: the quickest of a few timed bursts, so a
// scheduler hiccup does not make a hand look slow.
double fastSecondsPerCall(const Deal& deal, int callsPerBurst)
{
    return benchtiming::quickestSecondsPerCall([&deal] { return fastHu(deal); }, callsPerBurst);
}

std::string describe(const Deal& deal)
{
    // s3 is a small three, B3 a big one.
    auto card = [](size_t index) { return (index < 10 ? "s" : "B") + std::to_string(index % 10 + 1); };
    std::string text;
    for (size_t index = 0; index < CARD_INDEX_COUNT; ++index) {
        if (!deal.counts[index]) continue;
        if (!text.empty()) text += ' ';
        text += card(index) + "x" + std::to_string(deal.counts[index]);
    }
    if (deal.currentCard) text += " + current " + card(cardToIndex(deal.currentCard));
    return text;
}

// The fast search's own hardest hands need not be the exhaustive walk's: among many fresh
// hands of both kinds, the ones it takes longest on, timed again closely.
void printSlowestFastHands(size_t hands)
{
    std::vector<std::pair<double, Deal>> timed;
    for (bool withCurrent : {false, true}) {
        for (size_t done = 0; done < hands / 2; done += kFreshHands) {
            for (const Deal& deal : freshDeals(withCurrent ? 20 : 21, withCurrent))
                timed.emplace_back(fastSecondsPerCall(deal, 4), deal);
        }
    }
    std::partial_sort(timed.begin(), timed.begin() + 20, timed.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    timed.resize(20);
    for (auto& [seconds, deal] : timed) seconds = fastSecondsPerCall(deal, 2000);
    std::sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const double worstWalkHand = fastSecondsPerCall(Deal{kWorstHand, 0}, 2000);
    std::printf(
        "\nThe fast search's slowest of %zu fresh random hands (the exhaustive walk's worst hand takes it "
        "%.0f ns):\n",
        hands, worstWalkHand * 1e9);
    for (size_t i = 0; i < 3 && i < timed.size(); ++i)
        std::printf("  %8.0f ns  %s\n", timed[i].first * 1e9, describe(timed[i].second).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const reference::WalkSize walk = reference::exhaustiveWalkSize(kWorstHand.data());
    std::printf("\nRules search summary (worst hand: %zu candidates, %llu choices of 7)\n", walk.candidates,
                walk.choices);
    printRatio(reporter, "worst hand: exhaustive / fast", "WorstHand_Exhaustive", "WorstHand_Fast", 100000);
    std::printf("  (random hands: %zu fresh hands per pass, none judged twice in a run)\n", kFreshHands);
    printRatio(reporter, "random 21-card hands: exhaustive / fast", "Random21_Exhaustive/iterations:1", "Random21_Fast",
               1000);
    printRatio(reporter, "random 20 cards + current: exhaustive / fast", "Random20PlusCurrent_Exhaustive/iterations:1",
               "Random20PlusCurrent_Fast", 1000);
    printCallsPerSecond(reporter, "GetActionChiCard", "Calls_GetActionChiCard");
    printCallsPerSecond(reporter, "GetHuCardInfo", "Calls_GetHuCardInfo");
    printSlowestFastHands(10 * kFreshHands);
    benchmark::Shutdown();
    return 0;
}
