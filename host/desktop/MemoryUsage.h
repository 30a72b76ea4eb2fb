#pragma once
// The process's resident memory as the kernel counts it (Linux /proc/self/status).

#include <cstddef>
#include <optional>

namespace desktop {

class MemoryUsage {
public:
    // The peak resident set so far (VmHWM), in bytes; empty where the kernel does not say.
    static std::optional<std::size_t> peakResidentBytes();
    // The resident set now (VmRSS), in bytes.
    static std::optional<std::size_t> residentBytes();
};

}  // namespace desktop
