// The random user let loose on the whole program: it must not crash, hang or leave a table
// standing, and afterwards every account it played with adds up in the servers' store. The
// run is 60 game seconds at twice real time; ZIPAI_MONKEY_SECONDS, ZIPAI_MONKEY_SEED and
// ZIPAI_MONKEY_SPEED make the long run of the README.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "GameRun.h"
#include "core/StoredSettings.h"
#include "host/autoplay/Monkey.h"
#include "protocol/LoginProtocol.h"

using autoplay::Monkey;
using autoplay::MonkeyPlan;

namespace {

unsigned long fromEnvironment(const char* name, unsigned long fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtoul(value, nullptr, 10) : fallback;
}

class MonkeyTest : public e2etest::GameRun {
protected:
    // Turns time out quickly, so a table the monkey leaves alone still moves on within seconds.
    static constexpr std::chrono::milliseconds kTurnTimeout{2000};

    void configure(zipai_server::ServerHostOptions& options) override
    {
        options.config.timing.outCardTimeout = kTurnTimeout;
        options.config.timing.operateTimeout = kTurnTimeout;
        options.config.timing.continueTimeout = kTurnTimeout;
        economy = options.config.economy;
        // What the servers did lately, for a failure to show beside the monkey's events.
        options.logger = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(handsMutex);
            serverLog.push_back(line);
            if (serverLog.size() > kServerLines) serverLog.pop_front();
        };
        options.goldObserver = [this](uint32_t userId, const zipai_server::GameServer::GoldMove& move) {
            std::lock_guard<std::mutex> lock(handsMutex);
            Ledger& ledger = hands[userId];
            ledger.goldMoved += move.gold;
            ledger.hands += move.source == zipai_server::GameServer::GoldMove::Source::Hand;
        };
    }

    MonkeyPlan plan(double seconds, std::uint64_t seed) const
    {
        MonkeyPlan plan;
        plan.seconds = seconds;
        plan.seed = seed;
        plan.longestStandstill = 10 * std::chrono::duration<double>(kTurnTimeout).count();
        return plan;
    }

    int letLoose(const MonkeyPlan& monkeyPlan, double speed, bool keepEvents = false,
                 const std::string& dataFolder = {})
    {
        desktop::HostOptions options = clientOptions(speed);
        if (!dataFolder.empty()) options.dataDir = dataFolder;
        return play(
            [monkeyPlan, keepEvents](autoplay::InputSink& input) {
                auto monkey = std::make_unique<Monkey>(input, monkeyPlan);
                if (keepEvents) monkey->keepAllEvents();
                return monkey;
            },
            options);
    }
    Monkey& monkey() const { return *static_cast<Monkey*>(driver()); }
    std::string lastServerLines()
    {
        std::lock_guard<std::mutex> lock(handsMutex);
        std::string lines = "the servers' last lines:\n";
        for (const std::string& line : serverLog) lines += "  " + line + "\n";
        return lines;
    }

    // Once the client is gone its table plays the hand out for it; the stake is freed then.
    zipai_server::Account settledAccount(uint32_t userId)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;) {
            auto account = servers.store().findById(userId);
            if (!account) return {};
            if (account->heldGold == 0 || std::chrono::steady_clock::now() > deadline) return *account;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // Whole, nothing held, and the gold what the account started with plus what the game
    // server moved (its hands with their task rewards, gift boxes, relief) and what its phone
    // binding and its exchanges for gold paid at the login server.
    void auditAccount(uint32_t userId)
    {
        SCOPED_TRACE("user " + std::to_string(userId));
        const zipai_server::Account account = settledAccount(userId);
        ASSERT_EQ(account.userId, userId) << "the account row is gone";
        EXPECT_FALSE(account.name.empty());
        EXPECT_FALSE(account.credential.empty());
        EXPECT_EQ(account.heldGold, 0) << "a stake is left held";
        EXPECT_GE(account.coupons, 0);
        EXPECT_LE(account.gamesWon, account.gamesPlayed);
        for (int32_t fragments : account.fragments) EXPECT_GE(fragments, 0);

        Ledger ledger;
        {
            std::lock_guard<std::mutex> lock(handsMutex);
            ledger = hands[userId];
        }
        EXPECT_EQ(account.gamesPlayed, ledger.hands) << "every recorded hand once";
        int64_t expected = economy.startingGold + ledger.goldMoved;
        if (account.phoneRewarded) expected += economy.phoneBindReward;
        const auto history = servers.store().exchangeHistory(userId, 1000);
        ASSERT_TRUE(history);
        for (const zipai_server::ExchangeEntry& entry : *history)
            if (entry.kind == protocol::HISTORY_GOLD) expected += int64_t{entry.value} * economy.goldPerCoupon;
        EXPECT_EQ(account.gold, expected)
            << ledger.hands << " hands and the game server's rewards moved " << ledger.goldMoved;
    }

    struct Ledger {
        int64_t goldMoved = 0;
        int32_t hands = 0;
    };
    zipai_server::Economy economy;
    static constexpr std::size_t kServerLines = 60;
    std::mutex handsMutex;
    std::map<uint32_t, Ledger> hands;
    std::deque<std::string> serverLog;
};

TEST_F(MonkeyTest, ARandomUserNeitherCrashesNorHangsTheGameAndEveryAccountAddsUp)
{
    const double seconds = static_cast<double>(fromEnvironment("ZIPAI_MONKEY_SECONDS", 60));
    const std::uint64_t seed = fromEnvironment("ZIPAI_MONKEY_SEED", 6);
    const double speed = static_cast<double>(fromEnvironment("ZIPAI_MONKEY_SPEED", 2));
    ASSERT_EQ(letLoose(plan(seconds, seed), speed), 0) << output() << lastServerLines();
    ASSERT_TRUE(monkey().finished()) << output() << lastServerLines();
    std::cout << monkey().report();
    EXPECT_GT(monkey().eventCount(), seconds) << "it kept its hands busy";

    std::vector<uint32_t> players;
    {
        std::lock_guard<std::mutex> lock(handsMutex);
        for (const auto& entry : hands) players.push_back(entry.first);
    }
    // The account the client saved, even when it never sat down.
    if (auto saved = servers.store().findByName(stored_settings::account()))
        if (std::find(players.begin(), players.end(), saved->userId) == players.end()) players.push_back(saved->userId);
    for (uint32_t userId : players) auditAccount(userId);
    // An account that does not add up is replayed from the seed like a fault seen in the run.
    if (HasFailure()) {
        monkey().failAfterTheRun("an account does not add up");
        ADD_FAILURE() << monkey().report() << lastServerLines();
    }
}

// Whether a back key is left out depends on what the screen shows at that moment (the loading
// takes its own real time); the events drawn do not.
std::vector<std::string> drawn(std::vector<std::string> events)
{
    const std::string leftOut = std::string(" ") + Monkey::kLeftOutBack;
    for (std::string& event : events)
        if (event.size() > leftOut.size() && event.compare(event.size() - leftOut.size(), leftOut.size(), leftOut) == 0)
            event.resize(event.size() - leftOut.size());
    return events;
}

TEST_F(MonkeyTest, AReplayOfTheSeedDeliversTheSameEventsAtTheSameFrames)
{
    const MonkeyPlan short_ = plan(8, 99);
    ASSERT_EQ(letLoose(short_, 4, true, data.file("first")), 0) << output();
    const std::vector<std::string> first = monkey().allEvents();
    ASSERT_EQ(letLoose(short_, 4, true, data.file("second")), 0) << output();
    const std::vector<std::string>& second = monkey().allEvents();
    ASSERT_GT(first.size(), 20u);
    // A run ends after its game seconds; where the frames ran on while the monkey was away in
    // the background, it had fewer frames of its own, so one list may end before the other.
    const std::vector<std::string> once = drawn(first);
    const std::vector<std::string> again = drawn(second);
    const auto apart = std::mismatch(once.begin(), once.end(), again.begin(), again.end());
    EXPECT_TRUE(apart.first == once.end() || apart.second == again.end())
        << "event " << (apart.first - once.begin()) << ": \"" << (apart.first == once.end() ? "(none)" : *apart.first)
        << "\" then, \"" << (apart.second == again.end() ? "(none)" : *apart.second) << "\" now";
    // The ring a failure prints is the end of the same list.
    const std::vector<std::string> last = monkey().lastEvents();
    ASSERT_EQ(last.size(), 50u);
    EXPECT_TRUE(std::equal(last.begin(), last.end(), second.end() - 50));
}

// The desktop program's own monkey, as --monkey and --autoplay-seed ask for it.
TEST_F(MonkeyTest, TheProgramLetsItsOwnMonkeyLooseForTheSecondsAskedFor)
{
    desktop::HostOptions options = clientOptions(4);
    options.monkeySeconds = 4;
    options.autoplaySeed = 31;
    std::ostringstream out;
    int exitCode = 0;
    {
        desktop::DesktopHost host(options, out);
        exitCode = host.run();
    }
    EXPECT_EQ(exitCode, 0) << out.str();
    EXPECT_NE(out.str().find("monkey (seed 31): played 4 game seconds"), std::string::npos) << out.str();
}

// The monkey as the host drives it, but told by its clock that one frame, known in advance,
// took 1.5 s of work: the fault it watches for, forced.
class LongFrameAt : public autoplay::FrameDriver {
public:
    LongFrameAt(std::unique_ptr<Monkey> monkey, unsigned frame) : m_monkey(std::move(monkey)), m_frame(frame) {}
    Verdict afterFrame(const autoplay::FrameFacts& facts) override
    {
        autoplay::FrameFacts told = facts;
        if (facts.stepped && facts.frame == m_frame) told.workSeconds = 1.5;
        return m_monkey->afterFrame(told);
    }
    std::string report() const override { return m_monkey->report(); }
    const Monkey& monkey() const { return *m_monkey; }

private:
    std::unique_ptr<Monkey> m_monkey;
    unsigned m_frame;
};

TEST_F(MonkeyTest, AFailedRunPrintsItsSeedAndLastEventsAndTheSeedReplaysThem)
{
    constexpr unsigned kLongFrame = 150;
    MonkeyPlan failing = plan(20, 77);
    failing.remembered = 10;
    const LongFrameAt* forced = nullptr;
    desktop::HostOptions options = clientOptions(4);
    options.dataDir = data.file("failing");
    ASSERT_EQ(play(
                  [&](autoplay::InputSink& input) {
                      auto driver = std::make_unique<LongFrameAt>(std::make_unique<Monkey>(input, failing), kLongFrame);
                      forced = driver.get();
                      return driver;
                  },
                  options),
              3)
        << output();
    const std::string printed = output();
    EXPECT_NE(printed.find("monkey (seed 77): FAILED: frame 150 took 1.50 s of work at frame 150"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("the screen:\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("replay: --monkey with --autoplay-seed 77"), std::string::npos) << printed;
    const std::vector<std::string> last = forced->monkey().lastEvents();
    const std::size_t delivered = forced->monkey().eventCount();
    ASSERT_EQ(last.size(), 10u);
    ASSERT_GT(delivered, last.size()) << "the report shows the end of a longer run";
    for (const std::string& event : last) EXPECT_NE(printed.find("  " + event + "\n"), std::string::npos) << event;

    // The seed again, with nothing forced: the same events up to the failure.
    MonkeyPlan replay = failing;
    replay.seconds = kLongFrame / 30.0 + 2;
    ASSERT_EQ(letLoose(replay, 4, true, data.file("replay")), 0) << output();
    const std::vector<std::string>& all = monkey().allEvents();
    ASSERT_GE(all.size(), delivered);
    const auto end = all.begin() + static_cast<std::ptrdiff_t>(delivered);
    EXPECT_EQ(drawn({end - static_cast<std::ptrdiff_t>(last.size()), end}), drawn(last));

    // An account found corrupt once the run is over is reported the same way, without a screen
    // that is long gone.
    monkey().failAfterTheRun("user 10001 holds a stake");
    const std::string afterwards = monkey().report();
    EXPECT_NE(afterwards.find("monkey (seed 77): FAILED: user 10001 holds a stake, found after the run"),
              std::string::npos)
        << afterwards;
    EXPECT_EQ(afterwards.find("the screen:"), std::string::npos) << afterwards;
    for (const std::string& event : monkey().lastEvents())
        EXPECT_NE(afterwards.find("  " + event + "\n"), std::string::npos) << event;
}

}  // namespace
