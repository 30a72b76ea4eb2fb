// Cost of the win hint, which the table recomputes on every change of the local hand: for the
// hand the hint finds hardest, against the 1/30 s frame (goal: at most 0.02 of it). The hint
// of a hand that must play tries every card it may play against every card that could come,
// so its hardest hand is a full one with as many different cards as possible.
// Run in a Release build (tools/bench.sh); the ratio is printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/RunTiming.h"
#include "rules/GameLogic.h"
#include "rules/WinHint.h"

namespace {

using Counts = std::array<uint8_t, CARD_INDEX_COUNT>;

constexpr double kFrameSeconds = 1.0 / 30;
constexpr double kFrameShareGoal = 0.02;

// The rules search's own hardest hand: small and big one to five twice each and a small six,
// 21 cards that must play one.
constexpr Counts kSearchWorstHand = {2, 2, 2, 2, 2, 1, 0, 0, 0, 0, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0};

Counts dealHand(std::mt19937& random, size_t cards)
{
    uint8_t deck[DECK_CARD_COUNT];
    std::memcpy(deck, CGameLogic::m_cbCardDataArray, DECK_CARD_COUNT);
    std::shuffle(deck, deck + DECK_CARD_COUNT, random);
    Counts counts{};
    for (size_t card = 0; card < cards; ++card) ++counts[cardToIndex(deck[card])];
    return counts;
}

// The hint of a hand: what to play when it holds a multiple of three, else what it waits on.
unsigned hint(const Counts& hand)
{
    size_t total = 0;
    for (uint8_t count : hand) total += count;
    if (total % 3 == 0) return rules::findWinningDiscards(hand.data(), 0).count;
    return rules::findWinningCards(hand.data(), 0).count;
}

double secondsPerHint(const Counts& hand, int callsPerBurst)
{
    return benchtiming::quickestSecondsPerCall([&hand] { return hint(hand); }, callsPerBurst);
}

// Among many dealt hands of 21 (must play) and 20 (waiting) cards, the one the hint takes
// longest on, timed again closely; the rules search's hardest hand is a candidate too.
Counts findWorstHand(size_t hands)
{
    std::mt19937 random(2023);
    std::vector<std::pair<double, Counts>> timed;
    timed.emplace_back(secondsPerHint(kSearchWorstHand, 1), kSearchWorstHand);
    for (size_t i = 0; i < hands; ++i) {
        const Counts hand = dealHand(random, i % 2 ? 21 : 20);
        timed.emplace_back(secondsPerHint(hand, 1), hand);
    }
    std::partial_sort(timed.begin(), timed.begin() + 20, timed.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    timed.resize(20);
    for (auto& entry : timed) entry.first = secondsPerHint(entry.second, 20);
    return std::max_element(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first < b.first; })
        ->second;
}

const Counts& worstHand()
{
    static const Counts hand = findWorstHand(4000);
    return hand;
}

std::string describe(const Counts& hand)
{
    std::string text;
    for (size_t index = 0; index < CARD_INDEX_COUNT; ++index) {
        if (!hand[index]) continue;
        if (!text.empty()) text += ' ';
        text += (index < 10 ? "s" : "B") + std::to_string(index % 10 + 1) + "x" + std::to_string(hand[index]);
    }
    return text;
}

void Hint_WorstHand(benchmark::State& state)
{
    const Counts hand = worstHand();
    for (auto _ : state) benchmark::DoNotOptimize(hint(hand));
}

void Hint_SearchWorstHand(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(hint(kSearchWorstHand));
}

void Hint_Random21(benchmark::State& state)
{
    std::mt19937 random(21);
    std::vector<Counts> hands;
    for (int i = 0; i < 2000; ++i) hands.push_back(dealHand(random, 21));
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hint(hands[next]));
        next = next + 1 == hands.size() ? 0 : next + 1;
    }
}

BENCHMARK(Hint_WorstHand)->Unit(benchmark::kMicrosecond);
BENCHMARK(Hint_SearchWorstHand)->Unit(benchmark::kMicrosecond);
BENCHMARK(Hint_Random21)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchtiming::SecondsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double worstSeconds = reporter.seconds["Hint_WorstHand"];
    if (worstSeconds > 0) {
        const double share = worstSeconds / kFrameSeconds;
        std::printf("\nWin hint summary (hardest hand found: %s)\n", describe(worstHand()).c_str());
        std::printf("  hint of the hardest hand: %.1f us = %.4f of the 1/30 s frame   (goal %.2f: %s)\n",
                    worstSeconds * 1e6, share, kFrameShareGoal, share <= kFrameShareGoal ? "met" : "NOT met");
    }
    benchmark::Shutdown();
    return 0;
}
