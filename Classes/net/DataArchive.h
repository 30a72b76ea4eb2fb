#pragma once
// A bounded cursor over a caller's byte buffer, used to place records into a send buffer.
// Nothing is ever written or read outside [buffer, buffer + capacity).

#include <cstdint>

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
