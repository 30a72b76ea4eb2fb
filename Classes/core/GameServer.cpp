#include "core/GameServer.h"

#include <cstring>

namespace {

uint16_t readLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t readLe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void writeLe16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void writeLe32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

bool tagGameServer::readFrom(const uint8_t* data, std::size_t size)
{
    if (!data || size < kWireSize) return false;
    std::memcpy(cbReserved0, data + 0, sizeof(cbReserved0));
    wKindID = readLe16(data + 2);
    std::memcpy(cbReserved4, data + 4, sizeof(cbReserved4));
    wServerPort = readLe16(data + 8);
    std::memcpy(cbReserved10, data + 10, sizeof(cbReserved10));
    // The address bytes are already in network order: keep them as they are in memory.
    std::memcpy(&dwServerAddr, data + 12, sizeof(dwServerAddr));
    dwOnLineCount = readLe32(data + 16);
    std::memcpy(cbReserved20, data + 20, sizeof(cbReserved20));
    return true;
}

bool tagGameServer::writeTo(uint8_t* data, std::size_t size) const
{
    if (!data || size < kWireSize) return false;
    std::memcpy(data + 0, cbReserved0, sizeof(cbReserved0));
    writeLe16(data + 2, wKindID);
    std::memcpy(data + 4, cbReserved4, sizeof(cbReserved4));
    writeLe16(data + 8, wServerPort);
    std::memcpy(data + 10, cbReserved10, sizeof(cbReserved10));
    std::memcpy(data + 12, &dwServerAddr, sizeof(dwServerAddr));
    writeLe32(data + 16, dwOnLineCount);
    std::memcpy(data + 20, cbReserved20, sizeof(cbReserved20));
    return true;
}
