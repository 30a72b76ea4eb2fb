#pragma once
// Texts in the fixed-size fields of records: UTF-8, terminated inside the field, the rest of
// the field zero.

#include <cstddef>

// Writes `text` into a fixed text field: at most size - 1 bytes, never cutting a UTF-8
// sequence in two, zero-padded.
void setFixedText(char* field, std::size_t size, const char* text);

template <std::size_t N>
void setFixedText(char (&field)[N], const char* text)
{
    setFixedText(field, N, text);
}
