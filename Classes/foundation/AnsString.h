#pragma once
// String helpers for standard strings. Only ASCII letters and the space character are
// treated specially, so multibyte (UTF-8 or GB2312) texts pass through unchanged.

#include <string>
#include <vector>

namespace ans {

class AnsString {
public:
    // Appends the pieces of `text` between occurrences of the one-character `delimiter`.
    // Empty pieces are kept, so an empty text gives one empty piece; an empty delimiter
    // appends nothing. With `trimPieces` every piece is trimmed as by trim().
    static void split(std::vector<std::string>& list, const std::string& text, const std::string& delimiter,
                      bool trimPieces = false);

    template <class Iterator>
    static std::string join(const std::string& separator, Iterator first, Iterator last)
    {
        std::string joined;
        for (Iterator it = first; it != last; ++it) {
            if (it != first) joined += separator;
            joined += *it;
        }
        return joined;
    }

    // True when every character is a decimal digit (also for an empty text).
    static bool isDigit(const std::string& text);

    static std::string int2String(long long value);
    // "%f" formatting, at most 15 characters.
    static std::string double2String(double value);

    static void toUpper(std::string& text);
    static void toLower(std::string& text);
    static std::string toUpper(const std::string& text);
    static std::string toLower(const std::string& text);

    // Only the space character counts; a text of spaces only becomes empty.
    static void ltrim(std::string& text);
    static void rtrim(std::string& text);
    static void trim(std::string& text);
    static std::string ltrim(const std::string& text);
    static std::string rtrim(const std::string& text);
    static std::string trim(const std::string& text);

    // Replaces every occurrence of `from` with `to`, scanning left to right. Scanning resumes
    // right after each inserted text, so an insertion may combine with the text after it
    // ("aaaa" with "aa" -> "a" gives "aa"), but the inserted text itself is never scanned again:
    // a `to` that contains `from` cannot make the text grow forever. An empty `from` changes
    // nothing.
    static void replace(std::string& text, const std::string& from, const std::string& to);
    static void replace(std::string& text, const char* from, const char* to);
    static std::string replace(const std::string& text, const std::string& from, const std::string& to);
    static std::string replace(const std::string& text, const char* from, const char* to);
};

}  // namespace ans
