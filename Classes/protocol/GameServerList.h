#pragma once
// The game-server list of reply 2/103: n entries of 68 bytes, each copied from the reply
// unchanged (the reserved bytes are kept, so an entry can be passed on as it came).
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "protocol/WireRecord.h"

namespace protocol {

// 0: reserved; 2: kind; 4: reserved; 8: port; 10: reserved; 12: IPv4 address; 16: players
// online; 20: reserved.
struct tagGameServer {
    static constexpr size_t kSize = 68;
    std::array<uint8_t, 2> cbReserved0{};
    uint16_t wKindID = 0;
    std::array<uint8_t, 4> cbReserved4{};
    uint16_t wServerPort = 0;
    std::array<uint8_t, 2> cbReserved10{};
    uint32_t dwServerAddr = 0;  // network byte order, ready for a socket address
    uint32_t dwOnLineCount = 0;
    std::array<uint8_t, 48> cbReserved20{};
    template <class S>
    void fields(S& s)
    {
        s.bytes(cbReserved0);
        s.u16(wKindID);
        s.bytes(cbReserved4);
        s.u16(wServerPort);
        s.bytes(cbReserved10);
        // The address travels in network order: its bytes are kept as they are in memory.
        s.bytes(&dwServerAddr, sizeof dwServerAddr);
        s.u32(dwOnLineCount);
        s.bytes(cbReserved20);
    }
    WIRE_RECORD(tagGameServer)
};

std::vector<uint8_t> encodeServerList(const std::vector<tagGameServer>& servers);
// False (and `out` untouched) when `size` is not a whole number of entries.
bool decodeServerList(const uint8_t* data, size_t size, std::vector<tagGameServer>& out);

}  // namespace protocol
