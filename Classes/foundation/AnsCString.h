#pragma once
// String helpers for NUL-terminated character buffers. Every function that writes takes the
// output buffer and its size, writes at most size - 1 characters and always terminates (a
// size of 0 writes nothing). A null input text is read as "".

#include <cstddef>

namespace ans {

class AnsCString {
public:
    // True when every character is a decimal digit (also for "").
    static bool isDigit(const char* text);
    // Decimal value of the characters, negated when the first one is "-". The characters are
    // not validated; the arithmetic wraps instead of overflowing.
    static int string2Int(const char* text);
    // Integer part plus each digit after the "." divided by 10, 100, ...; a leading "-" or
    // "+" gives the sign.
    static double string2Double(const char* text);

    static void toUpper(char* buffer, std::size_t size, const char* text);
    static void toLower(char* buffer, std::size_t size, const char* text);

    // True when the text holds only tab, newline, carriage return and space (also for "").
    static bool isWhiteSpace(const char* text);
    static bool isStartsWidth(const char* text, const char* prefix);
    static bool isEndsWidth(const char* text, const char* suffix);

    // Copies without leading / trailing / both space characters.
    static void ltrim(char* buffer, std::size_t size, const char* text);
    static void rtrim(char* buffer, std::size_t size, const char* text);
    static void trim(char* buffer, std::size_t size, const char* text);

    // Copies `text` replacing every occurrence of `from` with `to` (an empty `from` copies
    // unchanged), stopping when the buffer is full.
    static void replace(char* buffer, std::size_t size, const char* text, const char* from, const char* to);
};

}  // namespace ans
