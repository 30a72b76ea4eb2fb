// The scramble in both directions: fixed vectors worked out independently of this code, then
// long mixed runs between the client's framer and the servers' peer codec.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "net/PacketCipher.h"
#include "net/TcpNetwork.h"
#include "server/wire/PeerCodec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Frames a plain packet in the client's framer and returns the bytes it would send.
Bytes clientEncode(ClientSock& sock, std::uint16_t mainCmdId, std::uint16_t subCmdId, const Bytes& payload)
{
    // Each call moves the client's sending chain on, so the results have to reach a decoder in the
    // order they were made. `encryptBuffer` works in place and returns the size on the wire, which
    // for a connection's first packet is 4 above the plain size: 2 payload bytes give 10 plain
    // bytes and 14 sent ones.
    PacketBuffer buffer;
    const std::size_t plain = packet::layOutPlain(buffer, mainCmdId, subCmdId, payload.data(), payload.size());
    const std::size_t size = sock.encryptBuffer(buffer, plain);
    return Bytes(buffer, buffer + size);
}

// Unscrambles received bytes in the client's framer; empty when the framer refuses them.
Bytes clientDecode(ClientSock& sock, const Bytes& bytes)
{
    // The caller keeps `bytes` within one `PacketBuffer`. A refusal comes back as size 0 and so
    // turns into an empty vector.
    PacketBuffer buffer = {};
    std::memcpy(buffer, bytes.data(), bytes.size());
    const std::size_t size = sock.crevasseBuffer(buffer, bytes.size());
    return Bytes(buffer, buffer + size);
}

// Scrambles a packet on the server's side. The peer refuses to encode until it has decoded a
// client packet, so the tests feed it one first.
Bytes peerEncode(wire::PeerCodec& peer, std::uint16_t mainCmdId, std::uint16_t subCmdId, const Bytes& payload)
{
    Bytes out;
    EXPECT_TRUE(peer.encode(mainCmdId, subCmdId, payload.data(), payload.size(), out));
    return out;
}

// Expects the stream to stay framed, not every packet to survive: one dropped for a wrong check
// code still gives `PeerError::None` and is merely absent from the result.
std::vector<wire::PeerPacket> peerDecode(wire::PeerCodec& peer, const Bytes& bytes)
{
    std::vector<wire::PeerPacket> packets;
    EXPECT_EQ(peer.feed(bytes.data(), bytes.size(), packets), wire::PeerError::None);
    return packets;
}

// Needs at least `HEADER_SIZE` bytes, so a refused, empty result of `clientDecode` must not be
// passed in.
Bytes payloadOf(const Bytes& plainPacket)
{
    return Bytes(plainPacket.begin() + packet::HEADER_SIZE, plainPacket.end());
}

}  // namespace

// These bytes follow from the cipher values of the build settings; a change of those values
// changes them.
TEST(PacketCipher, ClientPacketsMatchTheReferenceBytes)
{
    // One socket encodes all three packets, because the bytes expected of each depend on the chain
    // left by those before it.
    ClientSock sock(ClientSock::Server::Login);

    // First packet, empty payload: 8 bytes plus the clear key at offset 8.
    EXPECT_EQ(clientEncode(sock, 1, 1, {}),
              (Bytes{0x66, 0xFE, 0x0C, 0x00, 0xBD, 0x52, 0x92, 0xE4, 0x95, 0x91, 0x18, 0x8F}));
    EXPECT_EQ(packet::load32(Bytes{0x95, 0x91, 0x18, 0x8F}.data()), packet_cipher::firstPacketKey());
    // Five payload bytes: three padding bytes are scrambled but not sent.
    EXPECT_EQ(clientEncode(sock, 1, 3, {1, 2, 3, 4, 5}),
              (Bytes{0x66, 0xED, 0x0D, 0x00, 0x81, 0xCC, 0x5A, 0xE3, 0xCF, 0x46, 0xDD, 0x7B, 0x0C}));
    // Later empty packet: size 8, two XOR words, no key.
    EXPECT_EQ(clientEncode(sock, 0, 1, {}), (Bytes{0x66, 0xFF, 0x08, 0x00, 0xFB, 0x0D, 0x90, 0xEC}));
    EXPECT_EQ(sock.sentPacketCount(), 3u);
}

TEST(PacketCipher, ServerPacketsMatchTheReferenceBytesAndTheClientAcceptsThem)
{
    ClientSock client(ClientSock::Server::Login);
    wire::PeerCodec peer;
    // This exchange opens both directions: the peer can encode only after a client packet, and the
    // client accepts server packets only after it has sent one.
    ASSERT_EQ(peerDecode(peer, clientEncode(client, 1, 1, {})).size(), 1u);

    const Bytes first = peerEncode(peer, 1, 100, {'a', 'b', 'c'});
    EXPECT_EQ(first, (Bytes{0x66, 0x75, 0x0B, 0x00, 0xBD, 0x52, 0xD6, 0xE4, 0xE6, 0x3E, 0x69}));
    const Bytes second = peerEncode(peer, 0, 1, {});
    EXPECT_EQ(second, (Bytes{0x66, 0xFF, 0x08, 0x00, 0x18, 0x7D, 0xBC, 0xFD}));

    // Decoding follows the order of encoding. The size is 8 header bytes plus 3 payload bytes, the
    // 0x0B in byte 2 of `first`; unlike the client's first packet, the server's carries no key.
    const Bytes plain = clientDecode(client, first);
    ASSERT_EQ(plain.size(), 11u);
    EXPECT_EQ(packet::commandOf(plain.data()).wSubCmdID, 100);
    EXPECT_EQ(payloadOf(plain), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(clientDecode(client, second).size(), 8u);
}

TEST(PacketCipher, PeerDecodesTheClientsReferencePacketsIncludingTheFirstKey)
{
    wire::PeerCodec peer;
    // The client's first two reference packets back to back. Byte 2 of each gives its size, 0x0C
    // and 0x0D, so the peer has to split the 25 bytes into 12 and 13.
    const Bytes stream = {0x66, 0xFE, 0x0C, 0x00, 0xBD, 0x52, 0x92, 0xE4, 0x95, 0x91, 0x18, 0x8F, 0x66,
                          0xED, 0x0D, 0x00, 0x81, 0xCC, 0x5A, 0xE3, 0xCF, 0x46, 0xDD, 0x7B, 0x0C};
    const auto packets = peerDecode(peer, stream);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].command.wMainCmdID, 1);
    EXPECT_EQ(packets[0].command.wSubCmdID, 1);
    EXPECT_TRUE(packets[0].payload.empty());
    EXPECT_EQ(packets[1].command.wSubCmdID, 3);
    EXPECT_EQ(packets[1].payload, (Bytes{1, 2, 3, 4, 5}));
}

// Every payload length modulo 4 and the limits, interleaved in both directions, so that any
// slip of a chain shows up in a later packet.
TEST(PacketCipher, LongExchangeKeepsAllFourChainsInStep)
{
    // The fixed seed gives the same ids and payloads on each run, so a failure reported for packet
    // `i` can be repeated.
    std::mt19937 random(7);
    ClientSock client(ClientSock::Server::Game);
    wire::PeerCodec peer;
    std::vector<std::size_t> sizes = {0, 1, 2, 3, 4, 5, 6, 7, packet::MAX_PAYLOAD, packet::MAX_PAYLOAD - 1};
    for (int i = 0; i < 400; ++i) sizes.push_back(random() % 300);

    for (std::size_t i = 0; i < sizes.size(); ++i) {
        Bytes payload(sizes[i]);
        for (auto& byte : payload) byte = static_cast<std::uint8_t>(random());
        const auto mainId = static_cast<std::uint16_t>(random());
        const auto subId = static_cast<std::uint16_t>(random());

        // The client goes first in each round; in the first round the peer could not encode its
        // reply otherwise.
        const auto received = peerDecode(peer, clientEncode(client, mainId, subId, payload));
        ASSERT_EQ(received.size(), 1u) << "client packet " << i;
        EXPECT_EQ(received[0].command.wMainCmdID, mainId);
        EXPECT_EQ(received[0].command.wSubCmdID, subId);
        ASSERT_EQ(received[0].payload, payload) << "client packet " << i;

        const Bytes plain = clientDecode(client, peerEncode(peer, subId, mainId, payload));
        ASSERT_EQ(plain.size(), packet::HEADER_SIZE + payload.size()) << "server packet " << i;
        EXPECT_EQ(packet::commandOf(plain.data()).wMainCmdID, subId);
        ASSERT_EQ(payloadOf(plain), payload) << "server packet " << i;
    }
    // A dropped packet raises no framing error, so the peer's own count is checked as well.
    EXPECT_EQ(peer.droppedPackets(), 0u);
}

TEST(PacketCipher, OnlyTheFirstPacketOfEachConnectionCarriesTheKey)
{
    ClientSock client(ClientSock::Server::Login);
    for (int connection = 0; connection < 2; ++connection) {
        // Closing and resetting makes the next packet a first one again, so the second round must
        // show the key just as the first did.
        client.closeSocket();
        client.reset();
        const Bytes first = clientEncode(client, 2, 2, {9, 9});
        const Bytes second = clientEncode(client, 2, 2, {9, 9});
        // 8 header bytes, 4 key bytes and 2 payload bytes make 14; without the key it is 10. The
        // declared size checked below includes the key.
        EXPECT_EQ(first.size(), 14u);
        EXPECT_EQ(second.size(), 10u);
        EXPECT_EQ(packet::load32(first.data() + 8), packet_cipher::firstPacketKey());
        EXPECT_EQ(packet::declaredSize(first.data()), 14u);
    }
}

TEST(PacketCipher, WrongCheckCodeIsDroppedAndTheChainsStayInStep)
{
    ClientSock client(ClientSock::Server::Login);
    wire::PeerCodec peer;
    peerDecode(peer, clientEncode(client, 1, 1, {}));

    Bytes toClient = peerEncode(peer, 5, 6, {1, 2, 3});
    // Byte 1 holds the check code. The sender's chain has already moved past this packet, so the
    // receiver must advance its own chain even while dropping it, or the next packet would not
    // decode.
    toClient[1] ^= 0x01;
    EXPECT_TRUE(clientDecode(client, toClient).empty());
    EXPECT_EQ(payloadOf(clientDecode(client, peerEncode(peer, 5, 7, {4, 5, 6}))), (Bytes{4, 5, 6}));

    Bytes toPeer = clientEncode(client, 8, 9, {7});
    toPeer[1] ^= 0x80;
    EXPECT_TRUE(peerDecode(peer, toPeer).empty());
    EXPECT_EQ(peer.droppedPackets(), 1u);
    const auto after = peerDecode(peer, clientEncode(client, 8, 10, {8}));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].payload, Bytes{8});
}

TEST(PacketCipher, ClientRefusesPacketsBeforeItSentAnythingAndMismatchedSizes)
{
    ClientSock sender(ClientSock::Server::Login);
    wire::PeerCodec peer;
    peerDecode(peer, clientEncode(sender, 1, 1, {}));
    const Bytes valid = peerEncode(peer, 1, 2, {1, 2, 3, 4});

    // `silent` has sent nothing, so its chains are not fixed yet and it must refuse a packet that
    // `sender` can decode.
    ClientSock silent(ClientSock::Server::Login);
    EXPECT_TRUE(clientDecode(silent, valid).empty());

    Bytes wrongSize = valid;
    // The 12-byte packet now declares 9 bytes. The call after it passes 7 bytes, one fewer than a
    // header.
    packet::store16(wrongSize.data() + 2, 9);
    EXPECT_TRUE(clientDecode(sender, wrongSize).empty());
    EXPECT_TRUE(clientDecode(sender, Bytes(valid.begin(), valid.begin() + 7)).empty());
    // Neither refusal touched the chain.
    EXPECT_EQ(payloadOf(clientDecode(sender, valid)), (Bytes{1, 2, 3, 4}));
}

TEST(PacketCipher, PeerEncodeRefusesBeforeTheFirstPacketAndAboveThePayloadLimit)
{
    wire::PeerCodec peer;
    Bytes out;
    const Bytes payload(packet::MAX_PAYLOAD + 1);
    EXPECT_FALSE(peer.encode(1, 1, nullptr, 0, out));

    ClientSock client(ClientSock::Server::Login);
    peerDecode(peer, clientEncode(client, 1, 1, {}));
    EXPECT_FALSE(peer.encode(1, 1, payload.data(), payload.size(), out));
    // A null payload is acceptable only with size 0. The refused calls must also leave `out`
    // untouched, which the next check relies on.
    EXPECT_FALSE(peer.encode(1, 1, nullptr, 3, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(peer.encode(1, 1, payload.data(), packet::MAX_PAYLOAD, out));
    EXPECT_EQ(out.size(), packet::MAX_PACKET);
}

TEST(PacketCipher, EncryptRefusesSizesOutsideOnePacket)
{
    ClientSock client(ClientSock::Server::Login);
    PacketBuffer buffer = {};
    // 7 is one byte short of a header. Refused calls do not count as sent, so the last call still
    // makes a first packet and returns the largest plain size plus the key.
    EXPECT_EQ(client.encryptBuffer(buffer, 7), 0u);
    EXPECT_EQ(client.encryptBuffer(buffer, packet::MAX_PACKET + 1), 0u);
    EXPECT_EQ(client.sentPacketCount(), 0u);
    EXPECT_EQ(client.encryptBuffer(buffer, packet::MAX_PACKET), packet::MAX_FIRST_PACKET);
}
