/*
 * Looks up one named field of /proc/self/status and turns its kB figure into bytes, so 12345 kB
 * becomes 12641280; both public queries share this lookup, which reopens the file on each call.
 */
#include "host/desktop/MemoryUsage.h"

#include <fstream>
#include <sstream>
#include <string>

namespace desktop {

namespace {

// Lines read "VmHWM:	   12345 kB".
std::optional<std::size_t> statusField(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matching the colon too keeps a longer field name with the same start from being taken.
        if (line.compare(0, field.size() + 1, field + ":") != 0) continue;
        std::istringstream value(line.substr(field.size() + 1));
        std::size_t kilobytes = 0;
        std::string unit;
        if (!(value >> kilobytes >> unit) || unit != "kB") return std::nullopt;
        return kilobytes * 1024;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> MemoryUsage::peakResidentBytes() { return statusField("VmHWM"); }

std::optional<std::size_t> MemoryUsage::residentBytes() { return statusField("VmRSS"); }

}  // namespace desktop
