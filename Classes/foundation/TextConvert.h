#pragma once
// Conversion between the servers' GB2312/GBK texts and the UTF-8 that everything else uses.
// Both converters keep no state between calls and may be used from any thread.

#include <cstddef>

namespace utf {

constexpr int kConvertEmptyInput = -1;
constexpr int kConvertOutputFull = -5;
constexpr int kConvertFailed = -6;

// Converts `inputLength` bytes from the character set `fromCode` to `toCode` (iconv names:
// "utf-8", "gb2312", ...). Invalid sequences are dropped; an incomplete sequence at the end is
// left unconverted. Returns the length of the text now in `output` (callers zero the buffer
// first and pass a size smaller than it, as no terminating NUL is written), or
// kConvertEmptyInput for an empty input or an unknown character set, kConvertOutputFull when
// the output ran out, kConvertFailed on any other conversion error.
int utf_gb_convert(const char* fromCode, const char* toCode, char* output, std::size_t outputSize, const char* input,
                   std::size_t inputLength);

// Table-driven GB2312 to UTF-8, for received texts. Walks the input until `inputLength` bytes
// are consumed or the next character does not fit into `outputLength` bytes; on return the
// two hold the bytes consumed and written. A lone lead byte at the end is not consumed; a
// two-byte sequence outside GB2312 becomes U+FFFD; bytes up to 0xA0 are taken as code points,
// so NUL padding is copied through. No NUL is appended. Always returns 0.
int msf_xchr_gb_to_utf8(const char* input, std::size_t& inputLength, char* output, std::size_t& outputLength);

}  // namespace utf
