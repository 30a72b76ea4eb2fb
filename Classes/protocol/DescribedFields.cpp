#include "protocol/DescribedFields.h"

namespace protocol {

void writeDescribedText(ByteWriter& writer, uint16_t type, const std::string& text)
{
    writer.u16(static_cast<uint16_t>(text.size() + 1));
    writer.u16(type);
    writer.bytes(text.data(), text.size());
    writer.u8(0);
}

void writeDescribedEnd(ByteWriter& writer)
{
    writer.u16(0);
    writer.u16(DTP_END);
}

bool DescribedFieldWalker::next(DescribedField& field)
{
    if (m_reader.remaining() < 4) return false;
    ByteReader header(m_reader.current(), 4);
    uint16_t size = header.u16();
    uint16_t type = header.u16();
    if (type == DTP_END || 4u + size > m_reader.remaining()) return false;
    m_reader.skip(4);
    field.type = type;
    field.data = m_reader.text(size);
    return true;
}

}  // namespace protocol
