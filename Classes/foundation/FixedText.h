#pragma once
// Texts in the fixed-size fields of records: UTF-8, terminated inside the field, the rest of
// the field zero.

#include <cstddef>
#include <cstring>
#include <string>

// Writes `text` into a fixed text field: at most size - 1 bytes, never cutting a UTF-8
// sequence in two, zero-padded.
void setFixedText(char* field, std::size_t size, const char* text);

template <std::size_t N>
void setFixedText(char (&field)[N], const char* text)
{
    setFixedText(field, N, text);
}

// The text of a fixed field: up to its first NUL, never past its end (a field that another
// side filled may lack the terminator).
template <std::size_t N>
std::string fixedFieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// The longest beginning of `text` of at most `maxBytes` bytes that does not end inside a UTF-8
// character.
std::string utf8Prefix(const std::string& text, std::size_t maxBytes);

// `text` itself when it has at most `longest` bytes; otherwise its first `kept` bytes (never
// cutting a character in two) followed by "...". Names and phrases too long for their place
// are shown this way.
std::string shortenedText(const std::string& text, std::size_t longest, std::size_t kept);
