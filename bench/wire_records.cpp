// Cost of writing and reading wire records through their field lists, against a plain copy
// of the same number of bytes.
//
// Prints each benchmark, then one line per record:
//   <record> <size> B: encode <time> ns, decode <time> ns vs memcpy <time> ns = <ratio>x, <ratio>x

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "protocol/GameProtocol.h"
#include "protocol/LoginProtocol.h"
#include "protocol/RoomProtocol.h"

using namespace protocol;

namespace {

CMD_GP_LogonByAccounts logon()
{
    CMD_GP_LogonByAccounts record;
    record.szAccounts = "player01";
    record.szPassword = std::string(32, 'd');
    return record;
}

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

template <class Record>
void BM_Encode(benchmark::State& state, Record record)
{
    for (auto _ : state) benchmark::DoNotOptimize(record.encode());
}

template <class Record>
void BM_Decode(benchmark::State& state, Record record)
{
    const std::vector<uint8_t> bytes = record.encode();
    for (auto _ : state) {
        Record out;
        if (!Record::decode(bytes.data(), bytes.size(), out)) state.SkipWithError("refused");
        benchmark::DoNotOptimize(out);
    }
}

template <class Record>
void BM_Memcpy(benchmark::State& state, Record record)
{
    const std::vector<uint8_t> bytes = record.encode();
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

#define WIRE_BENCH(name, make)                                         \
    BENCHMARK_CAPTURE(BM_Encode, name, make())->Name("encode/" #name); \
    BENCHMARK_CAPTURE(BM_Decode, name, make())->Name("decode/" #name); \
    BENCHMARK_CAPTURE(BM_Memcpy, name, make())->Name("memcpy/" #name)

WIRE_BENCH(CMD_GP_LogonByAccounts, logon);
WIRE_BENCH(CMD_GP_LogonSuccess, logonSuccess);
WIRE_BENCH(CMD_S_StatusPlay, statusPlay);
WIRE_BENCH(CMD_GP_ExchangeHistory, exchangeHistory);

// Keeps the console output and collects the times for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const size_t slash = name.find('/');
            if (slash == std::string::npos) continue;
            Times& times = m_times[name.substr(slash + 1)];
            const std::string kind = name.substr(0, slash);
            const double nanoseconds = run.GetAdjustedRealTime();
            if (kind == "encode") times.encode = nanoseconds;
            if (kind == "decode") times.decode = nanoseconds;
            if (kind == "memcpy") {
                times.copy = nanoseconds;
                const auto bytes = run.counters.find("bytes");
                if (bytes != run.counters.end()) times.bytes = static_cast<size_t>(bytes->second.value);
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [record, times] : m_times) {
            if (times.copy <= 0) continue;
            std::printf("%s %zu B: encode %.1f ns, decode %.1f ns vs memcpy %.1f ns = %.1fx, %.1fx\n", record.c_str(),
                        times.bytes, times.encode, times.decode, times.copy, times.encode / times.copy,
                        times.decode / times.copy);
        }
    }

private:
    struct Times {
        double encode = 0, decode = 0, copy = 0;
        size_t bytes = 0;
    };
    std::map<std::string, Times> m_times;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
