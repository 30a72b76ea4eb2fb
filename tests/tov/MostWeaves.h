#pragma once
// The most weaves one seat can lay down, face-down and face-up kinds mixed, a wei at each end.

#include <array>

#include "protocol/GameProtocol.h"
#include "rules/WeaveItem.h"

namespace tovtest {

inline std::array<tagWeaveItem, protocol::MAX_TABLE_WEAVES> mostWeavesMixed()
{
    constexpr uint8_t kBig = 0x10;
    return {
        makeAlikeWeave(WEAVE_WEI, 3, 3),
        tagWeaveItem{WEAVE_TI, 4, kBig + 8, {kBig + 8, kBig + 8, kBig + 8, kBig + 8}},
        makeAlikeWeave(WEAVE_CHOUWEI, kBig + 2, 3),
        tagWeaveItem{WEAVE_PAO, 4, 9, {9, 9, 9, 9}},
        makeThreeCardWeave(WEAVE_CHI, 1, 2, 3),
        makeAlikeWeave(WEAVE_PENG, kBig + 5, 3),
        makeAlikeWeave(WEAVE_WEI, kBig + 10, 3),
    };
}

}  // namespace tovtest
