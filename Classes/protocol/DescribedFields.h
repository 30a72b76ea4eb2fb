#pragma once
// The variable tail of a record: fields announced by a 4-byte header (16-bit size, 16-bit
// type), ended by a type-0 header or by the end of the payload.
#include <cstdint>
#include <string>

#include "protocol/ByteStream.h"

namespace protocol {

constexpr uint16_t DTP_END = 0;
constexpr uint16_t DTP_USER_NAME = 3;
constexpr uint16_t DTP_USER_PASSWORD = 4;
constexpr uint16_t DTP_USER_TEXT3 = 9;
constexpr uint16_t DTP_USER_TEXT1 = 11;
constexpr uint16_t DTP_USER_TEXT2 = 301;
constexpr uint16_t DTP_UNDER_WRITE = 303;
constexpr uint16_t DTP_USER_TEXT4 = 305;
constexpr uint16_t DTP_TABLE_TEXT = 306;

// Writes one field; texts carry their terminating zero so that readers which copy the field
// into a record get a terminated string.
void writeDescribedText(ByteWriter& writer, uint16_t type, const std::string& text);
void writeDescribedEnd(ByteWriter& writer);

struct DescribedField {
    uint16_t type = DTP_END;
    std::string data;  // raw bytes, trailing zeros removed
};

// Walks the fields from the reader's position. `next` yields false at the end mark, at the
// end of the area, or at a field that would run past the area's end.
class DescribedFieldWalker {
public:
    explicit DescribedFieldWalker(ByteReader& reader) : m_reader(reader) {}
    bool next(DescribedField& field);

private:
    ByteReader& m_reader;
};

}  // namespace protocol
