#pragma once
// Cuts an incoming byte stream into whole packets. Storage is fixed at construction, so
// nothing is allocated per packet, and no byte is dropped for lack of room: input that does
// not fit is taken in pieces as whole packets leave the buffer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/PacketLayout.h"

class PacketAssembler {
public:
    // `capacity` must hold the largest packet accepted.
    PacketAssembler(std::size_t capacity, std::size_t maxPacketSize);

    // The largest packet accepted from now on; at most the capacity.
    void setMaxPacketSize(std::size_t maxPacketSize);

    // Appends `bytes` and calls onPacket(PacketBuffer& packet, std::size_t size) for every
    // whole packet, in order, with a copy in a scratch buffer (so it may be unscrambled in
    // place). When onPacket clears the assembler (the connection was closed or replaced), the
    // walk stops and the rest of `bytes` is dropped with it.
    //
    // Returns the fault of a header that cannot start a packet. Nothing after it can be read,
    // so the caller drops the connection and clears; until then the bytes stay buffered.
    template <class OnPacket>
    packet::HeaderFault feed(const std::uint8_t* bytes, std::size_t size, OnPacket&& onPacket);

    void clear();
    std::size_t buffered() const { return m_count; }

private:
    std::vector<std::uint8_t> m_storage;
    std::size_t m_count = 0;
    std::size_t m_maxPacketSize;
    // Bumped by clear(), so a walk notices that its bytes were thrown away under it.
    std::uint64_t m_generation = 0;
    PacketBuffer m_packet;
};

template <class OnPacket>
packet::HeaderFault PacketAssembler::feed(const std::uint8_t* bytes, std::size_t size, OnPacket&& onPacket)
{
    const std::uint64_t generation = m_generation;
    for (;;) {
        const std::size_t taken = std::min(size, m_storage.size() - m_count);
        if (taken > 0) std::memcpy(m_storage.data() + m_count, bytes, taken);
        m_count += taken;
        bytes += taken;
        size -= taken;

        std::size_t start = 0;
        packet::HeaderFault fault = packet::HeaderFault::None;
        while (m_count - start >= packet::HEADER_SIZE) {
            const std::uint8_t* header = m_storage.data() + start;
            fault = packet::checkHeader(header, m_maxPacketSize);
            if (fault != packet::HeaderFault::None) break;
            const std::size_t packetSize = packet::declaredSize(header);
            if (m_count - start < packetSize) break;
            std::memcpy(m_packet, header, packetSize);
            start += packetSize;
            onPacket(m_packet, packetSize);
            if (m_generation != generation) return packet::HeaderFault::None;
        }
        std::memmove(m_storage.data(), m_storage.data() + start, m_count - start);
        m_count -= start;
        // A full buffer always yields a packet or a fault (it holds more than the largest
        // packet), so this loop always progresses.
        if (fault != packet::HeaderFault::None || size == 0) return fault;
    }
}
