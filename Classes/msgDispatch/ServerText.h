#pragma once
// Texts at the boundary with the servers: received GB2312/GBK (not always terminated) becomes
// the UTF-8 that records and payload objects hold; the account name goes out as GB2312.

#include <cstddef>
#include <string>

#include "foundation/FixedText.h"

namespace server_text {

// Converts at most `maxRead` bytes of `gb` (stopping at its first NUL) and keeps at most
// `maxWritten` bytes of UTF-8, never cutting a character in two.
std::string toUtf8(const void* gb, std::size_t size, std::size_t maxRead, std::size_t maxWritten);

// A received text converted into a fixed field: at most as many bytes read as the field
// holds, and stored terminated and zero-padded.
template <std::size_t N>
void storeConverted(char (&field)[N], const void* gb, std::size_t size)
{
    setFixedText(field, toUtf8(gb, size, N, N).c_str());
}

// The account name as the login server expects it: converted to GB2312, then its first
// `fieldSize` bytes.
std::string accountToGb(const std::string& utf8, std::size_t fieldSize);

}  // namespace server_text
