/*
 * Splits, trims, converts and replaces text in standard strings. Trimming, case conversion and
 * replacement do their work in the versions that change the string in place; the versions taking a
 * const string copy it and call those, with constness choosing the overload. Nothing is kept
 * between calls.
 */
#include "foundation/AnsString.h"

#include <algorithm>
#include <cstdio>

namespace ans {

namespace {

constexpr char kSpace = ' ';

// Compares against the ASCII range, so the locale and negative char values of multibyte text do
// not matter.
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void AnsString::split(std::vector<std::string>& list, const std::string& text, const std::string& delimiter,
                      bool trimPieces)
{
    if (delimiter.empty()) return;
    // Only the first character of a longer delimiter counts.
    const char separator = delimiter[0];
    std::string::size_type start = 0;
    while (true) {
        const std::string::size_type end = text.find(separator, start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (trimPieces) trim(piece);
        list.push_back(std::move(piece));
        // Checked after the push, so the text behind the last separator is kept: "a,,b" gives "a",
        // "", "b", and "a," gives "a", "".
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

bool AnsString::isDigit(const std::string& text) { return std::all_of(text.begin(), text.end(), isAsciiDigit); }

std::string AnsString::int2String(long long value) { return std::to_string(value); }

std::string AnsString::double2String(double value)
{
    char buffer[16];
    // Long values lose their last characters: 1234567890.5 becomes "1234567890.5000".
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}

void AnsString::toUpper(std::string& text) { std::transform(text.begin(), text.end(), text.begin(), upperAscii); }

void AnsString::toLower(std::string& text) { std::transform(text.begin(), text.end(), text.begin(), lowerAscii); }

std::string AnsString::toUpper(const std::string& text)
{
    std::string copy = text;
    toUpper(copy);
    return copy;
}

std::string AnsString::toLower(const std::string& text)
{
    std::string copy = text;
    toLower(copy);
    return copy;
}

// For a text of spaces only the search gives npos, which min lowers to the size, so the whole text
// is erased.
void AnsString::ltrim(std::string& text) { text.erase(0, std::min(text.find_first_not_of(kSpace), text.size())); }

void AnsString::rtrim(std::string& text)
{
    const std::string::size_type last = text.find_last_not_of(kSpace);
    // "ab  " has its last other character at 1, so erasing starts at 2; with none found it starts
    // at 0.
    text.erase(last == std::string::npos ? 0 : last + 1);
}

void AnsString::trim(std::string& text)
{
    rtrim(text);
    ltrim(text);
}

std::string AnsString::ltrim(const std::string& text)
{
    std::string copy = text;
    ltrim(copy);
    return copy;
}

std::string AnsString::rtrim(const std::string& text)
{
    std::string copy = text;
    rtrim(copy);
    return copy;
}

std::string AnsString::trim(const std::string& text)
{
    std::string copy = text;
    trim(copy);
    return copy;
}

// `from` and `to` must not refer to `text` itself, which changes while they are still in use.
void AnsString::replace(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty()) return;
    std::string::size_type position = text.find(from);
    while (position != std::string::npos) {
        text.replace(position, from.size(), to);
        // Replacing "a" by "aa" in "aa" gives "aaa", resumes at 2, gives "aaaa" and ends at 4.
        position = text.find(from, position + to.size());
    }
}

void AnsString::replace(std::string& text, const char* from, const char* to)
{
    // Building strings selects the overload above rather than this one. A null `from` changes
    // nothing, and a null `to` deletes the matches.
    replace(text, std::string(from ? from : ""), std::string(to ? to : ""));
}

std::string AnsString::replace(const std::string& text, const std::string& from, const std::string& to)
{
    std::string copy = text;
    replace(copy, from, to);
    return copy;
}

std::string AnsString::replace(const std::string& text, const char* from, const char* to)
{
    std::string copy = text;
    replace(copy, from, to);
    return copy;
}

}  // namespace ans
