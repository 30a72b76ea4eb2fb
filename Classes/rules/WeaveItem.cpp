/*
 * Copies weaves field by field between structs and their 7-byte form, the single read being an
 * array read of one.
 */
#include "rules/WeaveItem.h"

#include <cstring>

bool tagWeaveItem::fromBytes(const uint8_t* data, size_t size, tagWeaveItem& out)
{
    return arrayFromBytes(data, size, &out, 1);
}

bool tagWeaveItem::arrayFromBytes(const uint8_t* data, size_t size, tagWeaveItem* out, size_t count)
{
    // Dividing the size avoids a product that could overflow for a large count: 20 bytes hold 20 /
    // 7 = 2 weaves, so a count of 3 fails.
    if (data == nullptr || out == nullptr || size / kByteSize < count) return false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* bytes = data + i * kByteSize;
        out[i].weaveKind = bytes[0];
        out[i].cardCount = bytes[1];
        out[i].centerCard = bytes[2];
        std::memcpy(out[i].cardList, bytes + 3, sizeof(out[i].cardList));
    }
    return true;
}

bool tagWeaveItem::toBytes(uint8_t* out, size_t capacity) const
{
    if (out == nullptr || capacity < kByteSize) return false;
    out[0] = weaveKind;
    out[1] = cardCount;
    out[2] = centerCard;
    std::memcpy(out + 3, cardList, sizeof(cardList));
    return true;
}
