#pragma once
// The servers keep every text in UTF-8 and speak GB2312 on the wire.
#include <string>

namespace zipai_server {

std::string utf8ToGb(const std::string& utf8);
std::string gbToUtf8(const std::string& gb);

}  // namespace zipai_server
