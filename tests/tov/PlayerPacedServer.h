#pragma once
// The local servers as the table's end-to-end tests start them: bots that answer at once, deals
// without a pause, and a player whose time never runs out on the server, so that the player
// takes his time through the animations and only the table's own views ever play for him.

#include <chrono>
#include <cstdint>

#include "server/ServerHost.h"

namespace tovtest {

inline zipai_server::ServerHostOptions playerPacedServer(uint64_t seed)
{
    zipai_server::ServerHostOptions options;
    options.config.seed = seed;
    options.config.timing.botDelay = std::chrono::milliseconds(0);
    options.config.timing.dealPause = std::chrono::seconds(0);
    options.config.timing.outCardTimeout = std::chrono::seconds(600);
    options.config.timing.operateTimeout = std::chrono::seconds(600);
    options.config.timing.continueTimeout = std::chrono::seconds(600);
    return options;
}

}  // namespace tovtest
