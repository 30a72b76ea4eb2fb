#include "server/common/GbText.h"

#include <vector>

#include "foundation/TextConvert.h"

namespace zipai_server {
namespace {

std::string convert(const char* from, const char* to, const std::string& text)
{
    if (text.empty()) return {};
    // A GB2312 character takes 2 bytes and its UTF-8 form 3, so 2 bytes per input byte is
    // always enough; the extra byte keeps the buffer terminated.
    std::vector<char> output(text.size() * 2 + 4, '\0');
    int length = utf::utf_gb_convert(from, to, output.data(), output.size() - 1, text.data(), text.size());
    if (length <= 0) return {};
    return std::string(output.data(), static_cast<size_t>(length));
}

}  // namespace

std::string utf8ToGb(const std::string& utf8) { return convert("utf-8", "gb2312", utf8); }
std::string gbToUtf8(const std::string& gb) { return convert("gb2312", "utf-8", gb); }

std::optional<std::string> exactGbToUtf8(const std::string& gb)
{
    std::string utf8 = gbToUtf8(gb);
    if (utf8ToGb(utf8) != gb) return std::nullopt;
    return utf8;
}

}  // namespace zipai_server
