#pragma once
// One entry of the game-server list, exactly as the server-list reply carries it (68 bytes,
// little-endian). The reserved bytes are kept so that an entry can be passed on unchanged.

#include <cstddef>
#include <cstdint>
#include <vector>

struct tagGameServer {
    static constexpr std::size_t kWireSize = 68;

    uint8_t cbReserved0[2] = {};
    uint16_t wKindID = 0;
    uint8_t cbReserved4[4] = {};
    uint16_t wServerPort = 0;
    uint8_t cbReserved10[2] = {};
    uint32_t dwServerAddr = 0;  // network byte order, ready for a socket address
    uint32_t dwOnLineCount = 0;
    uint8_t cbReserved20[48] = {};

    // Reads one entry from `size` bytes; false (entry untouched) when fewer than 68.
    bool readFrom(const uint8_t* data, std::size_t size);
    // The 68 bytes of the entry.
    std::vector<uint8_t> toBytes() const;
};

static_assert(sizeof(tagGameServer) == tagGameServer::kWireSize, "a server entry is 68 bytes");
static_assert(offsetof(tagGameServer, wKindID) == 2, "wKindID");
static_assert(offsetof(tagGameServer, wServerPort) == 8, "wServerPort");
static_assert(offsetof(tagGameServer, dwServerAddr) == 12, "dwServerAddr");
static_assert(offsetof(tagGameServer, dwOnLineCount) == 16, "dwOnLineCount");
