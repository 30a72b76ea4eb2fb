// Arbitrary byte streams, in arbitrary chunkings, through both ends' reassembly and
// unscrambling: the client's receive handler (via the event bus, as the per-frame read fires
// it) and the servers' peer codec. Half of the streams are made of real packets from the
// other end with a few bytes damaged, so the checks behind a valid header and check code are
// reached too.
//
// Everything logged goes to /dev/null while an input runs (the client logs every refused
// packet); sanitizer reports still reach the real stderr.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/GBEvent.h"
#include "fuzz/FuzzSupport.h"
#include "msgDispatch/MsgDispatch.h"
#include "server/wire/PeerCodec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

MsgDispatch* g_dispatch = nullptr;
GBEventArg* g_arg = nullptr;
volatile std::uint8_t g_sink = 0;

// Touches every byte handed on, so that a payload reaching past its packet is caught.
void consume(const std::uint8_t* bytes, std::size_t size)
{
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) sum = static_cast<std::uint8_t>(sum + bytes[i]);
    g_sink = sum;
}

// Packets described by the input, framed by `encode`, then up to four bytes damaged.
template <class Encode>
Bytes packetsFromInput(FuzzedDataProvider& input, Encode&& encode)
{
    Bytes stream;
    const int count = input.ConsumeIntegralInRange(1, 6);
    for (int i = 0; i < count; ++i) {
        const auto mainCmdId = input.ConsumeIntegral<std::uint16_t>();
        const auto subCmdId = input.ConsumeIntegral<std::uint16_t>();
        const Bytes payload = input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange(0, 600));
        encode(mainCmdId, subCmdId, payload, stream);
    }
    const int damaged = input.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < damaged && !stream.empty(); ++i) {
        const auto at = input.ConsumeIntegralInRange<std::size_t>(0, stream.size() - 1);
        stream[at] ^= input.ConsumeIntegralInRange<std::uint8_t>(1, 255);
    }
    return stream;
}

// Hands `stream` to `deliver` in chunks whose sizes come from the input.
template <class Deliver>
void inChunks(FuzzedDataProvider& input, const Bytes& stream, Deliver&& deliver)
{
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::size_t chunk =
            std::min(stream.size() - at, input.ConsumeIntegralInRange<std::size_t>(1, IGC_SocketStream::MAX_RECV));
        deliver(stream.data() + at, chunk);
        at += chunk;
    }
}

void fuzzClientReceive(FuzzedDataProvider& input)
{
    MsgDispatch& dispatch = *g_dispatch;
    dispatch.closeLoginSocket();
    dispatch.closeGameSocket();
    const bool game = input.ConsumeBool();
    dispatch.setLoginState(game ? LOGIN_STATE_GAME : LOGIN_STATE_LOGIN);
    ClientSock& sock = game ? dispatch.gameSock() : dispatch.loginSock();

    // The client's first packet opens its receive chain; the peer codec reads it as a server.
    wire::PeerCodec server;
    PacketBuffer first;
    const std::size_t firstSize = sock.encryptBuffer(first, packet::layOutPlain(first, 1, 1, nullptr, 0));
    std::vector<wire::PeerPacket> ignored;
    server.feed(first, firstSize, ignored);

    const bool realPackets = input.ConsumeBool();
    const Bytes stream = realPackets
        ? packetsFromInput(input,
                           [&](std::uint16_t m, std::uint16_t s, const Bytes& p, Bytes& out) {
                               server.encode(m, s, p.data(), p.size(), out);
                           })
        : input.ConsumeBytes<std::uint8_t>(input.remaining_bytes() / 2);
    inChunks(input, stream, [&](const std::uint8_t* bytes, std::size_t size) {
        std::memcpy(g_arg->raw.rawData, bytes, size);
        g_arg->raw.rawSize = static_cast<std::uint32_t>(size);
        GBEvent::instance()->fire(GBEVENT_SOCKET_RECV, *g_arg);
    });
}

void fuzzServerReceive(FuzzedDataProvider& input)
{
    ClientSock client(ClientSock::Server::Login);
    wire::PeerCodec server;
    const bool realPackets = input.ConsumeBool();
    const Bytes stream = realPackets
        ? packetsFromInput(input,
                           [&](std::uint16_t m, std::uint16_t s, const Bytes& p, Bytes& out) {
                               PacketBuffer buffer;
                               const std::size_t size =
                                   client.encryptBuffer(buffer, packet::layOutPlain(buffer, m, s, p.data(), p.size()));
                               out.insert(out.end(), buffer, buffer + size);
                           })
        : input.ConsumeBytes<std::uint8_t>(input.remaining_bytes() / 2);
    std::vector<wire::PeerPacket> packets;
    Bytes replies;
    inChunks(input, stream, [&](const std::uint8_t* bytes, std::size_t size) {
        server.feed(bytes, size, packets);
        for (const auto& packet : packets) {
            consume(packet.payload.data(), packet.payload.size());
            server.encode(packet.command.wSubCmdID, packet.command.wMainCmdID, packet.payload.data(),
                          packet.payload.size(), replies);
        }
        packets.clear();
    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::keepReportsOnStderr();
    g_dispatch = new MsgDispatch([] { return std::time_t{1000}; });
    g_dispatch->setCommandHandler([](enLoginState, const CMD_Command&, const std::uint8_t* payload, std::size_t size) {
        consume(payload, size);
    });
    // A broken game stream would have the session worker reconnect behind the inputs, which
    // drive the framers directly; the streams are what is fuzzed here.
    g_dispatch->gameSock().setReconnect({});
    g_arg = new GBEventArg();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietStderr quiet;
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool())
        fuzzClientReceive(input);
    else
        fuzzServerReceive(input);
    return 0;
}
