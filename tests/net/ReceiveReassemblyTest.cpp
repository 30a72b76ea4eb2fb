// The dispatcher's receive handler: bytes in any chunking become whole packets, a stream that
// cannot be framed any more is dropped as a lost connection, and no byte is lost to the size
// of the receive buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "NetworkShutWatch.h"
#include "core/GBEvent.h"
#include "msgDispatch/MsgDispatch.h"
#include "server/wire/PeerCodec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What the command handler was given, with the payload copied so that tests can inspect it after
// the handler has returned.
struct Delivered {
    enLoginState connection;
    std::uint16_t mainCmdId;
    std::uint16_t subCmdId;
    Bytes payload;
};

// Byte `i` is `seed + i * 7` modulo 256, so seed 9 gives 9, 16, 23, 30, 37. Neighbouring bytes
// differ, which makes a lost, repeated or shifted byte visible in a comparison.
Bytes patterned(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// Joins a dispatcher to a peer codec that plays the server. `open` starts a connection,
// `fromServer` scrambles packets for it, and `deliver` fires them on the event bus; whatever the
// dispatcher hands on ends up in `delivered`.
class ReceiveReassembly : public testing::Test {
protected:
    void SetUp() override
    {
        dispatch.setCommandHandler([this](enLoginState connection, const CMD_Command& command,
                                          const std::uint8_t* payload, std::size_t size) {
            delivered.push_back({connection, command.wMainCmdID, command.wSubCmdID, Bytes(payload, payload + size)});
        });
        open(LOGIN_STATE_LOGIN);
    }

    // The current connection's first packet fixes both of the client's chains; the peer
    // codec reads it as a server would.
    void open(enLoginState state)
    {
        // The login state selects which connection the dispatcher decodes for, so it has to match
        // the socket that is primed below.
        dispatch.setLoginState(state);
        ClientSock& sock = state == LOGIN_STATE_LOGIN ? dispatch.loginSock() : dispatch.gameSock();
        // Closing makes the next packet a first one again. The new codec needs that, because it
        // refuses a first packet without the key; replacing only one of the two would leave their
        // chains out of step.
        sock.closeSocket();
        peer = std::make_unique<wire::PeerCodec>();
        PacketBuffer buffer;
        const std::size_t size = sock.encryptBuffer(buffer, packet::layOutPlain(buffer, 1, 1, nullptr, 0));
        std::vector<wire::PeerPacket> packets;
        ASSERT_EQ(peer->feed(buffer, size, packets), wire::PeerError::None);
    }

    // Each call moves the peer's sending chain on, so packets must be delivered in the order they
    // were made.
    Bytes fromServer(std::uint16_t mainCmdId, std::uint16_t subCmdId, const Bytes& payload)
    {
        Bytes out;
        EXPECT_TRUE(peer->encode(mainCmdId, subCmdId, payload.data(), payload.size(), out));
        return out;
    }

    // Fires the bytes on the bus in deliveries of at most `chunk` bytes.
    void deliver(const Bytes& bytes, std::size_t chunk = GBEventRawView::kCapacity)
    {
        // One argument is refilled for each delivery. This works because `fire` runs the handler
        // before it returns, which also lets tests check `delivered` straight after `deliver`.
        auto arg = std::make_unique<GBEventArg>();
        for (std::size_t at = 0; at < bytes.size(); at += chunk) {
            const std::size_t size = std::min(chunk, bytes.size() - at);
            ASSERT_TRUE(arg->setRaw(bytes.data() + at, size));
            GBEvent::instance()->fire(GBEVENT_SOCKET_RECV, *arg);
        }
    }

    MsgDispatch dispatch;
    std::unique_ptr<wire::PeerCodec> peer;
    std::vector<Delivered> delivered;
};

// The elements of a braced list are evaluated from left to right, so `fromServer` calls written
// inside it scramble their packets in stream order. Ordinary function arguments would not
// guarantee that order.
Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

TEST_F(ReceiveReassembly, TwoPacketsInOneDeliveryArriveWholeAndInOrder)
{
    deliver(join({fromServer(1, 10, {1, 2, 3}), fromServer(2, 20, {})}));
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].connection, LOGIN_STATE_LOGIN);
    EXPECT_EQ(delivered[0].subCmdId, 10);
    EXPECT_EQ(delivered[0].payload, (Bytes{1, 2, 3}));
    EXPECT_EQ(delivered[1].mainCmdId, 2);
    EXPECT_TRUE(delivered[1].payload.empty());
    EXPECT_EQ(dispatch.receivedPacketCount(), 2u);
    EXPECT_EQ(dispatch.bufferedByteCount(), 0u);
}

TEST_F(ReceiveReassembly, PacketsSplitOverManyDeliveriesArriveWhole)
{
    // Chunks of 7, 8 and 9 end just before, at and just after the first 8-byte header. The
    // connection stays open between rounds, so the chains run on through all of them.
    for (std::size_t chunk : {1u, 2u, 3u, 7u, 8u, 9u, 1000u, 4096u}) {
        const Bytes big = patterned(packet::MAX_PAYLOAD, static_cast<std::uint8_t>(chunk));
        const Bytes odd = patterned(5, 9);
        deliver(join({fromServer(3, 1, big), fromServer(3, 2, odd), fromServer(3, 3, {})}), chunk);
        ASSERT_EQ(delivered.size(), 3u) << "chunk " << chunk;
        EXPECT_EQ(delivered[0].payload, big) << "chunk " << chunk;
        EXPECT_EQ(delivered[1].payload, odd) << "chunk " << chunk;
        EXPECT_EQ(delivered[2].subCmdId, 3) << "chunk " << chunk;
        delivered.clear();
    }
}

TEST_F(ReceiveReassembly, DeliveriesLargerThanTheFreeRoomLoseNothing)
{
    // Twenty of the largest packets behind a partial one: far more than the receive buffer
    // holds at once.
    Bytes stream;
    for (int i = 0; i < 21; ++i) {
        const Bytes packetBytes = fromServer(4, static_cast<std::uint16_t>(i), patterned(packet::MAX_PAYLOAD, i));
        stream.insert(stream.end(), packetBytes.begin(), packetBytes.end());
    }
    // The first delivery leaves part of a packet in the buffer, so the following ones meet less
    // than its full room. Each packet has its own seed, which would expose one delivered twice or
    // out of order.
    const std::size_t partial = 5000;
    deliver(Bytes(stream.begin(), stream.begin() + partial));
    deliver(Bytes(stream.begin() + partial, stream.end()));
    ASSERT_EQ(delivered.size(), 21u);
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(delivered[i].subCmdId, i);
        EXPECT_EQ(delivered[i].payload, patterned(packet::MAX_PAYLOAD, i));
    }
}

TEST_F(ReceiveReassembly, TransportCommandsAreNotHandedOn)
{
    // Main command 0 is kept from the command handler whatever its sub command or payload. Both
    // such packets must still be decoded, or the third would not be.
    deliver(join({fromServer(0, 1, {5, 5}), fromServer(0, 7, {}), fromServer(1, 2, {})}));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].mainCmdId, 1);
}

TEST_F(ReceiveReassembly, DamagedPacketIsDroppedAndTheNextOneStillDecodes)
{
    Bytes damaged = fromServer(1, 1, {1, 2, 3, 4});
    damaged[1] ^= 0x55;
    deliver(join({damaged, fromServer(1, 2, {6})}));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].payload, Bytes{6});
    // The count includes the damaged packet: it was framed correctly and only its check code
    // failed.
    EXPECT_EQ(dispatch.receivedPacketCount(), 2u);
}

TEST_F(ReceiveReassembly, NothingIsDeliveredBeforeTheClientSentItsFirstPacket)
{
    // The packet is made while the connection is open; closing then takes the client back to the
    // state before its first packet, in which it cannot decode.
    const Bytes valid = fromServer(1, 1, {1});
    dispatch.loginSock().closeSocket();
    deliver(valid);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(ReceiveReassembly, GamePacketsPostponeTheKeepAlive)
{
    std::time_t now = 1000;
    // The dispatcher reads the time through this function, so changing `now` moves its clock
    // without waiting.
    MsgDispatch timed([&now] { return now; });
    EXPECT_EQ(timed.gameSock().lastActive(), 1000);

    timed.setLoginState(LOGIN_STATE_GAME);
    PacketBuffer buffer;
    wire::PeerCodec gamePeer;
    std::vector<wire::PeerPacket> ignored;
    // `buffer` is passed as a pointer, and `encryptBuffer` fills it while the arguments are
    // evaluated, so the bytes are complete when `feed` starts.
    gamePeer.feed(buffer, timed.gameSock().encryptBuffer(buffer, packet::layOutPlain(buffer, 1, 2, nullptr, 0)),
                  ignored);
    Bytes reply;
    gamePeer.encode(100, 1, nullptr, 0, reply);
    now = 1040;
    auto arg = std::make_unique<GBEventArg>();
    arg->setRaw(reply.data(), reply.size());
    // Called directly rather than through the bus, where the fixture's own dispatcher would
    // receive these bytes too.
    timed.onEventSocketRecv(*arg);
    EXPECT_EQ(timed.gameSock().lastActive(), 1040);
}

// A header that cannot start a packet leaves no way to find the next one: the connection is
// dropped and reported as lost, and its bytes are forgotten rather than kept forever.
TEST_F(ReceiveReassembly, UnframeableStreamDropsTheConnection)
{
    struct Case {
        const char* name;
        Bytes header;
    };
    // The size is stored low byte first: 0x07, 0x00 is 7, one below the header, and 0xF9, 0x1F is
    // 0x1FF9, or 8185.
    const Case cases[] = {
        {"size below the header", {0x66, 0x00, 0x07, 0x00, 0, 0, 0, 0}},
        {"wrong version", {0x65, 0x00, 0x08, 0x00, 0, 0, 0, 0}},
        {"size above the largest packet", {0x66, 0x00, 0xF9, 0x1F, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The previous case ended with its connection dropped, so each case needs a new one, with
        // a watch that counts from zero.
        open(LOGIN_STATE_LOGIN);
        delivered.clear();
        NetworkShutWatch watch;
        // The valid packet in front must still be delivered. The filler behind the bad header
        // repeats the version byte, so it would tempt a search for the next packet, yet it must be
        // discarded.
        deliver(join({fromServer(1, 1, {1}), c.header, Bytes(9000, 0x66)}));
        ASSERT_EQ(delivered.size(), 1u) << c.name;
        EXPECT_EQ(watch.count(), 1) << c.name;
        EXPECT_EQ(dispatch.bufferedByteCount(), 0u) << c.name;
        EXPECT_EQ(dispatch.loginSock().sentPacketCount(), 0u) << c.name;
    }
}

TEST_F(ReceiveReassembly, UnframeableGameStreamReconnects)
{
    open(LOGIN_STATE_GAME);
    int reconnects = 0;
    // The comma expression counts the call and returns false. Even with that result the game
    // connection must not post the lost-connection notification.
    dispatch.gameSock().setReconnect([&](const char*) { return ++reconnects, false; });
    NetworkShutWatch watch;
    deliver({0x66, 0x00, 0x00, 0x00, 0, 0, 0, 0});
    EXPECT_EQ(reconnects, 1);
    EXPECT_EQ(watch.count(), 0);
    EXPECT_EQ(dispatch.bufferedByteCount(), 0u);
}

TEST_F(ReceiveReassembly, LargestPacketIsAcceptedAndOneByteMoreIsNot)
{
    deliver(fromServer(1, 1, Bytes(packet::MAX_PAYLOAD, 1)));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].payload.size(), packet::MAX_PAYLOAD);

    NetworkShutWatch watch;
    // All the declared bytes are present and the version is right, so the size alone is the reason
    // for the refusal.
    Bytes tooBig(packet::MAX_PACKET + 1, 0);
    tooBig[0] = packet::VERSION;
    packet::store16(tooBig.data() + 2, static_cast<std::uint16_t>(tooBig.size()));
    deliver(tooBig);
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_EQ(watch.count(), 1);
}
