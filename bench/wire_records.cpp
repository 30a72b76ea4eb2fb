// Cost of writing and reading wire records through their field lists, against a plain copy
// of the same number of bytes.
//
// Each benchmark prints its time per record and two counters: the record's size in bytes
// and "x_memcpy", its time divided by that of a memcpy of as many bytes.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "protocol/GameProtocol.h"
#include "protocol/LoginProtocol.h"
#include "protocol/RoomProtocol.h"

using namespace protocol;

namespace {

using Clock = std::chrono::steady_clock;

CMD_GP_LogonByAccounts logon() { return {LOGON_MARK, LOGON_PLAZA_VERSION, "player01", std::string(32, 'd')}; }

CMD_GP_LogonSuccess logonSuccess()
{
    CMD_GP_LogonSuccess record;
    record.dwUserID = 1001;
    record.lGold = 5000;
    record.szTableText = "vip";
    record.szName = "player01";
    record.szPassword = std::string(32, 'd');
    return record;
}

CMD_S_StatusPlay statusPlay()
{
    CMD_S_StatusPlay record;
    record.lCellScore = 20;
    record.cbCardIndex.fill(1);
    record.cbDiscardCount = {3, 4, 5};
    return record;
}

CMD_GP_ExchangeHistory exchangeHistory()
{
    CMD_GP_ExchangeHistory record;
    record.records.resize(EXCHANGE_HISTORY_MAX);
    for (size_t i = 0; i < record.records.size(); ++i) record.records[i].lNumber = static_cast<int32_t>(i);
    return record;
}

// Nanoseconds of one memcpy of `size` bytes.
double copyNanoseconds(size_t size)
{
    constexpr int kCopies = 1 << 20;
    std::vector<uint8_t> from(size, 1), to(size);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kCopies; ++i) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kCopies;
}

// Runs `once` for every iteration and reports its time against a copy of `size` bytes.
template <class Body>
void measureAgainstCopy(benchmark::State& state, size_t size, Body once)
{
    const Clock::time_point start = Clock::now();
    for (auto _ : state) once();
    const double each = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
        static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["x_memcpy"] = each / copyNanoseconds(size);
}

template <class Record>
void BM_Encode(benchmark::State& state, Record record)
{
    measureAgainstCopy(state, record.encode().size(), [&] { benchmark::DoNotOptimize(record.encode()); });
}

template <class Record>
void BM_Decode(benchmark::State& state, Record record)
{
    const std::vector<uint8_t> bytes = record.encode();
    measureAgainstCopy(state, bytes.size(), [&] {
        Record out;
        if (!Record::decode(bytes.data(), bytes.size(), out)) state.SkipWithError("refused");
        benchmark::DoNotOptimize(out);
    });
}

#define WIRE_BENCH(name, make)                                         \
    BENCHMARK_CAPTURE(BM_Encode, name, make())->Name("encode/" #name); \
    BENCHMARK_CAPTURE(BM_Decode, name, make())->Name("decode/" #name)

WIRE_BENCH(CMD_GP_LogonByAccounts, logon);
WIRE_BENCH(CMD_GP_LogonSuccess, logonSuccess);
WIRE_BENCH(CMD_S_StatusPlay, statusPlay);
WIRE_BENCH(CMD_GP_ExchangeHistory, exchangeHistory);

}  // namespace

BENCHMARK_MAIN();
