// Cost of the packet scramble against a plain copy of the same bytes, and the heap
// allocations made per packet on the client's send and receive paths (expected: none).
//
// Prints each benchmark, then one line per packet size:
//   encode+decode <size> B: <time> ns vs memcpy <time> ns = <ratio>x
// and the allocations per packet of every benchmark as its "allocs/packet" counter.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "net/PacketAssembler.h"
#include "net/PacketCipher.h"
#include "net/TcpNetwork.h"

namespace {
std::atomic<std::size_t> g_allocations{0};
}

// The replacement pair is malloc/free underneath; the compiler cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

// Payload sizes: empty, small records, a typical table message, the largest packet.
constexpr int PAYLOAD_SIZES[] = {0, 76, 504, static_cast<int>(packet::MAX_PAYLOAD)};

std::vector<std::uint8_t> payloadOf(std::size_t size)
{
    std::vector<std::uint8_t> payload(size);
    for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return payload;
}

// Reports the allocations made inside the timed loop, per packet.
class AllocationMeter {
public:
    explicit AllocationMeter(benchmark::State& state) : m_state(state), m_start(g_allocations.load()) {}
    ~AllocationMeter()
    {
        const double packets = static_cast<double>(m_state.iterations());
        m_state.counters["allocs/packet"] = packets > 0 ? double(g_allocations.load() - m_start) / packets : 0.0;
    }

private:
    benchmark::State& m_state;
    std::size_t m_start;
};

// Times `perPacket` (which handles one packet and returns its size on the wire) and reports
// bytes per second and allocations per packet.
template <class PerPacket>
void measurePerPacket(benchmark::State& state, PerPacket&& perPacket)
{
    std::size_t size = 0;
    {
        AllocationMeter meter(state);
        for (auto _ : state) size = perPacket();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

std::vector<std::uint8_t> payloadArg(const benchmark::State& state)
{
    return payloadOf(static_cast<std::size_t>(state.range(0)));
}

void BM_Memcpy(benchmark::State& state)
{
    const auto source = payloadOf(packet::HEADER_SIZE + static_cast<std::size_t>(state.range(0)));
    PacketBuffer target;
    measurePerPacket(state, [&] {
        std::memcpy(target, source.data(), source.size());
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
        return source.size();
    });
}

// One packet from plain bytes on one end to plain bytes on the other: the sender's scramble
// and the receiver's unscramble with its check, chains in step.
void BM_EncodeDecode(benchmark::State& state)
{
    const auto payload = payloadArg(state);
    std::uint8_t sendRound = 0, recvRound = 0;
    std::uint32_t sendKey = packet_cipher::firstPacketKey(), recvKey = sendKey;
    PacketBuffer buffer;
    measurePerPacket(state, [&] {
        const std::size_t size = packet::layOutPlain(buffer, 1, 2, payload.data(), payload.size());
        packet_cipher::scramble(buffer, size, sendRound, sendKey);
        if (!packet_cipher::unscramble(buffer, size, recvRound, recvKey)) state.SkipWithError("check code");
        benchmark::DoNotOptimize(buffer);
        return size;
    });
}

// The client's send path up to the socket: lay out and scramble (sendData minus the send).
void BM_ClientSend(benchmark::State& state)
{
    const auto payload = payloadArg(state);
    ClientSock client(ClientSock::Server::Game);
    PacketBuffer buffer;
    measurePerPacket(state, [&] {
        const std::size_t size =
            client.encryptBuffer(buffer, packet::layOutPlain(buffer, 1, 2, payload.data(), payload.size()));
        benchmark::DoNotOptimize(buffer);
        return size;
    });
}

// The client's receive path for bytes a server framed: reassembly and unscrambling. The
// server's framing is inside the loop, since the chains must stay in step.
void BM_ClientReceive(benchmark::State& state)
{
    const auto payload = payloadArg(state);
    ClientSock client(ClientSock::Server::Game);
    PacketBuffer first;
    client.encryptBuffer(first, packet::layOutPlain(first, 1, 1, nullptr, 0));
    // The server's send state after the client's first packet.
    std::uint8_t serverRound = 0;
    std::uint32_t serverKey = packet_cipher::firstPacketKey();
    PacketAssembler assembler(81920, packet::MAX_PACKET);
    PacketBuffer wire;
    std::int64_t decoded = 0;
    measurePerPacket(state, [&] {
        const std::size_t size = packet::layOutPlain(wire, 1, 2, payload.data(), payload.size());
        packet_cipher::scramble(wire, size, serverRound, serverKey);
        assembler.feed(wire, size, [&](PacketBuffer& packet, std::size_t packetSize) {
            decoded += client.crevasseBuffer(packet, packetSize) != 0;
        });
        return size;
    });
    if (decoded != state.iterations()) state.SkipWithError("a packet was refused");
}

BENCHMARK(BM_Memcpy)->ArgsProduct({{PAYLOAD_SIZES[0], PAYLOAD_SIZES[1], PAYLOAD_SIZES[2], PAYLOAD_SIZES[3]}});
BENCHMARK(BM_EncodeDecode)->ArgsProduct({{PAYLOAD_SIZES[0], PAYLOAD_SIZES[1], PAYLOAD_SIZES[2], PAYLOAD_SIZES[3]}});
BENCHMARK(BM_ClientSend)->ArgsProduct({{PAYLOAD_SIZES[0], PAYLOAD_SIZES[1], PAYLOAD_SIZES[2], PAYLOAD_SIZES[3]}});
BENCHMARK(BM_ClientReceive)->ArgsProduct({{PAYLOAD_SIZES[0], PAYLOAD_SIZES[1], PAYLOAD_SIZES[2], PAYLOAD_SIZES[3]}});

// Keeps the console output and collects the per-packet times for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            if (slash == std::string::npos || run.error_occurred) continue;
            const std::string family = name.substr(0, slash);
            const int payload = std::atoi(name.c_str() + slash + 1);
            m_nanoseconds[family][payload] = run.GetAdjustedRealTime();
        }
    }

    void printRatios() const
    {
        std::printf("\n");
        for (const char* family : {"BM_EncodeDecode", "BM_ClientSend", "BM_ClientReceive"}) {
            const auto cipher = m_nanoseconds.find(family);
            const auto copy = m_nanoseconds.find("BM_Memcpy");
            if (cipher == m_nanoseconds.end() || copy == m_nanoseconds.end()) continue;
            for (const auto& [payload, nanoseconds] : cipher->second) {
                const auto base = copy->second.find(payload);
                if (base == copy->second.end() || base->second <= 0) continue;
                std::printf("%-16s %5zu B packet: %9.1f ns vs memcpy %7.1f ns = %6.1fx\n", family + 3,
                            packet::HEADER_SIZE + static_cast<std::size_t>(payload), nanoseconds, base->second,
                            nanoseconds / base->second);
            }
        }
    }

private:
    std::map<std::string, std::map<int, double>> m_nanoseconds;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
