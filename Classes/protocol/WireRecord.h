#pragma once
// Wire records list their fields once. Each record has one member
//
//     template <class S> void fields(S& s)
//
// that three streams run: WireWriter appends the fields (to a ByteWriter, or to any sink with
// bytes/zeros/size, such as a send buffer), WireReader takes them from a bounds-checked
// ByteReader, and WireMeasure only counts bytes. Encoding and decoding therefore cannot
// drift apart, and the size a record declares is checked against what its fields take
// (tests/protocol/WireRecordTest.cpp lists every record; a new one is added there). WIRE_RECORD
// gives a record `encode()` and `Record::decode(data, size, out)` (records stay aggregates, so
// `CMD_S_OutCard{chair, card}` keeps working):
//
//     // 4/208, 68 bytes. 0: user id; 4: phone (32); 36: phone again (32).
//     struct CMD_GP_BindPhone {
//         static constexpr size_t kSize = 68;
//         uint32_t dwUserID = 0;
//         std::string szPhone;
//         std::string szPhoneAgain;
//         template <class S> void fields(S& s)
//         {
//             s.u32(dwUserID);
//             s.fixedText(szPhone, 32);
//             s.fixedText(szPhoneAgain, 32);
//         }
//         WIRE_RECORD(CMD_GP_BindPhone)
//     };
//
// What a field list may say:
//   u8, u16, u32, i32, bytes     values, little-endian; bytes(array) or bytes(pointer, count)
//   array(items)                 a std::array of values, nested arrays or records, in order
//   record(item)                 a nested record with its own fields() (offsets restart at 0)
//   packed(item)                 a type with its own kByteSize/toBytes/fromBytes (weaves)
//   padTo(offset)                zeros up to `offset` of this record; reserved bytes and the
//                                tail of a record are spelled this way, so every byte is listed
//   text(str, n)                 a text in an n-byte field, always terminated when written
//   fixedText(str, n)            a text that may fill its n-byte field without a terminator
//   tailText(str, n)             written as text(str, n); read from whatever the sender sent
//   lengthText(str)              a 16-bit length (counting the terminator), then the text
//   countOf(items, max)          an 8-bit count of a vector (at most `max`; more is refused)
//   items(items, max)            the vector's records themselves, up to `max`
//   describedTail(list, texts)   described fields up to the end of the payload (see
//                                DescribedFields.h)
//   keepCopy(copy, field)        decoding only: `copy` keeps what `field` holds at this point,
//                                before a later part of the record replaces it
//
// Length rules of decode(), declared by the record and checked before any field is read:
//   kSize alone      exactly kSize bytes
//   kMinSize         at least kMinSize bytes; a payload shorter than kSize may end inside the
//                    trailing padding, never inside a field that is read
//   kFixedSize       the part before a variable tail (checked by the measuring test)
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "protocol/ByteStream.h"
#include "protocol/DescribedFields.h"

namespace protocol {

// The composite field kinds, shared by the three streams. `Stream` supplies the primitives.
template <class Stream>
class FieldStream {
public:
    void value(uint8_t& item) { self().u8(item); }
    void value(uint16_t& item) { self().u16(item); }
    void value(uint32_t& item) { self().u32(item); }
    void value(int32_t& item) { self().i32(item); }
    template <class T, size_t N>
    void value(std::array<T, N>& items)
    {
        array(items);
    }
    template <class Record>
    void value(Record& item)
    {
        record(item);
    }

    template <class T, size_t N>
    void array(std::array<T, N>& items)
    {
        if constexpr (std::is_same_v<T, uint8_t>) {
            self().bytes(items.data(), N);
        } else {
            for (T& item : items) value(item);
        }
    }
    template <size_t N>
    void bytes(std::array<uint8_t, N>& items)
    {
        self().bytes(items.data(), N);
    }

    template <class Record>
    void record(Record& item)
    {
        const size_t outer = m_base;
        m_base = self().position();
        item.fields(self());
        m_base = outer;
    }

    template <class Record>
    void items(std::vector<Record>& list, size_t max)
    {
        const size_t count = std::min(list.size(), max);
        for (size_t i = 0; i < count; ++i) record(list[i]);
    }

    // Only the reader keeps copies.
    template <class T>
    void keepCopy(T&, const T&)
    {
    }

protected:
    // Start of the record being walked: padTo() offsets count from here.
    size_t base() const { return m_base; }

private:
    Stream& self() { return static_cast<Stream&>(*this); }
    size_t m_base = 0;
};

// Appends fields to a sink offering bytes(data, count), zeros(count) and size().
template <class Sink>
class WireWriter : public FieldStream<WireWriter<Sink>> {
public:
    using FieldStream<WireWriter>::bytes;

    explicit WireWriter(Sink& sink) : m_sink(sink) {}

    void u8(uint8_t item) { m_sink.bytes(&item, 1); }
    void u16(uint16_t item) { little(item, 2); }
    void u32(uint32_t item) { little(item, 4); }
    void i32(int32_t item) { little(static_cast<uint32_t>(item), 4); }
    void bytes(const void* data, size_t count) { m_sink.bytes(data, count); }

    void padTo(size_t offset)
    {
        const size_t target = this->base() + offset;
        if (m_sink.size() > target) {
            m_ok = false;  // the fields before it overran their layout
            return;
        }
        m_sink.zeros(target - m_sink.size());
    }

    void text(const std::string& item, size_t fieldSize) { fieldText(item, fieldSize, fieldSize - 1); }
    void fixedText(const std::string& item, size_t fieldSize) { fieldText(item, fieldSize, fieldSize); }
    void tailText(const std::string& item, size_t fieldSize) { text(item, fieldSize); }
    void lengthText(const std::string& item)
    {
        u16(static_cast<uint16_t>(item.size() + 1));
        bytes(item.data(), item.size());
        u8(0);
    }

    template <class Record>
    void countOf(const std::vector<Record>& list, size_t max)
    {
        u8(static_cast<uint8_t>(std::min(list.size(), max)));
    }

    void describedTail(std::vector<DescribedField>&, std::initializer_list<DescribedText> texts)
    {
        for (const DescribedText& entry : texts) {
            if (entry.rule == DescribedText::Always || !entry.text.empty()) describedText(entry.type, entry.text);
        }
        describedEnd();
    }
    // Texts carry their terminator, so that a reader copying the field gets a terminated string.
    void describedText(uint16_t type, const std::string& item)
    {
        u16(static_cast<uint16_t>(item.size() + 1));
        u16(type);
        bytes(item.data(), item.size());
        u8(0);
    }
    void describedEnd()
    {
        u16(0);
        u16(DTP_END);
    }

    template <class Packed>
    void packed(const Packed& item)
    {
        uint8_t form[Packed::kByteSize] = {};
        item.toBytes(form, sizeof form);
        bytes(form, sizeof form);
    }

    size_t position() const { return m_sink.size(); }
    bool ok() const { return m_ok; }

private:
    void little(uint32_t item, size_t count)
    {
        uint8_t form[4];
        for (size_t i = 0; i < count; ++i) form[i] = static_cast<uint8_t>(item >> (8 * i));
        m_sink.bytes(form, count);
    }
    void fieldText(const std::string& item, size_t fieldSize, size_t longest)
    {
        if (fieldSize == 0) return;
        const size_t length = std::min(item.size(), longest);
        m_sink.bytes(item.data(), length);
        m_sink.zeros(fieldSize - length);
    }

    Sink& m_sink;
    bool m_ok = true;
};

// Takes fields from a payload; any read past its end fails the whole record.
class WireReader : public FieldStream<WireReader> {
public:
    using FieldStream<WireReader>::bytes;

    WireReader(const uint8_t* data, size_t size) : m_reader(data, size) {}

    void u8(uint8_t& item) { item = m_reader.u8(); }
    void u16(uint16_t& item) { item = m_reader.u16(); }
    void u32(uint32_t& item) { item = m_reader.u32(); }
    void i32(int32_t& item) { item = m_reader.i32(); }
    void bytes(void* data, size_t count) { m_reader.bytes(data, count); }

    // Padding is skipped; a payload that is allowed to be short may end inside it.
    void padTo(size_t offset) { m_reader.seek(std::min(base() + offset, m_reader.size())); }

    void text(std::string& item, size_t fieldSize) { item = m_reader.text(fieldSize); }
    void fixedText(std::string& item, size_t fieldSize) { item = m_reader.text(fieldSize); }
    void tailText(std::string& item, size_t) { item = m_reader.text(m_reader.remaining()); }
    void lengthText(std::string& item)
    {
        const uint16_t length = m_reader.u16();
        if (length != m_reader.remaining()) m_ok = false;
        if (m_ok) item = m_reader.text(length);
    }

    template <class Record>
    void countOf(std::vector<Record>& list, size_t max)
    {
        const size_t count = m_reader.u8();
        if (count > max) {
            m_ok = false;
            return;
        }
        list.assign(count, Record{});
    }

    void describedTail(std::vector<DescribedField>& list, std::initializer_list<DescribedText> texts)
    {
        list.clear();
        DescribedFieldWalker walker(m_reader);
        DescribedField field;
        while (walker.next(field)) {
            for (const DescribedText& entry : texts) {
                if (entry.type == field.type) entry.text = field.data;
            }
            list.push_back(field);
        }
    }

    template <class Packed>
    void packed(Packed& item)
    {
        uint8_t form[Packed::kByteSize] = {};
        if (m_reader.bytes(form, sizeof form)) Packed::fromBytes(form, sizeof form, item);
    }

    template <class T>
    void keepCopy(T& copy, const T& field)
    {
        copy = field;
    }

    size_t position() const { return m_reader.position(); }
    bool ok() const { return m_ok && m_reader.ok(); }

private:
    ByteReader m_reader;
    bool m_ok = true;
};

// Counts the bytes a record's fields take when written, and where its fixed part ends.
class WireMeasure : public FieldStream<WireMeasure> {
public:
    using FieldStream<WireMeasure>::bytes;

    void u8(uint8_t) { add(1); }
    void u16(uint16_t) { add(2); }
    void u32(uint32_t) { add(4); }
    void i32(int32_t) { add(4); }
    void bytes(const void*, size_t count) { add(count); }

    void padTo(size_t offset)
    {
        const size_t target = base() + offset;
        if (m_size > target) m_ok = false;
        m_size = std::max(m_size, target);
    }

    void text(const std::string&, size_t fieldSize) { add(fieldSize); }
    void fixedText(const std::string&, size_t fieldSize) { add(fieldSize); }
    void tailText(const std::string&, size_t fieldSize)
    {
        variable();
        add(fieldSize);
    }
    void lengthText(const std::string& item)
    {
        add(2);
        variable();
        add(item.size() + 1);
    }

    template <class Record>
    void countOf(const std::vector<Record>&, size_t)
    {
        add(1);
    }
    template <class Record>
    void items(std::vector<Record>& list, size_t max)
    {
        variable();
        FieldStream<WireMeasure>::items(list, max);
    }

    void describedTail(std::vector<DescribedField>& list, std::initializer_list<DescribedText> texts)
    {
        variable();
        ByteWriter sink;
        WireWriter<ByteWriter> writer(sink);
        writer.describedTail(list, texts);
        add(sink.size());
    }

    template <class Packed>
    void packed(const Packed&)
    {
        add(Packed::kByteSize);
    }

    size_t position() const { return m_size; }
    size_t size() const { return m_size; }
    // Bytes before the first field whose size depends on the record's contents.
    size_t fixedSize() const { return m_fixedSize; }
    bool ok() const { return m_ok; }

private:
    void add(size_t count) { m_size += count; }
    void variable() { m_fixedSize = std::min(m_fixedSize, m_size); }

    size_t m_size = 0;
    size_t m_fixedSize = SIZE_MAX;
    bool m_ok = true;
};

namespace wire_detail {

// Whether `Probe<Record>` names something: the constants a record may declare.
template <class Record, template <class> class Probe, class = void>
struct Declares : std::false_type {
};
template <class Record, template <class> class Probe>
struct Declares<Record, Probe, std::void_t<Probe<Record>>> : std::true_type {
};

template <class Record>
using SizeOf = decltype(Record::kSize);
template <class Record>
using MinSizeOf = decltype(Record::kMinSize);
template <class Record>
using FixedSizeOf = decltype(Record::kFixedSize);

// What a writer reserves: the whole record, or its fixed part.
template <class Record>
constexpr size_t sizeHint()
{
    if constexpr (Declares<Record, SizeOf>::value) {
        return Record::kSize;
    } else {
        return Record::kFixedSize;
    }
}

template <class Record>
constexpr bool lengthAccepted(size_t size)
{
    if constexpr (Declares<Record, MinSizeOf>::value) {
        return size >= Record::kMinSize;
    } else {
        return size == Record::kSize;
    }
}

}  // namespace wire_detail

// Writes a record's fields to `sink`; false if they overran the layout or the sink refused.
template <class Record, class Sink>
bool writeRecord(const Record& record, Sink& sink)
{
    WireWriter<Sink> writer(sink);
    // The writer only reads the fields; one non-const list serves all three streams.
    const_cast<Record&>(record).fields(writer);
    return writer.ok() && sink.ok();
}

template <class Record>
std::vector<uint8_t> encodeRecord(const Record& record)
{
    ByteWriter sink(wire_detail::sizeHint<Record>());
    writeRecord(record, sink);
    return sink.take();
}

template <class Record>
bool decodeRecord(const uint8_t* data, size_t size, Record& out)
{
    if (!wire_detail::lengthAccepted<Record>(size) || (!data && size > 0)) return false;
    WireReader reader(data, size);
    out.fields(reader);
    return reader.ok();
}

template <class Record>
WireMeasure measureRecord()
{
    Record record{};
    WireMeasure measure;
    record.fields(measure);
    return measure;
}

}  // namespace protocol

// The call-site API of every record: `record.encode()` and `Record::decode(data, size, out)`.
#define WIRE_RECORD(Record)                                                         \
    std::vector<uint8_t> encode() const { return ::protocol::encodeRecord(*this); } \
    static bool decode(const uint8_t* data, size_t size, Record& out)               \
    {                                                                               \
        return ::protocol::decodeRecord(data, size, out);                           \
    }
