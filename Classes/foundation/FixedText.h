#pragma once
// Texts in the fixed-size fields of records: UTF-8, terminated inside the field, the rest of
// the field zero.

#include <cstddef>
#include <string>

// Writes `text` into a fixed text field: at most size - 1 bytes, never cutting a UTF-8
// sequence in two, zero-padded.
void setFixedText(char* field, std::size_t size, const char* text);

template <std::size_t N>
void setFixedText(char (&field)[N], const char* text)
{
    setFixedText(field, N, text);
}

// The longest beginning of `text` of at most `maxBytes` bytes that does not end inside a UTF-8
// character.
std::string utf8Prefix(const std::string& text, std::size_t maxBytes);

// `text` itself when it has at most `longest` bytes; otherwise its first `kept` bytes (never
// cutting a character in two) followed by "...". Names and phrases too long for their place
// are shown this way.
std::string shortenedText(const std::string& text, std::size_t longest, std::size_t kept);
