/*
 * Maps gold to a room level: with the default thresholds 999 gives 0 and 10000 gives 2.
 */
#include "server/common/ServerConfig.h"

namespace zipai_server {

int levelOfGold(const Economy& economy, int32_t gold)
{
    int level = 0;
    for (size_t i = 0; i < economy.levelThresholds.size(); ++i)
        if (gold >= economy.levelThresholds[i]) level = static_cast<int>(i + 1);
    return level;
}

}  // namespace zipai_server
