#pragma once
// Little-endian, bounds-checked cursors over wire payloads. A reader that runs past its end
// stops yielding data and remembers the failure, so a decoder can read a whole record and
// check `ok()` once; nothing is ever read from outside the buffer. Records are not written
// with these by hand: their field lists run over them (WireRecord.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(size_t reserve) { m_bytes.reserve(reserve); }

    void u8(uint8_t value);
    void u16(uint16_t value);
    void u32(uint32_t value);
    void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
    void bytes(const void* data, size_t length);
    void zeros(size_t count);
    // Pads with zeros up to `offset`; writing fields at explicit offsets this way keeps each
    // encoder readable against its layout table. Returns false if already past it.
    bool padTo(size_t offset);
    // A text in a fixed field, always leaving at least one terminating zero.
    void terminatedText(const std::string& text, size_t fieldSize);
    // A text in a fixed field that may fill it completely (no terminator when full).
    void fixedText(const std::string& text, size_t fieldSize);

    size_t size() const { return m_bytes.size(); }
    bool ok() const { return true; }  // grows as needed, so it never refuses a field
    const std::vector<uint8_t>& data() const { return m_bytes; }
    std::vector<uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit ByteReader(const std::vector<uint8_t>& data) : ByteReader(data.data(), data.size()) {}

    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    int32_t i32() { return static_cast<int32_t>(u32()); }
    bool bytes(void* out, size_t length);
    // The text of a fixed field: its bytes up to the first zero (or the whole field).
    std::string text(size_t fieldSize);
    bool skip(size_t count);
    bool seek(size_t offset);

    size_t position() const { return m_pos; }
    size_t size() const { return m_size; }
    size_t remaining() const { return m_size - m_pos; }
    const uint8_t* current() const { return m_data + m_pos; }
    bool ok() const { return m_ok; }

private:
    bool take(size_t count);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace protocol
