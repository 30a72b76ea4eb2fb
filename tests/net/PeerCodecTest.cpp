// The servers' reassembly of a client's byte stream: any chunking works, and a stream that
// cannot be framed is refused for good with the reason.

#include <gtest/gtest.h>

#include <vector>

#include "net/TcpNetwork.h"
#include "server/wire/PeerCodec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a client packet with main command 1. One `sock` has to encode a connection's packets in
// stream order, since only the first carries the key and each moves the chain on.
Bytes clientPacket(ClientSock& sock, std::uint16_t subCmdId, const Bytes& payload)
{
    PacketBuffer buffer;
    const std::size_t size =
        sock.encryptBuffer(buffer, packet::layOutPlain(buffer, 1, subCmdId, payload.data(), payload.size()));
    return Bytes(buffer, buffer + size);
}

// A bare 8-byte header with zeros for the check code and the command. That is enough for the
// refusal cases, where the peer must decide from the version and the size without waiting for a
// body.
Bytes header(std::uint8_t version, std::uint16_t size)
{
    Bytes bytes(8, 0);
    bytes[0] = version;
    packet::store16(bytes.data() + 2, size);
    return bytes;
}

}  // namespace

TEST(PeerCodec, ReassemblesTheClientStreamInAnyChunking)
{
    // The first packet is 12 bytes long, so chunks of 11 stop one byte short of it. Chunks of 1
    // and 3 split even the size field at offsets 2 and 3, and 100000 hands over the whole stream
    // at once.
    for (std::size_t chunk : {1u, 3u, 4u, 5u, 11u, 4096u, 100000u}) {
        ClientSock client(ClientSock::Server::Login);
        Bytes stream;
        // The empty payload comes first, so the key is all that follows its header; the largest
        // one sits in the middle, so a slip in it would spoil the packet after it.
        std::vector<Bytes> payloads = {{}, {1}, Bytes(packet::MAX_PAYLOAD, 2), {3, 4, 5}};
        for (std::size_t i = 0; i < payloads.size(); ++i) {
            const Bytes bytes = clientPacket(client, static_cast<std::uint16_t>(i), payloads[i]);
            stream.insert(stream.end(), bytes.begin(), bytes.end());
        }
        wire::PeerCodec peer;
        std::vector<wire::PeerPacket> packets;
        for (std::size_t at = 0; at < stream.size(); at += chunk)
            ASSERT_EQ(peer.feed(stream.data() + at, std::min(chunk, stream.size() - at), packets),
                      wire::PeerError::None);
        ASSERT_EQ(packets.size(), payloads.size()) << "chunk " << chunk;
        for (std::size_t i = 0; i < payloads.size(); ++i) {
            EXPECT_EQ(packets[i].command.wSubCmdID, i);
            EXPECT_EQ(packets[i].payload, payloads[i]) << "chunk " << chunk << " packet " << i;
        }
    }
}

TEST(PeerCodec, UnframeableStreamIsRefusedForGood)
{
    ClientSock client(ClientSock::Server::Login);
    const Bytes first = clientPacket(client, 1, {});
    struct Case {
        const char* name;
        bool afterFirstPacket;
        Bytes bytes;
        wire::PeerError expected;
    };
    // Each header is wrong in one respect. `MAX_PACKET + 1` would still be allowed for a first
    // packet, which may be larger by the key, so that case needs a valid packet before it. A first
    // packet of size 8 has a legal header size but lacks the 4 key bytes.
    const Case cases[] = {
        {"size below the header", false, header(0x66, 7), wire::PeerError::SizeBelowHeader},
        {"wrong version", false, header(0x67, 12), wire::PeerError::BadVersion},
        {"first packet above its limit", false, header(0x66, packet::MAX_FIRST_PACKET + 1),
         wire::PeerError::SizeAboveLimit},
        {"later packet above its limit", true, header(0x66, packet::MAX_PACKET + 1), wire::PeerError::SizeAboveLimit},
        {"first packet without room for the key", false, header(0x66, 8), wire::PeerError::FirstPacketWithoutKey},
    };
    for (const Case& c : cases) {
        wire::PeerCodec peer;
        std::vector<wire::PeerPacket> packets;
        if (c.afterFirstPacket) { ASSERT_EQ(peer.feed(first.data(), first.size(), packets), wire::PeerError::None); }
        EXPECT_EQ(peer.feed(c.bytes.data(), c.bytes.size(), packets), c.expected) << c.name;
        EXPECT_STRNE(wire::describe(c.expected), "");
        // Nothing more is read from a broken stream, not even a valid packet.
        const std::size_t before = packets.size();
        // `first` would be accepted by a fresh codec; here it must return the old error and add
        // nothing, so the count stays at 1 or 0 depending on the case.
        EXPECT_EQ(peer.feed(first.data(), first.size(), packets), c.expected) << c.name;
        EXPECT_EQ(packets.size(), before) << c.name;
        EXPECT_EQ(peer.error(), c.expected);
    }
}

TEST(PeerCodec, LargestFirstPacketIsAccepted)
{
    ClientSock client(ClientSock::Server::Login);
    const Bytes first = clientPacket(client, 1, Bytes(packet::MAX_PAYLOAD, 9));
    // The key comes on top of the largest plain packet, so the limit for later packets must not be
    // applied to this one.
    ASSERT_EQ(first.size(), packet::MAX_FIRST_PACKET);
    wire::PeerCodec peer;
    std::vector<wire::PeerPacket> packets;
    ASSERT_EQ(peer.feed(first.data(), first.size(), packets), wire::PeerError::None);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].payload, Bytes(packet::MAX_PAYLOAD, 9));
}
