// Arbitrary bytes as a replay file: the reader refuses or accepts them without reading outside
// the input, and whatever it accepts writes back to the very same bytes and reads again.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tov/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReplayHand hand;
    const ReplayReadResult result = readReplay(data, size, hand);
    if (!result.ok()) {
        if (result.message.empty()) std::abort();
        return 0;
    }
    const std::vector<uint8_t> written = writeReplay(hand);
    if (written != std::vector<uint8_t>(data, data + size)) std::abort();
    ReplayHand again;
    if (!readReplay(written.data(), written.size(), again).ok()) std::abort();
    return 0;
}
