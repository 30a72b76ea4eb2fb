#pragma once
// A bounded cursor over a caller's byte buffer, used to place records into a send buffer.
// Nothing is ever written or read outside [buffer, buffer + capacity).

#include <cstddef>
#include <cstdint>

// Every request is built in a zeroed buffer of this many bytes.
inline constexpr int REQUEST_ARCHIVE_CAPACITY = 2048;

class CDataArchive {
public:
    // Not owned. A null buffer or a negative capacity gives an archive of capacity 0.
    CDataArchive(void* buffer, int capacity);
    virtual ~CDataArchive() = default;

    // Copy `length` bytes at the offset and advance: 1, or 0 with nothing changed when length
    // <= 0, the pointer is null, or the bytes would pass the capacity.
    virtual int Write(const void* source, int length);
    virtual int Read(void* destination, int length);
    // The buffer at the current offset.
    virtual std::uint8_t* GetBuffer();
    // Move by `delta` / to `position`: the old offset, or -1 (unchanged) when the new offset
    // would be negative or above the capacity.
    virtual int Seek(int delta);
    virtual int SeekTo(int position);
    virtual int GetBufferOffset() const;
    virtual int GetLeftBufferLen() const;

private:
    bool fits(int length) const { return length > 0 && length <= m_nCapacity - m_nOffset; }

    int m_nOffset = 0;
    std::uint8_t* m_pBuffer;
    int m_nCapacity;
};

// Lets a record's field list write straight into an archive's buffer. The buffer is zeroed by
// its owner, so padding is a seek; a field that does not fit is refused and remembered.
class ArchiveSink {
public:
    explicit ArchiveSink(CDataArchive& archive) : m_archive(archive) {}

    void bytes(const void* data, std::size_t count)
    {
        if (count > 0 && !m_archive.Write(data, static_cast<int>(count))) m_ok = false;
    }
    void zeros(std::size_t count)
    {
        if (count > static_cast<std::size_t>(m_archive.GetLeftBufferLen()) ||
            m_archive.Seek(static_cast<int>(count)) < 0)
            m_ok = false;
    }
    std::size_t size() const { return static_cast<std::size_t>(m_archive.GetBufferOffset()); }
    bool ok() const { return m_ok; }

private:
    CDataArchive& m_archive;
    bool m_ok = true;
};
