#pragma once
// The servers keep every text in UTF-8 and speak GB2312 on the wire.
#include <optional>
#include <string>

namespace zipai_server {

std::string utf8ToGb(const std::string& utf8);
std::string gbToUtf8(const std::string& gb);
// The UTF-8 form of a GB2312 text, only when every byte of it converts: the conversion drops an
// incomplete or unknown character, which would make two different texts one.
std::optional<std::string> exactGbToUtf8(const std::string& gb);

}  // namespace zipai_server
