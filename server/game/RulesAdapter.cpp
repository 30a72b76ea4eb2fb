/*
 * Wraps three queries to one constant rules engine and turns its fixed arrays into vectors. Each
 * wrapper opens with a Timed object, whose destructor adds the elapsed time to the calling
 * thread's counter on whatever path the function returns.
 */
#include "server/game/RulesAdapter.h"

namespace zipai_server::rules {
namespace {

const CGameLogic kLogic;

// The wrappers never call one another, so no stretch of time is added twice.
class Timed {
public:
    Timed() : m_start(std::chrono::steady_clock::now()) {}
    ~Timed() { timeSpent() += std::chrono::steady_clock::now() - m_start; }

private:
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace

std::chrono::nanoseconds& timeSpent()
{
    // Thread-local, so threads running tables need no lock here; the caller gets a reference and
    // can reset the sum.
    thread_local std::chrono::nanoseconds spent{0};
    return spent;
}

uint32_t tableHuXi(const std::vector<Weave>& weaves)
{
    Timed timed;
    uint32_t sum = 0;
    for (const auto& weave : weaves) sum += kLogic.GetWeaveHuXi(weave);
    return sum;
}

std::vector<ChiOption> chiOptions(const CardCounts& hand, uint8_t card)
{
    Timed timed;
    tagChiCardInfo infos[MAX_CHI_OPTIONS] = {};
    uint8_t count = kLogic.GetActionChiCard(hand.data(), card, infos);
    std::vector<ChiOption> options;
    for (uint8_t i = 0; i < count && i < MAX_CHI_OPTIONS; ++i) {
        ChiOption option;
        option.chiKind = infos[i].chiKind;
        for (uint8_t g = 0; g < infos[i].resultCount && g < MAX_CHI_GROUPS; ++g)
            option.groups.push_back({infos[i].cardData[g][0], infos[i].cardData[g][1], infos[i].cardData[g][2]});
        // An option without groups is dropped, so callers may read groups[0] unchecked.
        if (!option.groups.empty()) options.push_back(std::move(option));
    }
    return options;
}

HuAnalysis analyseHu(const CardCounts& hand, uint8_t currentCard, uint32_t tableHuXi)
{
    Timed timed;
    tagHuCardInfo info{};
    HuAnalysis analysis;
    analysis.wins = kLogic.GetHuCardInfo(hand.data(), currentCard, tableHuXi, info);
    // On a loss the other fields keep their zero defaults.
    if (!analysis.wins) return analysis;
    analysis.handHuXi = info.huXiCount;
    analysis.eyeCard = info.eyeCard;
    analysis.handWeaves.assign(info.weaves, info.weaves + std::min<size_t>(info.weaveCount, MAX_WEAVES));
    return analysis;
}

}  // namespace zipai_server::rules
