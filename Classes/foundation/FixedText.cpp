#include "foundation/FixedText.h"

#include <cstdint>
#include <cstring>

namespace {

bool isUtf8Continuation(char byte) { return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80; }

}  // namespace

void setFixedText(char* field, std::size_t size, const char* text)
{
    if (field == nullptr || size == 0) return;
    std::memset(field, 0, size);
    if (text == nullptr) return;
    std::size_t length = strnlen(text, size);
    if (length >= size) {
        length = size - 1;
        while (length > 0 && isUtf8Continuation(text[length])) --length;
    }
    std::memcpy(field, text, length);
}
