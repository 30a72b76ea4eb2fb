#pragma once
// The one argument record of the event bus: a block read through one of two views, chosen by
// the event identifier. The firer builds it on its own stack, fires and discards it, so a
// subscriber copies whatever it keeps.

#include <cstddef>
#include <cstdint>

#include "core/Command.h"

// Bytes as read from a socket (GBEVENT_SOCKET_RECV).
struct GBEventRawView {
    static constexpr std::size_t kCapacity = 81920;
    uint8_t rawData[kCapacity];
    uint32_t rawSize;
};

// One decoded command with its payload (GBEVENT_LOGIN_MSG, GBEVENT_ROOM_MSG).
struct GBEventMessageView {
    static constexpr std::size_t kCapacity = 40960;
    CMD_Command command;
    uint8_t payload[kCapacity];
    uint32_t payloadSize;  // a 16-bit length kept in a 32-bit slot
};

struct GBEventArg {
    union {
        GBEventRawView raw;
        GBEventMessageView message;
    };

    // Zero-filled, so that bytes past the valid count read as zero in either view.
    GBEventArg();

    // Fill one view; false (and the record left zeroed) when the bytes do not fit.
    bool setRaw(const void* data, std::size_t size);
    bool setMessage(CMD_Command command, const void* payload, std::size_t size);
};

static_assert(offsetof(GBEventRawView, rawSize) == 81920, "rawSize follows rawData");
static_assert(sizeof(GBEventRawView) == 81924, "raw view size");
static_assert(offsetof(GBEventMessageView, payload) == 4, "payload follows the command");
static_assert(offsetof(GBEventMessageView, payloadSize) == 40964, "payloadSize follows payload");
static_assert(sizeof(GBEventMessageView) == 40968, "message view size");
static_assert(sizeof(GBEventArg) == 81924, "the record is as large as its larger view");
