#include "msgDispatch/ServerText.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/TextConvert.h"

namespace server_text {

namespace {

// The converter's output buffer is this much larger than the limit it is given, so that
// whatever it writes stays terminated.
constexpr std::size_t kAccountBuffer = 50;

}  // namespace

std::string toUtf8(const void* gb, std::size_t size, std::size_t maxRead, std::size_t maxWritten)
{
    if (!gb || size == 0 || maxWritten == 0) return {};
    const char* input = static_cast<const char*>(gb);
    std::size_t inputLength = std::min(size, maxRead);
    if (const void* end = std::memchr(input, 0, inputLength)) inputLength = static_cast<const char*>(end) - input;
    if (inputLength == 0) return {};
    std::vector<char> output(maxWritten, 0);
    std::size_t outputLength = maxWritten;
    utf::msf_xchr_gb_to_utf8(input, inputLength, output.data(), outputLength);
    return std::string(output.data(), strnlen(output.data(), outputLength));
}

std::string accountToGb(const std::string& utf8, std::size_t fieldSize)
{
    char buffer[kAccountBuffer] = {};
    // A name too long for the buffer still yields its first bytes, which is all that is sent.
    utf::utf_gb_convert("utf-8", "gb2312", buffer, sizeof(buffer) - 1, utf8.data(), utf8.size());
    return std::string(buffer, strnlen(buffer, std::min(fieldSize, sizeof(buffer))));
}

}  // namespace server_text
