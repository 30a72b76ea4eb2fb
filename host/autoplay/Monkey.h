#pragma once
// A random user: taps, long presses, drags, back keys, deletions, typed text of every kind and
// trips to the background, at random places of every screen, drawn from a seed. It does not
// look where it taps, so the events of a run are the seed's alone: a replay of the seed gives
// the same events at the same frames (its own frames, which stand still while it is away in
// the background). Its one look at the screen keeps the run going: a back
// key drawn while the bare start screen shows (which would end the program) is left out.
//
// Meanwhile it watches for what a user must never meet: a frame that takes longer than a
// second of work, a table that shows nothing new for longer than the server lets a turn last,
// a wait for the network that never ends. The first of them fails the run, with the seed and
// the last events delivered.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/autoplay/FrameDriver.h"
#include "host/autoplay/Hands.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace autoplay {

struct MonkeyPlan {
    // How long it plays, in game seconds (frames times the frame interval); a run faster than
    // real time plays them in less.
    double seconds = 60;
    std::uint64_t seed = 1;
    // The longest a frame's step and drawing may take of the main thread's processor time.
    double longestFrameWork = 1.0;
    // Real seconds a table may show nothing new (the server plays a silent player's turn
    // after its time-out), and a wait for the network may stay up.
    double longestStandstill = 60;
    // The events a failure shows.
    std::size_t remembered = 50;
};

class Monkey : public FrameDriver {
public:
    // Follows a back key in the events when it was drawn but left out.
    static const char* const kLeftOutBack;

    Monkey(InputSink& sink, MonkeyPlan plan);
    ~Monkey() override;

    Verdict afterFrame(const FrameFacts& facts) override;
    std::string report() const override;

    const std::string& failure() const { return m_failure; }
    // A check of what the run left behind (the accounts it played with) failed: the report then
    // says why, with the seed and the last events, as for a failure seen during the run.
    void failAfterTheRun(const std::string& why);
    // It played all of its time (a run the game ended early did not).
    bool finished() const { return m_finished; }
    std::size_t eventCount() const;
    // Every event delivered so far, as "frame N: what" (kept only when asked for).
    const std::vector<std::string>& allEvents() const;
    void keepAllEvents();
    std::vector<std::string> lastEvents() const;
    // The kinds of screen and popup seen (their classes), and the table scenes and
    // settlements shown: one each per hand.
    const std::set<std::string>& screensSeen() const { return m_screens; }
    int tablesSeen() const { return m_tables; }
    int settlementsSeen() const { return m_settlements; }

private:
    class RecordingSink;

    void planGesture();
    std::string randomText();
    engine::Vec2 randomPoint();
    bool backWouldQuit() const;
    // False with m_failure set once something a user must never meet is seen.
    bool watch(const FrameFacts& facts);
    void lookAround(engine::Scene* scene);
    void fail(const FrameFacts& facts, const std::string& why);

    MonkeyPlan m_plan;
    std::unique_ptr<RecordingSink> m_sink;
    Hands m_hands;
    std::mt19937_64 m_random;
    double m_gameSeconds = 0;
    double m_now = 0;
    // The monkey's own frames, which number its events: the frames stepped while it was not
    // away in the background.
    unsigned m_frame = 0;
    unsigned m_framesStepped = 0;
    // In the background until this real second; negative while in the foreground.
    double m_foregroundAt = -1;
    // What the table showed last, and since when (real seconds).
    const engine::Scene* m_watchedTable = nullptr;
    std::size_t m_tablePicture = 0;
    double m_tableSince = 0;
    double m_waitingSince = -1;
    const engine::Scene* m_lastTable = nullptr;
    bool m_settlementShown = false;
    std::set<std::string> m_screens;
    int m_tables = 0;
    int m_settlements = 0;
    std::string m_failure;
    bool m_failedAfterTheRun = false;
    bool m_finished = false;
};

}  // namespace autoplay
