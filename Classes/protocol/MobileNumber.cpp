/*
 * Accepts a text as a mobile number when its length, its characters and its leading digits all
 * pass.
 */
#include "protocol/MobileNumber.h"

#include <algorithm>

namespace protocol {

// True for an empty text too; isMobileNumber's length test covers that.
bool isAllDigits(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool hasMobilePrefix(const std::string& text)
{
    static const char* const kPrefixes[] = {"13", "15", "18", "170", "176", "177", "178", "145", "147"};
    // A text shorter than the prefix compares unequal, so "1" is simply refused.
    for (const char* prefix : kPrefixes)
        if (text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0) return true;
    return false;
}

bool isMobileNumber(const std::string& text)
{
    return text.size() == MOBILE_NUMBER_DIGITS && isAllDigits(text) && hasMobilePrefix(text);
}

}  // namespace protocol
