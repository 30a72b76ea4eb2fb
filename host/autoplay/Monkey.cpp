#include "host/autoplay/Monkey.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>

#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "host/autoplay/ScreenReader.h"
#include "tov/GameEndView.h"
#include "tov/LevelChange.h"
#include "tov/SceneControl.h"
#include "tov/TimerView.h"
#include "ui/OpenGiftBox.h"
#include "ui/PromptBox.h"
#include "ui/StartLayer.h"
#include "ui/WaittingLayer.h"

namespace autoplay {

const char* const Monkey::kLeftOutBack = "(left out: the bare start screen would end the program)";

namespace {

constexpr float kDesignWidth = 854;
constexpr float kDesignHeight = 480;
// The band at the bottom of the table where the player's hand lies: drags from there play.
constexpr float kHandBandTop = 130;
// The screens are looked at every this many frames: often enough to see every popup.
constexpr unsigned kLookEvery = 5;

// What a user may type: words, numbers, Chinese, symbols, what a database or a format string
// would take for its own, bytes that are no UTF-8 at all, and far more than any field holds.
const char* const kTexts[] = {
    "player01",
    "13912345678",
    "123456",
    "字牌高手",
    "密码错误了吗",
    "' OR 1=1 --",
    "%s%s%n%x",
    "\\\"<>&;",
    "\xF0\x9F\x98\x80\xF0\x9F\x83\x8F",
    "\xFF\xFE\xC3\x28",
    "\t",
    "\n",
    "a\nb",
    " ",
};

std::size_t mix(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// A hash of what a table shows that changes when a card moves, appears or goes, or a text
// changes, but not when only the turn timer counts down.
void hashShown(const engine::Node* node, std::size_t depth, std::size_t& hash)
{
    if (!node->isVisible() || dynamic_cast<const TimerView*>(node)) return;
    const std::string picture = ScreenReader::pictureOf(node);
    if (!picture.empty()) hash = mix(mix(hash, depth), std::hash<std::string>()(picture));
    if (auto* label = dynamic_cast<const engine::LabelTTF*>(node))
        hash = mix(hash, std::hash<std::string>()(label->getString()));
    for (const engine::Node* child : node->getChildren()) hashShown(child, depth + 1, hash);
}

// Between hands the table waits for the player as long as he likes: a settlement, a prompt, a
// gift box or a level change over it is his to answer, and no hand moves meanwhile.
bool waitsForThePlayer(engine::Scene* table)
{
    return ScreenReader::topmost<GameEndView>(table) || ScreenReader::topmost<PromptBox>(table) ||
        ScreenReader::topmost<OpenGiftBox>(table) || ScreenReader::topmost<LevelChange>(table);
}

void collectScreens(const engine::Node* node, std::set<std::string>& screens)
{
    if (!node->isVisible()) return;
    if (dynamic_cast<const engine::Layer*>(node) || dynamic_cast<const engine::Scene*>(node)) {
        std::string name = ScreenReader::classOf(node);
        if (name.rfind("engine::", 0) != 0) screens.insert(std::move(name));
    }
    for (const engine::Node* child : node->getChildren()) collectScreens(child, screens);
}

}  // namespace

// Delivers to the host's input and remembers what went, numbered by frame.
class Monkey::RecordingSink : public InputSink {
public:
    RecordingSink(InputSink& target, std::size_t remembered, const unsigned& frame)
        : m_target(target), m_remembered(remembered), m_frame(frame)
    {
    }
    void deliver(const InputEvent& event) override
    {
        m_target.deliver(event);
        remember(describe(event));
    }
    // An event drawn but not delivered, with the reason.
    void leaveOut(const InputEvent& event, const std::string& why) { remember(describe(event) + " " + why); }

    std::size_t count() const { return m_count; }
    std::vector<std::string> last() const { return {m_last.begin(), m_last.end()}; }
    const std::vector<std::string>& all() const { return m_all; }
    void keepAll() { m_keepAll = true; }

private:
    void remember(const std::string& what)
    {
        ++m_count;
        std::string line = "frame " + std::to_string(m_frame) + ": " + what;
        if (m_keepAll) m_all.push_back(line);
        m_last.push_back(std::move(line));
        if (m_last.size() > m_remembered) m_last.pop_front();
    }

    InputSink& m_target;
    std::size_t m_remembered;
    const unsigned& m_frame;
    std::size_t m_count = 0;
    std::deque<std::string> m_last;
    bool m_keepAll = false;
    std::vector<std::string> m_all;
};

Monkey::Monkey(InputSink& sink, MonkeyPlan plan)
    : m_plan(plan),
      m_sink(std::make_unique<RecordingSink>(sink, plan.remembered, m_frame)),
      m_hands(*m_sink),
      m_random(plan.seed)
{
}

Monkey::~Monkey() = default;

std::size_t Monkey::eventCount() const { return m_sink->count(); }
const std::vector<std::string>& Monkey::allEvents() const { return m_sink->all(); }
void Monkey::keepAllEvents() { m_sink->keepAll(); }
std::vector<std::string> Monkey::lastEvents() const { return m_sink->last(); }

FrameDriver::Verdict Monkey::afterFrame(const FrameFacts& facts)
{
    m_now = facts.seconds;
    if (facts.stepped) {
        m_framesStepped = facts.frame;
        m_gameSeconds = facts.frame * engine::Director::instance().getAnimationInterval();
        if (!watch(facts)) return Verdict::Failed;
        if (m_gameSeconds >= m_plan.seconds) {
            m_finished = true;
            return Verdict::Done;
        }
    }
    // The user comes back after a while of real time. Whether the frames stopped meanwhile
    // depends on what the screen was (the loading screen has no background), so the monkey's
    // own frames do not run while it is away: its events stay the seed's.
    if (m_foregroundAt >= 0) {
        if (m_now < m_foregroundAt) return Verdict::Continue;
        m_foregroundAt = -1;
        m_sink->deliver(InputEvent::foreground());
        m_tableSince = m_now;
        if (m_waitingSince >= 0) m_waitingSince = m_now;
    }
    if (!facts.stepped) return Verdict::Continue;
    ++m_frame;
    m_hands.frame();
    if (!m_hands.busy()) planGesture();
    return Verdict::Continue;
}

engine::Vec2 Monkey::randomPoint()
{
    std::uniform_real_distribution<float> x(0, kDesignWidth);
    std::uniform_real_distribution<float> y(0, kDesignHeight);
    const float atX = x(m_random);
    return engine::Vec2(atX, y(m_random));
}

std::string Monkey::randomText()
{
    const std::size_t pick = m_random() % (std::size(kTexts) + 2);
    if (pick < std::size(kTexts)) return kTexts[pick];
    // Far longer than any field, or a run of random printable characters.
    const std::size_t length = pick == std::size(kTexts) ? 300 : 1 + m_random() % 20;
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(' ' + m_random() % 95);
    return text;
}

bool Monkey::backWouldQuit() const
{
    const StartLayer* start = ScreenReader::topmost<StartLayer>();
    return start && start->getDialogState() == StartLayer::kBare;
}

void Monkey::planGesture()
{
    const unsigned kind = static_cast<unsigned>(m_random() % 100);
    if (kind < 45) {
        m_hands.tap(randomPoint(), 1 + static_cast<int>(m_random() % 3));
    } else if (kind < 52) {
        m_hands.tap(randomPoint(), 20 + static_cast<int>(m_random() % 30));
    } else if (kind < 72) {
        // Half of the drags start in the hand's band and go up, the way a card is played.
        engine::Vec2 from = randomPoint();
        engine::Vec2 to = randomPoint();
        if (m_random() % 2) {
            from.y = std::min(from.y, kHandBandTop);
            to.y = std::max(to.y, kHandBandTop + 60);
        }
        m_hands.drag(from, to, 3 + static_cast<int>(m_random() % 15));
    } else if (kind < 82) {
        m_hands.type(randomText());
    } else if (kind < 87) {
        m_hands.deleteBackward(1 + static_cast<int>(m_random() % 10));
    } else if (kind < 93) {
        if (backWouldQuit())
            m_sink->leaveOut(InputEvent::back(), Monkey::kLeftOutBack);
        else
            m_sink->deliver(InputEvent::back());
    } else if (kind < 95) {
        const double away = 0.5 + static_cast<double>(m_random() % 20) / 10.0;
        m_sink->deliver(InputEvent::background());
        m_foregroundAt = m_now + away;
    } else {
        m_hands.pause(5 + static_cast<int>(m_random() % 55));
    }
    m_hands.pause(1 + static_cast<int>(m_random() % 8));
}

bool Monkey::watch(const FrameFacts& facts)
{
    if (facts.workSeconds > m_plan.longestFrameWork) {
        char why[96];
        std::snprintf(why, sizeof why, "frame %u took %.2f s of work", facts.frame, facts.workSeconds);
        fail(facts, why);
        return false;
    }
    if (facts.frame % kLookEvery != 0) return true;
    engine::Scene* scene = ScreenReader::scene();
    if (!scene) return true;
    lookAround(scene);

    if (ScreenReader::topmost<WaittingLayer>(scene)) {
        if (m_waitingSince < 0) m_waitingSince = m_now;
        if (m_now - m_waitingSince > m_plan.longestStandstill) {
            fail(facts, "a wait for the network stayed up for " + std::to_string(m_now - m_waitingSince) + " s");
            return false;
        }
    } else {
        m_waitingSince = -1;
    }

    if (!dynamic_cast<SceneControl*>(scene)) return true;
    std::size_t picture = 0;
    hashShown(scene, 0, picture);
    if (picture != m_tablePicture || scene != m_watchedTable || waitsForThePlayer(scene)) {
        m_watchedTable = scene;
        m_tablePicture = picture;
        m_tableSince = m_now;
    } else if (m_now - m_tableSince > m_plan.longestStandstill) {
        fail(facts, "the table showed nothing new for " + std::to_string(m_now - m_tableSince) + " s");
        return false;
    }
    return true;
}

void Monkey::lookAround(engine::Scene* scene)
{
    collectScreens(scene, m_screens);
    if (dynamic_cast<SceneControl*>(scene) && scene != m_lastTable) ++m_tables;
    m_lastTable = dynamic_cast<SceneControl*>(scene) ? scene : m_lastTable;
    const bool settlement = ScreenReader::topmost<GameEndView>(scene) != nullptr;
    if (settlement && !m_settlementShown) ++m_settlements;
    m_settlementShown = settlement;
}

void Monkey::fail(const FrameFacts& facts, const std::string& why)
{
    char when[64];
    std::snprintf(when, sizeof when, " at frame %u, %.1f s", facts.frame, facts.seconds);
    m_failure = why + when;
}

void Monkey::failAfterTheRun(const std::string& why)
{
    m_failure = why + ", found after the run";
    m_failedAfterTheRun = true;
}

std::string Monkey::report() const
{
    std::ostringstream out;
    out << "monkey (seed " << m_plan.seed << "): ";
    if (!m_failure.empty())
        out << "FAILED: " << m_failure << "\n";
    else if (!m_finished)
        out << "ended by the game after " << m_gameSeconds << " of " << m_plan.seconds << " game seconds\n";
    else
        out << "played " << m_plan.seconds << " game seconds\n";
    out << "  " << eventCount() << " events in " << m_framesStepped << " frames; " << m_tables << " table scenes, "
        << m_settlements << " settlements; " << m_screens.size() << " kinds of screen:";
    for (const std::string& screen : m_screens) out << " " << screen;
    out << "\n";
    if (m_failure.empty() && m_finished) return out.str();
    // After the run the screen is gone; what it showed has nothing to do with the fault.
    if (!m_failedAfterTheRun) out << "the screen:\n" << ScreenReader::describe();
    out << "last events (replay: --monkey with --autoplay-seed " << m_plan.seed << "):\n";
    for (const std::string& event : lastEvents()) out << "  " << event << "\n";
    return out.str();
}

}  // namespace autoplay
