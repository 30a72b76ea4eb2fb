/*
 * Converts texts in two ways: through iconv for a named pair of character sets, and through the
 * code point table for GB2312 input. The table path turns one or two bytes into a code point,
 * measures its UTF-8 length and only then writes it, so a character goes out whole or not at all.
 */
#include "foundation/TextConvert.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "foundation/Gb2312Table.h"

namespace utf {

namespace {

constexpr uint32_t kReplacementCharacter = 0xFFFD;
constexpr unsigned char kLastTrailByte = 0xFE;

// Owns an iconv descriptor for the length of one conversion.
class IconvHandle {
public:
    IconvHandle(const char* fromCode, const char* toCode) : m_handle(iconv_open(toCode, fromCode)) {}
    ~IconvHandle()
    {
        if (valid()) iconv_close(m_handle);
    }
    // A copy would close the same descriptor a second time.
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_handle; }

private:
    iconv_t m_handle;
};

uint32_t gb2312CodePoint(unsigned char lead, unsigned char trail)
{
    // Only 0xA1..0xFE is a trail byte of the table; anything else (a GBK trail byte, ASCII or
    // NUL) would land on an unrelated character or before the table.
    if (trail < kGb2312FirstByte || trail > kLastTrailByte) return kReplacementCharacter;
    // Clearing the high bit and subtracting 33 maps 0xA1 to 0: the bytes 0xB0 0xA1 give row 15,
    // column 0, index 1410. The caller passes only leads above 0xA0, so the row is not negative;
    // lead 0xFF gives row 94 and is refused below.
    const int row = (lead & 0x7F) - 33;
    const int column = (trail & 0x7F) - 33;
    if (row >= kGb2312Rows || column >= kGb2312Columns) return kReplacementCharacter;
    return kGb2312CodePoints[row * kGb2312Columns + column];
}

std::size_t utf8Length(uint32_t codePoint)
{
    if (codePoint < 0x80) return 1;
    if (codePoint < 0x800) return 2;
    // Three bytes are enough because the table holds 16-bit values.
    return 3;
}

void writeUtf8(uint32_t codePoint, char* output)
{
    auto byte = [](uint32_t value) { return static_cast<char>(static_cast<unsigned char>(value)); };
    switch (utf8Length(codePoint)) {
        case 1: output[0] = byte(codePoint); break;
        case 2:
            output[0] = byte(0xC0 | (codePoint >> 6));
            output[1] = byte(0x80 | (codePoint & 0x3F));
            break;
        default:
            // Splits the value into 4, 6 and 6 bits: 0x4E2D becomes E4 B8 AD.
            output[0] = byte(0xE0 | (codePoint >> 12));
            output[1] = byte(0x80 | ((codePoint >> 6) & 0x3F));
            output[2] = byte(0x80 | (codePoint & 0x3F));
            break;
    }
}

}  // namespace

int utf_gb_convert(const char* fromCode, const char* toCode, char* output, std::size_t outputSize, const char* input,
                   std::size_t inputLength)
{
    if (inputLength == 0 || !input || !output || !fromCode || !toCode) return kConvertEmptyInput;
    IconvHandle converter(fromCode, toCode);
    if (!converter.valid()) return kConvertEmptyInput;
    iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);

    char* in = const_cast<char*>(input);
    std::size_t inLeft = inputLength;
    char* out = output;
    std::size_t outLeft = outputSize;
    while (inLeft > 0) {
        // iconv moves the pointers and counts past what it has converted, so after an error the
        // loop resumes at the offending byte with the earlier output kept.
        if (iconv(converter.get(), &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) continue;
        if (errno == EILSEQ) {
            // Dropping the offending byte and carrying on discards the whole invalid sequence
            // one byte at a time.
            ++in;
            --inLeft;
        } else if (errno == EINVAL) {
            // The input ends inside a character; what came before it still counts as a result.
            break;
        } else if (errno == E2BIG) {
            return kConvertOutputFull;
        } else {
            return kConvertFailed;
        }
    }
    const std::size_t written = static_cast<std::size_t>(out - output);
    // Counting stops at the first NUL, so converted padding is not part of the length: "abc"
    // followed by two NULs gives 3.
    return static_cast<int>(strnlen(output, written));
}

int msf_xchr_gb_to_utf8(const char* input, std::size_t& inputLength, char* output, std::size_t& outputLength)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(input);
    // A null pointer counts as size zero, which keeps the loop from touching it.
    const std::size_t inputSize = input ? inputLength : 0;
    const std::size_t outputSize = output ? outputLength : 0;
    std::size_t consumed = 0;
    std::size_t written = 0;
    while (consumed < inputSize) {
        const unsigned char lead = bytes[consumed];
        uint32_t codePoint = lead;
        std::size_t width = 1;
        if (lead > 0xA0) {
            if (consumed + 1 >= inputSize) break;
            codePoint = gb2312CodePoint(lead, bytes[consumed + 1]);
            width = 2;
        }
        const std::size_t encodedLength = utf8Length(codePoint);
        // Neither counter has moved for this character yet, so a caller can continue from the
        // reported position with a fresh buffer.
        if (written + encodedLength > outputSize) break;
        writeUtf8(codePoint, output + written);
        written += encodedLength;
        consumed += width;
    }
    inputLength = consumed;
    outputLength = written;
    return 0;
}

}  // namespace utf
