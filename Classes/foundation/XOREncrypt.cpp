/*
 * Encodes a text as hexadecimal pairs of key byte and XORed byte, and decodes it from those pairs
 * alone. Both directions depend on positionsFor for the padded length and on the first key byte
 * holding the plain length, so a change to either must be made on both sides.
 */
#include "foundation/XOREncrypt.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace {

constexpr std::size_t kKeySize = 5;
constexpr std::size_t kDigitsPerPosition = 4;

unsigned char randomByte()
{
    // Values 0..254, as the encoding has always used.
    thread_local std::mt19937 generator{std::random_device{}()};
    // The distribution works on int because the standard does not allow it a character type.
    return static_cast<unsigned char>(std::uniform_int_distribution<int>(0, 254)(generator));
}

// Rounds up to whole keys: 0 stays 0, 1 to 5 give 5, and 6 gives 10.
std::size_t positionsFor(std::size_t plainLength) { return (plainLength + kKeySize - 1) / kKeySize * kKeySize; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte written as two hexadecimal digits at `digits`, or -1 when they are not hexadecimal.
int hexByte(const char* digits)
{
    const int high = hexValue(digits[0]);
    const int low = hexValue(digits[1]);
    return (high < 0 || low < 0) ? -1 : high * 16 + low;
}

}  // namespace

std::size_t CXOREncrypt::EncryptData(char* output, const char* text, std::size_t outputSize)
{
    if (!text) text = "";
    const std::size_t plainLength = std::strlen(text);
    const std::size_t positions = positionsFor(plainLength);
    const std::size_t needed = kDigitsPerPosition * positions;
    // Equality is refused too, since the NUL needs a place: a five-byte text takes 20 digits and a
    // buffer of 21.
    if (needed >= outputSize) {
        if (output && outputSize > 0) output[0] = '\0';
        return needed + 1;
    }

    unsigned char key[kKeySize];
    key[0] = static_cast<unsigned char>(plainLength);
    for (std::size_t i = 1; i < kKeySize; ++i) key[i] = randomByte();

    for (std::size_t i = 0; i < positions; ++i) {
        const unsigned char keyByte = key[i % kKeySize];
        const unsigned char plain = i < plainLength ? static_cast<unsigned char>(text[i]) : randomByte();
        // The NUL written after each four digits is overwritten by the next position.
        std::snprintf(output + kDigitsPerPosition * i, kDigitsPerPosition + 1, "%02x%02x", keyByte,
                      static_cast<unsigned char>(keyByte ^ plain));
    }
    output[needed] = '\0';
    return needed;
}

std::size_t CXOREncrypt::CrevasseData(const char* encoded, char* output, std::size_t outputSize)
{
    if (output && outputSize > 0) output[0] = '\0';
    if (!encoded) return 0;
    const std::size_t encodedLength = std::strlen(encoded);
    // The shortest encoding of a non-empty text is one full key, 20 digits. An empty text encodes
    // to "", so it returns 0 here as well.
    if (encodedLength < kDigitsPerPosition * kKeySize) return 0;

    const int lengthByte = hexByte(encoded);
    if (lengthByte < 0) return 0;
    const std::size_t plainLength = static_cast<std::size_t>(lengthByte);
    // The total length must agree with the length byte: 7 plain bytes pad to 10 positions, so
    // exactly 40 digits are accepted.
    if (encodedLength != kDigitsPerPosition * positionsFor(plainLength)) return 0;
    if (plainLength >= outputSize) return plainLength;

    for (std::size_t i = 0; i < plainLength; ++i) {
        const int keyByte = hexByte(encoded + kDigitsPerPosition * i);
        const int codedByte = hexByte(encoded + kDigitsPerPosition * i + 2);
        if (keyByte < 0 || codedByte < 0) {
            // Clears what was decoded so far, so a malformed input leaves no partial text.
            output[0] = '\0';
            return 0;
        }
        output[i] = static_cast<char>(keyByte ^ codedByte);
    }
    output[plainLength] = '\0';
    return plainLength;
}
