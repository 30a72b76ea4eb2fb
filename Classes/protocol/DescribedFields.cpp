/*
 * Walks and writes the tagged fields at a record's end. DescribedFieldWalker::next() asks
 * nextDescribedField() for one field at the reader's position and moves the reader only after
 * accepting it.
 */
#include "protocol/DescribedFields.h"

#include "protocol/WireRecord.h"

namespace protocol {

const uint8_t* nextDescribedField(const uint8_t* area, size_t size, size_t& position, tagDataDescribe& describe)
{
    describe = tagDataDescribe{};
    // The header itself must lie inside the area before its size can be trusted.
    if (!area || position > size || size - position < DESCRIBE_SIZE) return nullptr;
    ByteReader header(area + position, DESCRIBE_SIZE);
    const uint16_t fieldSize = header.u16();
    const uint16_t type = header.u16();
    // The subtraction cannot wrap, as the header is known to fit. With size 10 and position 2, 4
    // data bytes fit and 5 are refused.
    if (size - position - DESCRIBE_SIZE < fieldSize) return nullptr;
    describe.wDescSize = fieldSize;
    describe.wDescType = type;
    const uint8_t* data = area + position + DESCRIBE_SIZE;
    position += DESCRIBE_SIZE + fieldSize;
    // An empty field gives null yet still advances, so callers must test the type, not the
    // pointer.
    return fieldSize > 0 ? data : nullptr;
}

bool DescribedFieldWalker::next(DescribedField& field)
{
    size_t position = 0;
    tagDataDescribe describe;
    const uint8_t* data = nextDescribedField(m_reader.current(), m_reader.remaining(), position, describe);
    // Returns before skip(), so the reader stays in front of the end mark.
    if (describe.wDescType == DTP_END) return false;
    field.type = describe.wDescType;
    field.size = describe.wDescSize;
    field.data = data ? ByteReader(data, describe.wDescSize).text(describe.wDescSize) : std::string();
    m_reader.skip(position);
    return true;
}

void writeDescribedText(ByteWriter& writer, uint16_t type, const std::string& text)
{
    WireWriter<ByteWriter>(writer).describedText(type, text);
}

void writeDescribedEnd(ByteWriter& writer) { WireWriter<ByteWriter>(writer).describedEnd(); }

}  // namespace protocol
