#include "net/PacketLayout.h"

#include <cstring>

namespace packet {

const char* describe(HeaderFault fault)
{
    switch (fault) {
        case HeaderFault::None: return "no fault";
        case HeaderFault::SizeBelowHeader: return "declared packet size is below the header size";
        case HeaderFault::BadVersion: return "unknown packet version";
        case HeaderFault::SizeAboveLimit: return "declared packet size is above the largest packet";
    }
    return "unknown fault";
}

std::size_t layOutPlain(PacketBuffer& buffer, std::uint16_t mainCmdId, std::uint16_t subCmdId, const void* payload,
                        std::size_t size)
{
    // Only the header needs clearing: the scramble writes it and zeroes the padding itself, and
    // nothing past the padding is ever read. Clearing all 8 KiB cost more than the cipher for
    // small packets.
    std::memset(buffer, 0, SCRAMBLED_OFFSET);
    store16(buffer + 4, mainCmdId);
    store16(buffer + 6, subCmdId);
    if (size > 0) std::memcpy(buffer + HEADER_SIZE, payload, size);
    return HEADER_SIZE + size;
}

}  // namespace packet
