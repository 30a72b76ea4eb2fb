/*
 * Appends little-endian fields to a growing vector and reads them back from a borrowed buffer.
 * Apart from single bytes, raw bytes and zeros, the writer hands its work to a temporary
 * WireWriter over itself. The reads pass through take(), which checks the length before m_pos
 * moves, while seek() does its own check. After one failure, later reads yield zero, an empty text
 * or false.
 */
#include "protocol/ByteStream.h"

#include <cstring>

#include "protocol/WireRecord.h"

namespace protocol {

// The number and text forms are the record writer's, so that hand-laid payloads and records
// agree byte for byte.
void ByteWriter::u8(uint8_t value) { m_bytes.push_back(value); }
void ByteWriter::u16(uint16_t value) { WireWriter<ByteWriter>(*this).u16(value); }
void ByteWriter::u32(uint32_t value) { WireWriter<ByteWriter>(*this).u32(value); }

void ByteWriter::bytes(const void* data, size_t length)
{
    const auto* first = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), first, first + length);
}

void ByteWriter::zeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }

bool ByteWriter::padTo(size_t offset)
{
    WireWriter<ByteWriter> writer(*this);
    writer.padTo(offset);
    return writer.ok();
}

void ByteWriter::terminatedText(const std::string& text, size_t fieldSize)
{
    WireWriter<ByteWriter>(*this).text(text, fieldSize);
}

void ByteWriter::fixedText(const std::string& text, size_t fieldSize)
{
    WireWriter<ByteWriter>(*this).fixedText(text, fieldSize);
}

bool ByteReader::take(size_t count)
{
    // Subtracting keeps a huge count from overflowing, which m_pos + count could do; m_pos never
    // exceeds m_size. With 10 bytes and position 8, a count of 4 fails because only 2 remain.
    if (!m_ok || count > m_size - m_pos) {
        m_ok = false;
        return false;
    }
    return true;
}

uint8_t ByteReader::u8()
{
    if (!take(1)) return 0;
    return m_data[m_pos++];
}

uint16_t ByteReader::u16()
{
    if (!take(2)) return 0;
    uint16_t value = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return value;
}

uint32_t ByteReader::u32()
{
    if (!take(4)) return 0;
    uint32_t value = 0;
    // Goes from the top byte down: 78 56 34 12 becomes 0x12345678.
    for (int i = 3; i >= 0; --i) value = (value << 8) | m_data[m_pos + i];
    m_pos += 4;
    return value;
}

bool ByteReader::bytes(void* out, size_t length)
{
    if (!take(length)) return false;
    std::memcpy(out, m_data + m_pos, length);
    m_pos += length;
    return true;
}

std::string ByteReader::text(size_t fieldSize)
{
    if (!take(fieldSize)) return {};
    const char* first = reinterpret_cast<const char*>(m_data + m_pos);
    size_t length = 0;
    while (length < fieldSize && first[length] != '\0') ++length;
    // The whole field is consumed whatever the text's length: "ab" in an 8-byte field moves 8.
    m_pos += fieldSize;
    return std::string(first, length);
}

bool ByteReader::skip(size_t count)
{
    if (!take(count)) return false;
    m_pos += count;
    return true;
}

bool ByteReader::seek(size_t offset)
{
    // The offset may equal m_size, which leaves nothing to read; a failed reader cannot be revived
    // by seeking.
    if (!m_ok || offset > m_size) {
        m_ok = false;
        return false;
    }
    m_pos = offset;
    return true;
}

}  // namespace protocol
