#pragma once
// The GB2312 character set as Unicode code points: row r, column c is the character whose
// bytes are 0xA1 + r, 0xA1 + c. Unassigned positions hold U+FFFD.

#include <cstdint>

namespace utf {

constexpr int kGb2312Rows = 87;
constexpr int kGb2312Columns = 94;
constexpr unsigned char kGb2312FirstByte = 0xA1;

extern const uint16_t kGb2312CodePoints[kGb2312Rows * kGb2312Columns];

}  // namespace utf
