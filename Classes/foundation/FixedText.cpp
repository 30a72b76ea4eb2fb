#include "foundation/FixedText.h"

#include <cstdint>
#include <cstring>

namespace {

bool isUtf8Continuation(char byte) { return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80; }

// The length of `text`'s first `length` bytes, shortened so that it does not end inside a
// character (the byte after the cut is no continuation byte).
std::size_t characterBoundary(const char* text, std::size_t length)
{
    while (length > 0 && isUtf8Continuation(text[length])) --length;
    return length;
}

}  // namespace

void setFixedText(char* field, std::size_t size, const char* text)
{
    if (field == nullptr || size == 0) return;
    std::memset(field, 0, size);
    if (text == nullptr) return;
    std::size_t length = strnlen(text, size);
    if (length >= size) length = characterBoundary(text, size - 1);
    std::memcpy(field, text, length);
}

std::string utf8Prefix(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes) return text;
    return text.substr(0, characterBoundary(text.c_str(), maxBytes));
}

std::string shortenedText(const std::string& text, std::size_t longest, std::size_t kept)
{
    if (text.size() <= longest) return text;
    return utf8Prefix(text, kept) + "...";
}
