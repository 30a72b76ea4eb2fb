/*
 * Tests, converts, trims and replaces text in plain character arrays. Null input is turned into ""
 * by orEmpty before it is read, and output goes through bounded writers that reserve one byte for
 * the terminator. The functions keep no state, and the caller owns the buffers.
 */
#include "foundation/AnsCString.h"

#include <cstring>

namespace ans {

namespace {

const char* orEmpty(const char* text) { return text ? text : ""; }

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Copies `length` bytes of `text`, cut to what fits, and terminates.
void copyBounded(char* buffer, std::size_t size, const char* text, std::size_t length)
{
    // Without this check a size of 0 would make size - 1 wrap to a huge count.
    if (!buffer || size == 0) return;
    // With size 4, "abcdef" is cut to "abc" plus the terminator.
    const std::size_t count = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, text, count);
    buffer[count] = '\0';
}

// Reads each byte before writing the same index, so the output buffer may be the input text
// itself.
template <class Convert>
void convertBounded(char* buffer, std::size_t size, const char* text, Convert convert)
{
    if (!buffer || size == 0) return;
    text = orEmpty(text);
    std::size_t i = 0;
    for (; i + 1 < size && text[i] != '\0'; ++i) buffer[i] = convert(text[i]);
    buffer[i] = '\0';
}

// Unsigned so that long inputs wrap instead of overflowing.
unsigned digitsValue(const char* digits, const char* end)
{
    unsigned value = 0;
    // "407" builds up as 4, 40, 407.
    for (const char* p = digits; p != end; ++p) value = value * 10u + static_cast<unsigned>(*p - '0');
    return value;
}

}  // namespace

bool AnsCString::isDigit(const char* text)
{
    for (text = orEmpty(text); *text; ++text)
        if (!isAsciiDigit(*text)) return false;
    return true;
}

int AnsCString::string2Int(const char* text)
{
    text = orEmpty(text);
    const bool negative = text[0] == '-';
    const char* digits = negative ? text + 1 : text;
    const unsigned magnitude = digitsValue(digits, digits + std::strlen(digits));
    // Negating in unsigned arithmetic lets "-2147483648" through: its magnitude does not fit an
    // int, but the wrapped result converts to the lowest int.
    return static_cast<int>(negative ? 0u - magnitude : magnitude);
}

double AnsCString::string2Double(const char* text)
{
    text = orEmpty(text);
    const bool negative = text[0] == '-';
    const char* digits = (text[0] == '-' || text[0] == '+') ? text + 1 : text;
    const char* point = std::strchr(digits, '.');
    // Without a point the integer part runs to the terminator and the fraction step is skipped.
    const char* integerEnd = point ? point : digits + std::strlen(digits);
    double value = digitsValue(digits, integerEnd);
    if (point) {
        double scale = 0.1;
        // For "-3.25" this adds 2 * 0.1 and 5 * 0.01 to 3; the sign is applied last, so the
        // fraction always adds to the magnitude.
        for (const char* p = point + 1; *p; ++p, scale /= 10.0) value += (*p - '0') * scale;
    }
    return negative ? -value : value;
}

void AnsCString::toUpper(char* buffer, std::size_t size, const char* text)
{
    convertBounded(buffer, size, text,
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
}

void AnsCString::toLower(char* buffer, std::size_t size, const char* text)
{
    convertBounded(buffer, size, text,
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
}

bool AnsCString::isWhiteSpace(const char* text)
{
    for (text = orEmpty(text); *text; ++text)
        if (!std::strchr("\t\n\r ", *text)) return false;
    return true;
}

bool AnsCString::isStartsWidth(const char* text, const char* prefix)
{
    text = orEmpty(text);
    prefix = orEmpty(prefix);
    // The comparison stops at the terminator of a text shorter than the prefix, so no length check
    // is needed. An empty prefix matches any text.
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool AnsCString::isEndsWidth(const char* text, const char* suffix)
{
    text = orEmpty(text);
    suffix = orEmpty(suffix);
    const std::size_t textLength = std::strlen(text);
    const std::size_t suffixLength = std::strlen(suffix);
    // The length test must come first: it keeps the start offset inside the text. For "file.txt"
    // and ".txt" the comparison starts at 8 - 4 = 4.
    return suffixLength <= textLength && std::strcmp(text + textLength - suffixLength, suffix) == 0;
}

void AnsCString::ltrim(char* buffer, std::size_t size, const char* text)
{
    text = orEmpty(text);
    while (*text == ' ') ++text;
    copyBounded(buffer, size, text, std::strlen(text));
}

void AnsCString::rtrim(char* buffer, std::size_t size, const char* text)
{
    text = orEmpty(text);
    // Trailing spaces are taken off the length before the copy is cut to the buffer, so they use
    // up no room.
    std::size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') --length;
    copyBounded(buffer, size, text, length);
}

void AnsCString::trim(char* buffer, std::size_t size, const char* text)
{
    text = orEmpty(text);
    while (*text == ' ') ++text;
    rtrim(buffer, size, text);
}

// The output may grow past the input while it is still being read, so the buffer must not overlap
// any of the three texts.
void AnsCString::replace(char* buffer, std::size_t size, const char* text, const char* from, const char* to)
{
    if (!buffer || size == 0) return;
    text = orEmpty(text);
    from = orEmpty(from);
    to = orEmpty(to);
    const std::size_t fromLength = std::strlen(from);
    const std::size_t toLength = std::strlen(to);
    std::size_t used = 0;
    auto append = [&](const char* piece, std::size_t length) {
        // Cannot wrap, because used never exceeds size - 1.
        const std::size_t room = size - 1 - used;
        const std::size_t count = length < room ? length : room;
        std::memcpy(buffer + used, piece, count);
        used += count;
    };
    // With size 4, replacing "-" by "::" in "a-b" writes "a", then "::", and stops full at "a::".
    while (*text && used + 1 < size) {
        // An empty `from` would match everywhere without advancing the text, so it is excluded
        // here.
        if (fromLength > 0 && std::strncmp(text, from, fromLength) == 0) {
            append(to, toLength);
            text += fromLength;
        } else {
            append(text, 1);
            ++text;
        }
    }
    buffer[used] = '\0';
}

}  // namespace ans
