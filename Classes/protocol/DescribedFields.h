#pragma once
// The variable tail of a record: fields announced by a 4-byte header (16-bit size, 16-bit
// type), ended by a type-0 header or by the end of the payload. Walking it is done in one
// place, nextDescribedField(); the record decoders, CRecvPacketHelper and the fuzzers all use it.
#include <cstddef>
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

// The header of one described field.
struct tagDataDescribe {
    uint16_t wDescSize = 0;
    uint16_t wDescType = 0;
};
constexpr size_t DESCRIBE_SIZE = 4;

// Reads the field at `position` of an area of `size` bytes: its data (null when its size is 0)
// with its header in `describe`, and `position` moved past it. At the end of the area, or
// when the header or its data would run past it, `describe` is {0, 0}, the result is null and
// `position` stays, so a consumer loops until the type is 0.
const uint8_t* nextDescribedField(const uint8_t* area, size_t size, size_t& position, tagDataDescribe& describe);

struct DescribedField {
    uint16_t type = DTP_END;
    uint16_t size = 0;  // as announced: the size a consumer's limits apply to
    std::string data;  // the field's bytes up to its first zero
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

// A named text of a record's described tail, as its field list declares it. A writer puts it
// in the tail always, or only when it is not empty; a reader gives it the last field of its
// type, and keeps every field in the record's list.
struct DescribedText {
    enum Rule { Always, WhenSet };
    uint16_t type;
    std::string& text;
    Rule rule = Always;
};

// Builds described tails for tests and peers that lay out a payload by hand.
void writeDescribedText(ByteWriter& writer, uint16_t type, const std::string& text);
void writeDescribedEnd(ByteWriter& writer);

}  // namespace protocol
