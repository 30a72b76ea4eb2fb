/*
 * Turns the byte stream of one client connection into decoded packets and packs replies for the
 * way back. Received bytes go through an assembler, which hands each whole packet to the decoding
 * step; that step takes the connection key from the first packet and unscrambles in arrival order.
 * Each direction keeps its own round and key state, so packets must be sent in the order they were
 * encoded.
 */
#include "server/wire/PeerCodec.h"

#include "net/PacketCipher.h"

namespace wire {

namespace {

// Two of the largest packets, so a whole packet always fits behind a partial one.
constexpr std::size_t ASSEMBLY_CAPACITY = 2 * packet::MAX_FIRST_PACKET;

PeerError fromHeaderFault(packet::HeaderFault fault)
{
    switch (fault) {
        case packet::HeaderFault::None: return PeerError::None;
        case packet::HeaderFault::SizeBelowHeader: return PeerError::SizeBelowHeader;
        case packet::HeaderFault::BadVersion: return PeerError::BadVersion;
        case packet::HeaderFault::SizeAboveLimit: return PeerError::SizeAboveLimit;
    }
    return PeerError::BadVersion;
}

}  // namespace

const char* describe(PeerError error)
{
    switch (error) {
        case PeerError::None: return "no error";
        case PeerError::SizeBelowHeader: return packet::describe(packet::HeaderFault::SizeBelowHeader);
        case PeerError::BadVersion: return packet::describe(packet::HeaderFault::BadVersion);
        case PeerError::SizeAboveLimit: return packet::describe(packet::HeaderFault::SizeAboveLimit);
        case PeerError::FirstPacketWithoutKey: return "first packet is too short to carry the connection key";
    }
    return "unknown error";
}

PeerCodec::PeerCodec() : m_assembler(ASSEMBLY_CAPACITY, packet::MAX_FIRST_PACKET) {}

PeerError PeerCodec::feed(const std::uint8_t* bytes, std::size_t size, std::vector<PeerPacket>& packets)
{
    // An error is final: later calls return it again and ignore their bytes.
    if (m_error != PeerError::None || size == 0) return m_error;
    const packet::HeaderFault fault = m_assembler.feed(
        bytes, size, [&](PacketBuffer& packet, std::size_t packetSize) { decode(packet, packetSize, packets); });
    // An error set while decoding takes precedence over the assembler's header fault. Packets
    // decoded before either one stay in the caller's list.
    if (m_error == PeerError::None) m_error = fromHeaderFault(fault);
    if (m_error != PeerError::None) m_assembler.clear();
    return m_error;
}

void PeerCodec::decode(PacketBuffer& packet, std::size_t size, std::vector<PeerPacket>& packets)
{
    if (m_receivedPackets == 0) {
        if (size < packet::HEADER_SIZE + packet::FIRST_KEY_SIZE) {
            m_error = PeerError::FirstPacketWithoutKey;
            m_assembler.clear();
            return;
        }
        const std::uint32_t key = packet_cipher::removeFirstKey(packet, size);
        // The key is no longer part of the packet, so the size must shrink before unscrambling and
        // before the payload's end is computed.
        size -= packet::FIRST_KEY_SIZE;
        // The client starts both of its chains from this key.
        m_recvXorKey = key;
        m_sendXorKey = key;
        m_assembler.setMaxPacketSize(packet::MAX_PACKET);
    }
    // Counted before unscrambling, so a dropped first packet still counts and the next one is not
    // searched for a key.
    ++m_receivedPackets;
    // A failure here loses this packet alone; no error is set and the connection goes on.
    if (!packet_cipher::unscramble(packet, size, m_recvRound, m_recvXorKey)) {
        ++m_droppedPackets;
        return;
    }
    PeerPacket decoded;
    decoded.command = packet::commandOf(packet);
    decoded.payload.assign(packet + packet::HEADER_SIZE, packet + size);
    packets.push_back(std::move(decoded));
}

bool PeerCodec::encode(std::uint16_t mainCmdId, std::uint16_t subCmdId, const void* payload, std::size_t size,
                       std::vector<std::uint8_t>& out)
{
    // A refusal leaves both the output and the sending state untouched.
    if (!canEncode() || !packet::isSendablePayload(payload, size)) return false;
    PacketBuffer buffer;
    const std::size_t packetSize = packet::layOutPlain(buffer, mainCmdId, subCmdId, payload, size);
    packet_cipher::scramble(buffer, packetSize, m_sendRound, m_sendXorKey);
    out.insert(out.end(), buffer, buffer + packetSize);
    return true;
}

}  // namespace wire
