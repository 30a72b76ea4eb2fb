// Many hands in one client process: the scripted player sits at a table and plays hand after
// hand, and at the same moment of every hand (the deal shown, the table standing still) the
// process's resident memory, the engine's live nodes and textures and the notification
// observers are taken. The audio device decodes a sound the first time it is played and keeps
// it, and a player hears the rarer voices only after many hands: a bounded cache that would look
// like growth for a hundred hands. So the run decodes every sound before it starts, as a long
// game ends up doing, and the cache's size is printed with each sample. The first third of the
// hands is the warm-up; after it nothing may grow. A count raised for one sample by what stood
// over the table at that moment is no growth, a count that stays up is: for nodes, textures and
// observers the later half's median may not exceed the earlier half's, nor may the last samples
// all stand above the earlier half's highest. Memory does not come and go like that: the later
// half's highest may not exceed the earlier half's. Textures and observers must match exactly;
// the nodes may differ by what the deal put on the table (a wei or ti shown at once), and memory
// by what the allocator keeps of pools it grew once, so both have a small allowance.
//
// CI plays 30 hands; ZIPAI_SOAK_HANDS asks for more (the long run is 300, see the README).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "GameRun.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/Texture.h"
#include "host/autoplay/ScreenReader.h"
#include "host/autoplay/ScriptedPlayer.h"
#include "host/desktop/MemoryUsage.h"
#include "tests/support/TestAccounts.h"
#include "tov/ActionView.h"
#include "tov/SceneView.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZIPAI_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZIPAI_ADDRESS_SANITIZER 1
#endif
#endif

using autoplay::FrameDriver;
using autoplay::ScreenReader;
using autoplay::ScriptedPlayer;

namespace {

constexpr int kCiHands = 30;
constexpr int kLeastSamples = 6;
constexpr double kMemoryAllowance = 0.05;
constexpr double kNodeAllowance = 0.05;

int soakHands()
{
    const char* asked = std::getenv("ZIPAI_SOAK_HANDS");
    const int hands = asked ? std::atoi(asked) : 0;
    return hands >= kLeastSamples ? hands : kCiHands;
}

struct Sample {
    int hand = 0;
    std::size_t residentBytes = 0;
    std::size_t decodedSoundBytes = 0;
    std::size_t nodes = 0;
    std::size_t textures = 0;
    std::size_t observers = 0;
};

// The allocator keeps what freed buffers held for its next allocations: handed back first, the
// resident set counts live memory only.
std::size_t residentAfterTrim()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    return desktop::MemoryUsage::residentBytes().value_or(0);
}

// The scripted player, watched: one sample per hand, once its deal stands on the screen.
class SoakWatch : public FrameDriver {
public:
    SoakWatch(autoplay::InputSink& input, const autoplay::PlayerPlan& plan) : m_player(input, plan) {}

    Verdict afterFrame(const autoplay::FrameFacts& facts) override
    {
        if (!m_soundsDecoded) m_soundsDecoded = decodeEverySound();
        const Verdict verdict = m_player.afterFrame(facts);
        const int hand = m_player.table().handsEnded() + 1;
        if (hand > m_sampledHand && dealStandsStill()) {
            m_sampledHand = hand;
            m_samples.push_back(Sample{hand, residentAfterTrim(), engine::AudioEngine::instance().decodedEffectBytes(),
                                       engine::Node::liveCount(), engine::Texture::liveCount(),
                                       engine::NotificationCenter::instance().totalObserverCount()});
        }
        return verdict;
    }
    std::string report() const override { return m_player.report(); }

    const ScriptedPlayer& player() const { return m_player; }
    const std::vector<Sample>& samples() const { return m_samples; }

private:
    // Every sound the game can play, into the audio device's cache. False while the game's
    // resources are not found yet.
    static bool decodeEverySound()
    {
        const std::string root = engine::FileUtils::instance().resourceRoot();
        if (root.empty()) return false;
        const std::string folder = root + "music/";
        std::error_code error;
        std::filesystem::directory_iterator files(folder, error);
        if (error) return false;
        for (const std::filesystem::directory_entry& file : files)
            if (file.is_regular_file())
                engine::AudioEngine::instance().preloadEffect(folder + file.path().filename().string());
        return true;
    }

    // The deal shown and nothing moving: every hand's table is much the same then, but for the
    // few cards the deal put down at once.
    static bool dealStandsStill()
    {
        SceneView* table = ScreenReader::topmost<SceneView>();
        if (!table || !ScreenReader::acceptsTouches() || table->tableState() != SceneView::kStatePlaying ||
            !table->isDealFinished())
            return false;
        const ActionView* actions = table->actionView();
        return actions && actions->isIdle() && actions->queuedCount() == 0 && !actions->runningItem();
    }

    ScriptedPlayer m_player;
    std::vector<Sample> m_samples;
    int m_sampledHand = 0;
    bool m_soundsDecoded = false;
};

class SoakTest : public e2etest::GameRun {
protected:
    void configure(zipai_server::ServerHostOptions& options) override
    {
        options.config.timing.botDelay = std::chrono::milliseconds(50);
        // A player who keeps his room through hundreds of hands: a rich one in a cheap room,
        // gold far from either of its bounds.
        options.config.economy.levelThresholds = {1000, 10000, 50000, 100000, 500000, 1000000000, 2000000000};
        options.config.economy.cellScores = {10, 10, 10, 10, 10, 10, 10, 10};
    }
};

template <class Field>
std::size_t highest(const std::vector<Sample>& samples, std::size_t from, std::size_t to, Field field)
{
    std::size_t top = 0;
    for (std::size_t i = from; i < to; ++i) top = std::max(top, samples[i].*field);
    return top;
}

template <class Field>
std::size_t median(const std::vector<Sample>& samples, std::size_t from, std::size_t to, Field field)
{
    std::vector<std::size_t> values;
    for (std::size_t i = from; i < to; ++i) values.push_back(samples[i].*field);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

template <class Field>
std::size_t lowest(const std::vector<Sample>& samples, std::size_t from, std::size_t to, Field field)
{
    std::size_t low = samples[from].*field;
    for (std::size_t i = from; i < to; ++i) low = std::min(low, samples[i].*field);
    return low;
}

// The count the earlier half of the samples settled at stays where it was in the later half,
// `allowance` aside.
template <class Field>
void expectSettled(const std::vector<Sample>& samples, Field field, double allowance, const char* what)
{
    const std::size_t half = samples.size() / 2;
    const std::size_t all = samples.size();
    const std::size_t ending = std::min<std::size_t>(3, all - half);
    EXPECT_LE(static_cast<double>(median(samples, half, all, field)),
              static_cast<double>(median(samples, 0, half, field)) * (1 + allowance))
        << what << ": the later hands' median is higher";
    EXPECT_LE(static_cast<double>(lowest(samples, all - ending, all, field)),
              static_cast<double>(highest(samples, 0, half, field)) * (1 + allowance))
        << what << ": the last hands all stand above the earlier hands' highest";
}

TEST_F(SoakTest, HandAfterHandNothingGrows)
{
    zipai_server::NewAccount account = supporttest::testAccount("soaker", "soak-pw");
    account.gold = 500000000;
    supporttest::createAccount(servers.store(), account);
    autoplay::PlayerPlan plan;
    plan.entry = autoplay::PlayerPlan::Entry::AccountLogin;
    plan.account = "soaker";
    plan.password = "soak-pw";
    plan.hands = soakHands();
    plan.seed = 11;
    SoakWatch* watch = nullptr;
    const int exitCode = play(
        [&](autoplay::InputSink& input) {
            auto made = std::make_unique<SoakWatch>(input, plan);
            watch = made.get();
            return made;
        },
        clientOptions(16));
    ASSERT_EQ(exitCode, 0) << output();

    std::vector<Sample> samples = watch->samples();
    constexpr double kMiB = 1024.0 * 1024.0;
    std::cout << watch->report() << "hand  resident MiB  of it decoded sounds  nodes  textures  observers\n";
    for (const Sample& s : samples)
        std::cout << s.hand << "  " << s.residentBytes / kMiB << "  " << s.decodedSoundBytes / kMiB << "  " << s.nodes
                  << "  " << s.textures << "  " << s.observers << "\n";
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 3));
    ASSERT_GE(samples.size(), static_cast<std::size_t>(kLeastSamples) / 2) << "too few hands were sampled";
    const std::size_t half = samples.size() / 2;
    const std::size_t all = samples.size();
    expectSettled(samples, &Sample::nodes, kNodeAllowance, "live nodes");
    expectSettled(samples, &Sample::textures, 0.0, "textures");
    expectSettled(samples, &Sample::observers, 0.0, "observers");
#ifndef ZIPAI_ADDRESS_SANITIZER
    // (Under the address sanitizer freed memory waits in its quarantine: the resident set says
    // little about the program's own.)
    const double earlierMemory = static_cast<double>(highest(samples, 0, half, &Sample::residentBytes));
    EXPECT_LE(static_cast<double>(highest(samples, half, all, &Sample::residentBytes)),
              earlierMemory * (1 + kMemoryAllowance));
#endif
}

}  // namespace
