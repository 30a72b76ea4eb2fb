/*
 * Sizes and resets the stream buffer, asserting that a largest packet plus its padding fits the
 * scratch copy.
 */
#include "net/PacketAssembler.h"

#include <cassert>

PacketAssembler::PacketAssembler(std::size_t capacity, std::size_t maxPacketSize)
    : m_storage(capacity), m_maxPacketSize(maxPacketSize)
{
    assert(maxPacketSize <= capacity && maxPacketSize + packet::MAX_PADDING <= sizeof(m_packet));
}

void PacketAssembler::setMaxPacketSize(std::size_t maxPacketSize)
{
    assert(maxPacketSize <= m_storage.size() && maxPacketSize + packet::MAX_PADDING <= sizeof(m_packet));
    m_maxPacketSize = maxPacketSize;
}

void PacketAssembler::clear()
{
    m_count = 0;
    // A feed() in progress compares this after each callback and stops.
    ++m_generation;
}
