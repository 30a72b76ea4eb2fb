// Untrusted text through the foundation's converters and decoders: server texts in GB2312,
// UTF-8 typed by the player, encoded strings and paths. The sanitizers catch any read or
// write outside the buffers; the checks below catch wrong bookkeeping.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/AnsPath.h"
#include "foundation/TextConvert.h"
#include "foundation/XOREncrypt.h"

namespace {

void check(bool condition)
{
    if (!condition) std::abort();
}

void tableConversion(const char* data, std::size_t size, std::size_t outputSize)
{
    std::vector<char> output(outputSize);
    std::size_t consumed = size;
    std::size_t written = outputSize;
    utf::msf_xchr_gb_to_utf8(data, consumed, output.data(), written);
    check(consumed <= size && written <= outputSize);
    // Every consumed byte yields at least one output byte.
    check(written >= consumed / 2);
    // Stopping early means a lone lead byte at the end or no room for the next character.
    if (consumed < size) check(consumed + 1 == size || written + 3 > outputSize);
}

void iconvConversion(const char* from, const char* to, const char* data, std::size_t size, std::size_t outputSize)
{
    std::vector<char> output(outputSize + 1, '\0');
    const int result = utf::utf_gb_convert(from, to, output.data(), outputSize, data, size);
    check(result >= utf::kConvertFailed);
    if (result >= 0) check(static_cast<std::size_t>(result) <= outputSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size == 0) return 0;
    const std::size_t outputSize = bytes[0];
    const char* data = reinterpret_cast<const char*>(bytes + 1);
    const std::size_t length = size - 1;

    tableConversion(data, length, outputSize);
    iconvConversion("gb2312", "utf-8", data, length, outputSize);
    iconvConversion("utf-8", "gb2312", data, length, outputSize);

    const std::string text(data, length);
    char plain[128];
    const std::size_t decoded = CXOREncrypt::CrevasseData(text.c_str(), plain, sizeof plain);
    check(decoded <= 255);

    const std::string normalized = ans::AnsPath::normalizePath(text);
    check(normalized.empty() || normalized[0] != '/');
    return 0;
}
