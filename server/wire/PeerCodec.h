#pragma once
// The server's end of the client's packet format, for one connection.
//
// A server keeps one PeerCodec per accepted client connection:
//
//     wire::PeerCodec codec;
//     std::vector<wire::PeerPacket> packets;
//     if (codec.feed(bytes, count, packets) != wire::PeerError::None) { /* close the connection */ }
//     for (const auto& p : packets) handle(p.command, p.payload);
//
//     std::vector<std::uint8_t> out;
//     codec.encode(mainId, subId, record, sizeof(record), out);   // then send `out` whole
//
// feed() reassembles a byte stream in any chunking, takes the key the client puts in its
// first packet, and unscrambles. encode() frames and scrambles so that the client accepts the
// packet. Both directions keep their own cipher chain; the codec must see every byte of the
// connection, and every packet it encodes must be sent, in order.
//
// Not thread-safe; the cipher itself is the client's (net/PacketCipher.h), with the values of
// core/BuildSettings.h.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Command.h"
#include "net/PacketAssembler.h"

namespace wire {

struct PeerPacket {
    CMD_Command command{};
    std::vector<std::uint8_t> payload;
};

// Why a client's byte stream cannot be read any further.
enum class PeerError {
    None,
    SizeBelowHeader,  // a header declares fewer than 8 bytes
    BadVersion,  // a header does not start with the packet version
    SizeAboveLimit,  // a header declares more than the largest packet
    FirstPacketWithoutKey,  // the first packet is too short to hold the client's key
};

const char* describe(PeerError error);

class PeerCodec {
public:
    PeerCodec();

    // Takes bytes as read from the connection and appends every packet they complete to
    // `packets`. A packet whose check code is wrong is dropped and counted (both chains have
    // advanced over it, as the client's have). A non-None result means the stream is broken:
    // close the connection. From then on every feed returns that error and decodes nothing.
    PeerError feed(const std::uint8_t* bytes, std::size_t size, std::vector<PeerPacket>& packets);

    // Appends one packet for the client to `out`. False, with `out` unchanged, when the payload
    // exceeds packet::MAX_PAYLOAD (or is null with a size) or when nothing has been received
    // yet: the client refuses every packet that arrives before it has sent its first.
    bool encode(std::uint16_t mainCmdId, std::uint16_t subCmdId, const void* payload, std::size_t size,
                std::vector<std::uint8_t>& out);

    PeerError error() const { return m_error; }
    // Packets taken off the stream, dropped ones included.
    std::size_t receivedPackets() const { return m_receivedPackets; }
    std::size_t droppedPackets() const { return m_droppedPackets; }
    bool canEncode() const { return m_receivedPackets > 0; }
    // Bytes of a packet not yet complete.
    std::size_t bufferedBytes() const { return m_assembler.buffered(); }

private:
    void decode(PacketBuffer& packet, std::size_t size, std::vector<PeerPacket>& packets);

    PacketAssembler m_assembler;
    PeerError m_error = PeerError::None;
    std::size_t m_receivedPackets = 0;
    std::size_t m_droppedPackets = 0;
    // Mirror the client's send state and receive state.
    std::uint8_t m_recvRound = 0;
    std::uint32_t m_recvXorKey = 0;
    std::uint8_t m_sendRound = 0;
    std::uint32_t m_sendXorKey = 0;
};

}  // namespace wire
