// The whole desktop program at its busiest, offscreen, with the scripted player at the
// controls, each figure against the game's frame of 1/30 s:
//   - the frame work (the main thread's processor time to step and draw a frame) during the
//     deal, during a chi with two follow-up groups animating, and while the settlement's score
//     rolls up: the 99th percentile of each over the frame, target 0.15 or less;
//   - the time from the process's start to the usable start screen, and to the lobby after a
//     quick start, in a fresh process with its embedded servers (median of --runs=N, default 3).
// Every other hand is dealt so that the player is offered a chi that takes three groups (his
// two small ones and the one offered); he takes it or not by his seeded draw, so the program
// plays hands until it has seen one and a settlement (at most --hands=N, default 12).
//
// Prints one line per figure, "name: value", the ratios last; exits non-zero when a moment was
// never seen or the program failed.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/FrameBudget.h"
#include "host/autoplay/ScreenReader.h"
#include "host/autoplay/ScriptedPlayer.h"
#include "host/desktop/DesktopHost.h"
#include "protocol/GameProtocol.h"
#include "rules/Card.h"
#include "rules/GameLogic.h"
#include "server/ServerHost.h"
#include "tov/ActionItem.h"
#include "tov/ActionView.h"
#include "tov/GameEndView.h"
#include "tov/SceneView.h"
#include "tov/TableMessages.h"

namespace {

using Clock = std::chrono::steady_clock;
using autoplay::ScreenReader;
constexpr double kTarget = 0.15;

double secondsOf(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

std::string makeTempDir()
{
    char folder[] = "/tmp/zipai-bench-XXXXXX";
    return mkdtemp(folder) ? std::string(folder) + "/" : std::string();
}

// --- the deal ----------------------------------------------------------------------------

constexpr uint8_t small(int value) { return static_cast<uint8_t>(value); }
constexpr uint8_t big(int value) { return static_cast<uint8_t>(0x10 + value); }
constexpr uint16_t kChairs = 3;
constexpr std::size_t kHandCards = 20;
uint16_t chairAfter(uint16_t chair) { return static_cast<uint16_t>((chair + 1) % kChairs); }

// Hands in chair order, the banker's extra card, then the stock: the hands given, the stock
// beginning with `stockStart`, and the deck's other cards after it.
std::array<uint8_t, zipai_server::kDeckCards> deckOf(const std::array<std::vector<uint8_t>, kChairs>& hands,
                                                     uint8_t firstCard, const std::vector<uint8_t>& stockStart)
{
    std::vector<uint8_t> rest(CGameLogic::m_cbCardDataArray, CGameLogic::m_cbCardDataArray + DECK_CARD_COUNT);
    const auto use = [&rest](uint8_t card) { rest.erase(std::find(rest.begin(), rest.end(), card)); };
    std::array<uint8_t, zipai_server::kDeckCards> deck{};
    std::size_t at = 0;
    for (const std::vector<uint8_t>& hand : hands)
        for (uint8_t card : hand) deck[at++] = card, use(card);
    deck[at++] = firstCard;
    use(firstCard);
    for (uint8_t card : stockStart) deck[at++] = card, use(card);
    for (uint8_t card : rest) deck[at++] = card;
    return deck;
}

// The player holds two small ones, twos and threes and two big ones; the bots one card of each
// kind, so that they take nothing. The third small one reaches him from the chair before him:
// played by it when it deals, or turned from the stock for it. When the chair after him deals,
// its small one is the first card played and he may only peng it.
std::array<uint8_t, zipai_server::kDeckCards> chiDeal(uint16_t player, uint16_t banker)
{
    std::array<std::vector<uint8_t>, kChairs> hands;
    for (std::vector<uint8_t>& hand : hands)
        for (uint8_t index = 0; index < kHandCards; ++index) hand.push_back(indexToCard(index));
    hands[player] = {small(1), small(1), small(2), small(2), small(3),  small(3), big(1), big(1), small(4), small(5),
                     small(6), small(7), small(8), small(9), small(10), big(2),   big(3), big(4), big(5),   big(6)};
    const uint16_t after = chairAfter(player);
    const uint16_t before = chairAfter(after);
    std::vector<uint8_t> stock;
    const auto swapSmallOne = [&hands](uint16_t chair) {
        *std::find(hands[chair].begin(), hands[chair].end(), small(1)) = big(7);
    };
    if (banker == after) {
        swapSmallOne(before);
        stock = {small(1)};
    } else if (banker == player) {
        swapSmallOne(after);
        stock = {big(8), small(1)};
    }
    return deckOf(hands, big(10), stock);
}

// --- the moments -------------------------------------------------------------------------

struct Moment {
    const char* name;
    std::vector<double> work;  // seconds per frame
};

double percentile99(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(0.99 * static_cast<double>(values.size())))];
}

// The scripted player, with a clock on every frame of the moments measured. He stops after
// the hand in which all three were seen.
class MomentClock : public autoplay::FrameDriver {
public:
    MomentClock(autoplay::InputSink& input, const autoplay::PlayerPlan& plan) : m_player(input, plan) {}

    Verdict afterFrame(const autoplay::FrameFacts& facts) override
    {
        if (facts.stepped) classify(facts.workSeconds);
        const Verdict verdict = m_player.afterFrame(facts);
        if (verdict != Verdict::Continue || !allSeen()) return verdict;
        // The settlement seen last is left to roll to its end.
        const int ended = m_player.table().handsEnded();
        if (m_handsWhenSeen < 0) m_handsWhenSeen = ended;
        return ended > m_handsWhenSeen ? Verdict::Done : Verdict::Continue;
    }
    std::string report() const override { return m_player.report(); }
    const std::array<Moment, 3>& moments() const { return m_moments; }
    bool allSeen() const
    {
        return std::all_of(m_moments.begin(), m_moments.end(), [](const Moment& m) { return !m.work.empty(); });
    }

private:
    void classify(double work)
    {
        SceneView* table = ScreenReader::topmost<SceneView>();
        if (!table || table->hasHandedOver()) return;
        if (table->tableState() == SceneView::kStatePlaying && !table->isDealFinished())
            m_moments[0].work.push_back(work);
        const ActionItem* running = table->actionView() ? table->actionView()->runningItem() : nullptr;
        if (running && running->nKind == LM_CHI_BI && running->cbCount == ActionItem::kChiGroups)
            m_moments[1].work.push_back(work);
        GameEndView* settlement = table->gameEndView();
        if (settlement && ScreenReader::isShown(settlement) && settlement->displayText() != settlement->scoreText())
            m_moments[2].work.push_back(work);
    }

    autoplay::ScriptedPlayer m_player;
    std::array<Moment, 3> m_moments{Moment{"deal", {}}, Moment{"chi_with_two_follow_up_groups", {}},
                                    Moment{"settlement_rolling", {}}};
    int m_handsWhenSeen = -1;
};

// The servers in this process, dealing the chi hand every time.
class ChiServers {
public:
    bool start()
    {
        zipai_server::ServerHostOptions options;
        options.config.seed = 77;
        options.config.timing.botDelay = std::chrono::milliseconds(50);
        options.config.talk.handsPerMatchOffer = 0;
        options.config.accounts.credentials = zipai_server::kLightestCredentialLimits;
        // Every other hand is the chi deal; the hands between are the server's own shuffles, which
        // have winners and so settlements.
        options.tableObserver = [this](uint32_t userId, uint16_t, uint16_t sub, const zipai_server::TableState* state) {
            if (!state || !m_server) return;
            if (!m_firstDealt || (sub == protocol::SUB_S_GAME_END && (m_handsEnded++ % 2) == 1)) prepare(userId);
        };
        std::string error;
        if (!m_host.start(options, error)) {
            std::cerr << "table_moments: the servers cannot start: " << error << "\n";
            return false;
        }
        m_host.onGameThread([this](zipai_server::GameServer& server) { m_server = &server; });
        return true;
    }
    uint16_t loginPort() const { return m_host.loginPort(); }
    void stop() { m_host.stop(); }

private:
    // On the game server's thread: the next hand of the player's table is the chi deal.
    void prepare(uint32_t userId)
    {
        zipai_server::GameServer* server = m_server;
        const zipai_server::Table* table = server->tableOf(userId);
        if (!table) return;
        uint16_t player = 0;
        while (player < kChairs && table->isAutomatic(player)) ++player;
        if (player == kChairs) return;
        server->setPreparedDeck(chiDeal(player, table->banker()));
        m_firstDealt = true;
    }

    zipai_server::ServerHost m_host;
    std::atomic<zipai_server::GameServer*> m_server{nullptr};
    // Game thread only.
    bool m_firstDealt = false;
    int m_handsEnded = 0;
};

desktop::HostOptions offscreenOptions(const std::string& data)
{
    desktop::HostOptions options;
    options.offscreen = true;
    options.dataDir = data;
    options.screenshotDir = data + "screenshots";
    options.screenshotEvery = 1000000;
    return options;
}

int measureMoments(int hands)
{
    ChiServers servers;
    if (!servers.start()) return 1;
    const std::string data = makeTempDir();
    desktop::HostOptions options = offscreenOptions(data);
    options.embeddedServers = false;
    options.loginHost = "127.0.0.1";
    options.loginPort = servers.loginPort();
    options.speed = 8;
    autoplay::PlayerPlan plan;
    plan.hands = hands;
    plan.seed = 3;
    std::ostringstream out;
    desktop::DesktopHost host(options, out);
    MomentClock clock(host.input(), plan);
    host.setFrameDriver(&clock);
    const int exitCode = host.run();
    servers.stop();
    std::cout << clock.report();
    if (exitCode != 0) {
        std::cerr << out.str();
        return 1;
    }
    bool seenAll = true;
    for (const Moment& moment : clock.moments()) {
        const double p99 = percentile99(moment.work);
        std::printf("%s_frames: %zu\n%s_p99_frame_work_ms: %.3f\n", moment.name, moment.work.size(), moment.name,
                    p99 * 1000);
        std::printf("%s_p99_over_budget: %.4f (target %.2f%s)\n", moment.name, p99 / benchframe::kFrameBudget, kTarget,
                    moment.work.empty()                             ? ", NOT SEEN"
                        : p99 / benchframe::kFrameBudget <= kTarget ? ""
                                                                    : ", OVER");
        seenAll = seenAll && !moment.work.empty();
    }
    return seenAll ? 0 : 1;
}

// --- the start --------------------------------------------------------------------------

// Run in a fresh process: the program with its embedded servers, the player going in by quick
// start; prints the clock readings at the usable start screen and the lobby.
class StartWatch : public autoplay::FrameDriver {
public:
    StartWatch(autoplay::InputSink& input, const autoplay::PlayerPlan& plan) : m_player(input, plan) {}
    Verdict afterFrame(const autoplay::FrameFacts& facts) override
    {
        const Verdict verdict = m_player.afterFrame(facts);
        const std::vector<std::string>& reached = m_player.reached();
        for (; m_seen < reached.size(); ++m_seen)
            std::printf("reached\t%s\t%.6f\n", reached[m_seen].c_str(), secondsOf(Clock::now()));
        std::fflush(stdout);
        const bool inLobby = std::find(reached.begin(), reached.end(), "lobby") != reached.end();
        return inLobby ? Verdict::Done : verdict;
    }
    std::string report() const override { return {}; }

private:
    autoplay::ScriptedPlayer m_player;
    std::size_t m_seen = 0;
};

int startRun()
{
    const std::string data = makeTempDir();
    autoplay::PlayerPlan plan;
    plan.backToStart = false;
    std::ostringstream out;
    desktop::DesktopHost host(offscreenOptions(data), out);
    StartWatch watch(host.input(), plan);
    host.setFrameDriver(&watch);
    return host.run();
}

// One fresh process from fork to the start screen and the lobby, in seconds; false if it failed.
bool timeOneStart(const char* self, double& toStart, double& toLobby)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    const double launched = secondsOf(Clock::now());
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        execl(self, self, "--start-run", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    FILE* lines = fdopen(pipeEnds[0], "r");
    char line[256];
    toStart = toLobby = -1;
    while (lines && std::fgets(line, sizeof line, lines)) {
        char screen[64];
        double at = 0;
        if (std::sscanf(line, "reached\t%63[^\t]\t%lf", screen, &at) != 2) continue;
        const std::string name(screen);
        if (name == "start screen" && toStart < 0) toStart = at - launched;
        if (name == "lobby" && toLobby < 0) toLobby = at - launched;
    }
    if (lines) std::fclose(lines);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && toStart >= 0 && toLobby >= 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int measureStart(const char* self, int runs)
{
    std::vector<double> toStart, toLobby;
    for (int run = 0; run < runs; ++run) {
        double start = 0, lobby = 0;
        if (!timeOneStart(self, start, lobby)) {
            std::cerr << "table_moments: the start run failed\n";
            return 1;
        }
        toStart.push_back(start);
        toLobby.push_back(lobby);
    }
    std::printf("process_start_to_start_screen_s: %.3f\nprocess_start_to_lobby_after_quick_start_s: %.3f\n",
                median(toStart), median(toLobby));
    return 0;
}

int argument(int argc, char** argv, const char* name, int fallback)
{
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=') return std::atoi(argv[i] + length + 1);
    return fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (argc > 1 && std::strcmp(argv[1], "--start-run") == 0) return startRun();
    if (measureStart(argv[0], std::max(1, argument(argc, argv, "--runs", 3))) != 0) return 1;
    return measureMoments(std::max(1, argument(argc, argv, "--hands", 12)));
}
