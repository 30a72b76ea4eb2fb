/*
 * Digests a message in 64-byte blocks and renders the result as hexadecimal text. MD5Update runs
 * each full block through transform and keeps the remainder in m_buffer; MD5Final pads that
 * remainder through MD5Update itself and then writes out m_state. The bit count in m_count also
 * tells how full m_buffer is, so the two must change together.
 */
#include "foundation/MD5.h"

#include <cstdio>
#include <cstring>

namespace {

// `n` must stay within 1 to 31, since a shift by 32 is undefined; the entries of kShift run from 4
// to 23.
constexpr uint32_t rotateLeft(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

// Per-step shift amounts and additive constants (the integer part of 2^32 * |sin(i + 1)|).
constexpr unsigned kShift[64] = {
    7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
    14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
    4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21,
};

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

uint32_t readLittleEndian32(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void writeLittleEndian32(unsigned char* bytes, uint32_t value)
{
    // Shifting instead of copying memory makes the order independent of the machine: 0x67452301 is
    // written as 01 23 45 67.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

void CMD5::MD5Init()
{
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    m_count[0] = m_count[1] = 0;
    std::memset(m_buffer, 0, sizeof m_buffer);
}

void CMD5::transform(const unsigned char block[64])
{
    uint32_t words[16];
    for (int i = 0; i < 16; ++i) words[i] = readLittleEndian32(block + 4 * i);

    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (unsigned i = 0; i < 64; ++i) {
        uint32_t mixed;
        unsigned wordIndex;
        if (i < 16) {
            mixed = (b & c) | (~b & d);
            wordIndex = i;
        } else if (i < 32) {
            mixed = (b & d) | (c & ~d);
            // Multiplying by an odd number visits each of the 16 words once per round: i = 16
            // gives 81 % 16 = 1, i = 17 gives 6, i = 18 gives 11.
            wordIndex = (5 * i + 1) % 16;
        } else if (i < 48) {
            mixed = b ^ c ^ d;
            wordIndex = (3 * i + 5) % 16;
        } else {
            mixed = c ^ (b | ~d);
            wordIndex = (7 * i) % 16;
        }
        const uint32_t rotated = rotateLeft(a + mixed + kSine[i] + words[wordIndex], kShift[i]);
        // The registers move one place along; `b` has to change last, because `c` takes its old
        // value.
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    // The block's result is added to the state it started from, which chains each block to those
    // before it.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void CMD5::MD5Update(const unsigned char* data, std::size_t length)
{
    // Bits to bytes, modulo 64: after 70 bytes the count is 560, 560 >> 3 is 70, and 6 bytes are
    // waiting in m_buffer.
    std::size_t used = (m_count[0] >> 3) & 0x3F;
    const uint64_t bits = (uint64_t(m_count[1]) << 32 | m_count[0]) + uint64_t(length) * 8;
    m_count[0] = static_cast<uint32_t>(bits);
    m_count[1] = static_cast<uint32_t>(bits >> 32);

    std::size_t offset = 0;
    if (used > 0) {
        const std::size_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(m_buffer + used, data, take);
        used += take;
        offset = take;
        if (used < 64) return;
        transform(m_buffer);
    }
    for (; offset + 64 <= length; offset += 64) transform(data + offset);
    if (offset < length) std::memcpy(m_buffer, data + offset, length - offset);
}

void CMD5::MD5Final(unsigned char digest[DIGEST_SIZE])
{
    // The length is saved before the padding goes in, because MD5Update counts the padding bytes
    // as well.
    unsigned char lengthBytes[8];
    writeLittleEndian32(lengthBytes, m_count[0]);
    writeLittleEndian32(lengthBytes + 4, m_count[1]);

    static const unsigned char padding[64] = {0x80};
    const std::size_t used = (m_count[0] >> 3) & 0x3F;
    // Fills up to 8 bytes short of a block end, with at least the 0x80 byte: 10 bytes used take 46
    // more, while 60 take another 60 and so spill into a second block.
    MD5Update(padding, used < 56 ? 56 - used : 120 - used);
    MD5Update(lengthBytes, sizeof lengthBytes);

    for (int i = 0; i < 4; ++i) writeLittleEndian32(digest + 4 * i, m_state[i]);
    MD5Init();
}

void CMD5Encrypt::EncryptData(const char* text, char output[DIGEST_TEXT_SIZE])
{
    CMD5 md5;
    if (text) md5.MD5Update(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
    unsigned char digest[CMD5::DIGEST_SIZE];
    md5.MD5Final(digest);
    // Each call writes two digits and a NUL that the next call overwrites; the last NUL lands in
    // output[32].
    for (std::size_t i = 0; i < CMD5::DIGEST_SIZE; ++i) std::snprintf(output + 2 * i, 3, "%02x", digest[i]);
}
