#pragma once
// The table's calls into the rules engine that need more than a card conversion: chi options
// with their groups, the win test and hu xi sums. They are timed, so the benchmark can tell
// how much of a hand is spent in the rules.
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "protocol/GameProtocol.h"
#include "rules/GameLogic.h"

namespace zipai_server {

using CardCounts = std::array<uint8_t, CARD_INDEX_COUNT>;
using Weave = tagWeaveItem;
using ChiGroup = std::array<uint8_t, 3>;

struct ChiOption {
    uint8_t chiKind = 0;
    std::vector<ChiGroup> groups;  // the chi with the offered card, then the forced follow-ups
};

struct HuAnalysis {
    bool wins = false;
    uint8_t handHuXi = 0;  // hu xi of the hand's own weaves
    uint8_t eyeCard = 0;
    std::vector<Weave> handWeaves;
};

namespace rules {

uint32_t tableHuXi(const std::vector<Weave>& weaves);
std::vector<ChiOption> chiOptions(const CardCounts& hand, uint8_t card);
HuAnalysis analyseHu(const CardCounts& hand, uint8_t currentCard, uint32_t tableHuXi);
// Time this thread has spent inside the rules engine.
std::chrono::nanoseconds& timeSpent();

}  // namespace rules
}  // namespace zipai_server
