#pragma once
// The game-server list entry under its global name; the record itself is a wire record.
#include "protocol/GameServerList.h"

using protocol::tagGameServer;
