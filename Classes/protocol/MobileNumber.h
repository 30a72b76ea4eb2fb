#pragma once
// The mobile numbers a phone binding takes (SUB_GP_BIND_PHONE): eleven decimal digits that
// begin with one of the carriers' prefixes. The client refuses anything else before sending
// and the login server refuses it again on arrival.
#include <cstddef>
#include <string>

namespace protocol {

constexpr size_t MOBILE_NUMBER_DIGITS = 11;

// Every character is a decimal digit (an empty text is all digits).
bool isAllDigits(const std::string& text);
// The text begins with a carrier's prefix; nothing after the prefix is looked at.
bool hasMobilePrefix(const std::string& text);
// Exactly MOBILE_NUMBER_DIGITS digits with a carrier's prefix.
bool isMobileNumber(const std::string& text);

}  // namespace protocol
