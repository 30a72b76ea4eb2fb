#include "net/PacketLayout.h"

namespace packet {

const char* describe(HeaderFault fault) {
    switch (fault) {
        case HeaderFault::None: return "no fault";
        case HeaderFault::SizeBelowHeader: return "declared packet size is below the header size";
        case HeaderFault::BadVersion: return "unknown packet version";
        case HeaderFault::SizeAboveLimit: return "declared packet size is above the largest packet";
    }
    return "unknown fault";
}

}  // namespace packet
