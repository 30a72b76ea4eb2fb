#pragma once
#include <cstdint>

// The command of a packet: main command id, then sub command id, both 16-bit.
// A plain record so that it can sit inside the event-bus argument's views.
struct CMD_Command {
    uint16_t wMainCmdID;
    uint16_t wSubCmdID;
};
static_assert(sizeof(CMD_Command) == 4, "CMD_Command is 4 bytes on the wire");
