/*
 * Copies bytes into and out of a borrowed buffer through one offset shared by reads and writes, so
 * reading back what was written needs a seek first. Each move is checked before the offset
 * changes, which keeps it between 0 and the capacity.
 */
#include "net/DataArchive.h"

#include <cstring>

CDataArchive::CDataArchive(void* buffer, int capacity)
    : m_pBuffer(static_cast<std::uint8_t*>(buffer)), m_nCapacity(buffer && capacity > 0 ? capacity : 0)
{
}

int CDataArchive::Write(const void* source, int length)
{
    if (!source || !fits(length)) return 0;
    std::memcpy(m_pBuffer + m_nOffset, source, static_cast<std::size_t>(length));
    m_nOffset += length;
    return 1;
}

int CDataArchive::Read(void* destination, int length)
{
    if (!destination || !fits(length)) return 0;
    std::memcpy(destination, m_pBuffer + m_nOffset, static_cast<std::size_t>(length));
    m_nOffset += length;
    return 1;
}

// With the offset at the capacity this points one past the end and must not be dereferenced.
std::uint8_t* CDataArchive::GetBuffer() { return m_pBuffer ? m_pBuffer + m_nOffset : nullptr; }

int CDataArchive::Seek(int delta)
{
    // Summed in 64 bits, so a large delta cannot overflow before the range check.
    const long long target = static_cast<long long>(m_nOffset) + delta;
    if (target < 0 || target > m_nCapacity) return -1;
    return SeekTo(static_cast<int>(target));
}

int CDataArchive::SeekTo(int position)
{
    if (position < 0 || position > m_nCapacity) return -1;
    const int old = m_nOffset;
    m_nOffset = position;
    return old;
}

int CDataArchive::GetBufferOffset() const { return m_nOffset; }

int CDataArchive::GetLeftBufferLen() const { return m_nCapacity - m_nOffset; }
