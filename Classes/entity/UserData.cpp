/*
 * Converts a tagUserScore to and from its little-endian byte layout, one field at a time at fixed
 * offsets. Reader and writer must keep the same offsets, and neither depends on the host's byte
 * order or struct padding.
 */
#include "entity/UserData.h"

#include <cstring>

namespace {

int32_t readInt32(const uint8_t* bytes)
{
    // Widening before the shift keeps a high top byte out of int's sign bit; FE FF FF FF gives
    // 0xFFFFFFFE, returned as -2.
    const uint32_t value =
        uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
    return static_cast<int32_t>(value);
}

uint16_t readUint16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

void writeInt32(uint8_t* bytes, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

void writeUint16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

// Bytes beyond kByteSize are ignored; on false, `out` keeps its old value.
bool tagUserScore::fromBytes(const uint8_t* data, size_t size, tagUserScore& out)
{
    if (data == nullptr || size < kByteSize) return false;
    tagUserScore score{};
    score.wSortID = readUint16(data);
    score.wPadding = readUint16(data + 2);
    score.lGold = readInt32(data + 4);
    score.lCoupon = readInt32(data + 8);
    score.lUnused1 = readInt32(data + 12);
    // The four counts fill bytes 16 to 31, so the next field starts at 32.
    for (int i = 0; i < 4; ++i) score.lGameCount[i] = readInt32(data + 16 + 4 * i);
    score.lUserValue8 = readInt32(data + 32);
    score.lUnused2 = readInt32(data + 36);
    out = score;
    return true;
}

// Refuses before the first write, so a short buffer stays untouched.
bool tagUserScore::toBytes(uint8_t* out, size_t capacity) const
{
    if (out == nullptr || capacity < kByteSize) return false;
    writeUint16(out, wSortID);
    writeUint16(out + 2, wPadding);
    writeInt32(out + 4, lGold);
    writeInt32(out + 8, lCoupon);
    writeInt32(out + 12, lUnused1);
    for (int i = 0; i < 4; ++i) writeInt32(out + 16 + 4 * i, lGameCount[i]);
    writeInt32(out + 32, lUserValue8);
    writeInt32(out + 36, lUnused2);
    return true;
}
