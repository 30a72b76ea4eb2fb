/*
 * Checks on which frame scheduled callbacks run, in what order, and what happens when they change
 * the schedule while it is running. The first tests drive a bare scheduler with made-up frame
 * times and use the addresses of plain ints as targets. The later ones go through a running
 * director, where being in the scene also decides whether a node's callbacks run. Expected frames
 * assume steps of 1/30 s, so 0.1 s is three frames.
 */
#include "DirectorFixture.h"

#include "engine/ActionInterval.h"
#include "engine/Scheduler.h"

using namespace engine;
using enginetest::CountedNode;
using enginetest::kFrame;

namespace {

// Runs `frames` frames of 1/30 s on a standalone scheduler, recording the frame numbers on
// which the callback under test ran.
struct FrameClock {
    Scheduler scheduler;
    int frame = 0;
    std::vector<int> fired;

    Scheduler::Callback recorder()
    {
        // The callback holds a pointer to this clock, so the clock must not be copied or moved
        // once it is scheduled.
        return [this](float) { fired.push_back(frame); };
    }
    void run(int frames, float delta = kFrame)
    {
        for (int i = 0; i < frames; ++i) {
            // Counted before the update, so the first update is frame 1 and a 0.1 s timer first
            // fires on frame 3.
            ++frame;
            scheduler.update(delta);
        }
    }
};

// Only the address matters: it identifies the owner of a timer, and the value is not used.
const int kTarget = 0;

struct TimerCase {
    const char* name;
    float interval;
    // Runs after the first one, so 2 means three runs and 0 means one.
    unsigned repeat;
    float delay;
    std::vector<int> expectedFrames;
};

TEST(Scheduler, IntervalsRepeatCountsAndDelaysFireOnTheirExactFrames)
{
    // Time left over after a run carries into the next interval: 0.05 s is 1.5 frames, so runs
    // fall on frames 2, 3, 5, 6. A delay replaces the first interval: 0.25 s ends at 7.5 frames,
    // so the first run is on frame 8, and 0.2 s more ends at 13.5, giving frame 14. Sums like
    // three times 1/30 must count as 0.1 despite float rounding, or runs would slip a frame.
    const std::vector<TimerCase> cases = {
        {"every 0.1 s", 0.1f, Scheduler::kRepeatForever, 0, {3, 6, 9, 12, 15}},
        {"every 0.05 s", 0.05f, Scheduler::kRepeatForever, 0, {2, 3, 5, 6, 8, 9, 11, 12, 14, 15}},
        {"repeat 2 runs three times", 0.1f, 2, 0, {3, 6, 9}},
        {"delay then interval", 0.2f, 1, 0.25f, {8, 14}},
        {"once after a delay", 0, 0, 0.2f, {6}},
        {"every frame after a delay", 0, 3, 0.3f, {9, 10, 11, 12}},
        {"every frame", 0, Scheduler::kRepeatForever, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.name);
        FrameClock clock;
        clock.scheduler.schedule(&kTarget, "timer", clock.recorder(), c.interval, c.repeat, c.delay, false);
        clock.run(15);
        EXPECT_EQ(clock.fired, c.expectedFrames);
    }
}

TEST(Scheduler, ALongFrameRunsEveryIntervalItCoversAndTimeScaleStretchesTime)
{
    FrameClock clock;
    std::vector<float> deltas;
    clock.scheduler.schedule(
        &kTarget, "timer", [&](float dt) { deltas.push_back(dt); }, 0.1f, Scheduler::kRepeatForever, 0, false);
    // Covers three intervals, each reported as 0.1 rather than the whole frame time. The 0.05 s
    // left over completes a fourth interval with the next update.
    clock.scheduler.update(0.35f);
    EXPECT_EQ(deltas, (std::vector<float>{0.1f, 0.1f, 0.1f}));
    clock.scheduler.update(0.05f);
    EXPECT_EQ(deltas.size(), 4u);

    // A frame of days runs a fine-grained timer a bounded number of times and goes on.
    FrameClock waking;
    int runs = 0;
    waking.scheduler.schedule(
        &kTarget, "fine", [&](float) { ++runs; }, 0.001f, Scheduler::kRepeatForever, 0, false);
    // At 1 ms per run this would be about 300 million runs. The next update gives exactly one
    // more, so the backlog beyond the limit is dropped, not carried over.
    waking.scheduler.update(3e5f);
    EXPECT_EQ(runs, static_cast<int>(Scheduler::kMaxRunsPerFrame));
    waking.scheduler.update(0.0015f);
    EXPECT_EQ(runs, static_cast<int>(Scheduler::kMaxRunsPerFrame) + 1);

    FrameClock fast;
    fast.scheduler.setTimeScale(2);
    fast.scheduler.schedule(&kTarget, "second", fast.recorder(), 1, Scheduler::kRepeatForever, 0, false);
    // 15 frames are 0.5 s of real time, which the scale of 2 turns into the full 1 s interval.
    fast.run(15);
    EXPECT_EQ(fast.fired, std::vector<int>{15});
}

TEST(Scheduler, UnschedulingFromInsideACallbackTakesEffectAtOnce)
{
    FrameClock clock;
    // Equal in value to kTarget but a separate object, so it has its own address and counts as
    // another target.
    const int other = 0;
    int selfCalls = 0;
    int otherCalls = 0;
    clock.scheduler.schedule(
        &kTarget, "self",
        [&](float) {
            // Unscheduling the timer that is running must let this call finish and prevent a
            // third. The line for the other timer runs twice, so unscheduling one that is already
            // gone must do no harm.
            if (++selfCalls == 2) clock.scheduler.unschedule(&kTarget, "self");
            // Runs later in the same frame; unscheduled here, it must not run now.
            clock.scheduler.unschedule(&other, "other");
        },
        0, Scheduler::kRepeatForever, 0, false);
    clock.scheduler.schedule(
        &other, "other", [&](float) { ++otherCalls; }, 0, Scheduler::kRepeatForever, 0, false);
    clock.run(5);
    EXPECT_EQ(selfCalls, 2);
    EXPECT_EQ(otherCalls, 0);
    EXPECT_FALSE(clock.scheduler.isScheduled(&kTarget, "self"));

    // Scheduled from a callback: first runs in the next frame.
    int late = 0;
    // Interval, repeat and delay of 0 make this run once, on the next frame, so only one late
    // timer is ever added.
    clock.scheduler.schedule(
        &kTarget, "spawner",
        [&](float) {
            clock.scheduler.schedule(
                &other, "late", [&](float) { ++late; }, 0, Scheduler::kRepeatForever, 0, false);
        },
        0, 0, 0, false);
    clock.run(1);
    EXPECT_EQ(late, 0);
    clock.run(1);
    EXPECT_EQ(late, 1);
}

TEST(Scheduler, UpdatesRunByPriorityThenOrderOfSchedulingAndPausedTargetsWait)
{
    Scheduler scheduler;
    std::vector<std::string> order;
    const int a = 0, b = 0, c = 0, d = 0;
    scheduler.scheduleUpdate(&a, 0, false, [&](float) { order.push_back("a0"); });
    scheduler.scheduleUpdate(&b, -5, false, [&](float) { order.push_back("b-5"); });
    scheduler.scheduleUpdate(&c, 0, false, [&](float) { order.push_back("c0"); });
    scheduler.scheduleUpdate(&d, 3, false, [&](float) { order.push_back("d3"); });
    scheduler.schedule(
        &a, "timer", [&](float) { order.push_back("timer"); }, 0, Scheduler::kRepeatForever, 0, false);
    scheduler.update(kFrame);
    // Lower priorities come first and equal ones keep their scheduling order. Timers follow all
    // updates, even those of a target whose own update ran early.
    EXPECT_EQ(order, (std::vector<std::string>{"b-5", "a0", "c0", "d3", "timer"}));

    order.clear();
    // Pausing holds back both the update and the timer of this target, and resuming brings both
    // back in their old places.
    scheduler.pauseTarget(&a);
    scheduler.update(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"b-5", "c0", "d3"}));
    scheduler.resumeTarget(&a);
    EXPECT_TRUE(scheduler.hasUpdate(&c));
    scheduler.unscheduleUpdate(&c);
    EXPECT_FALSE(scheduler.hasUpdate(&c));
    order.clear();
    scheduler.update(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"b-5", "a0", "d3", "timer"}));
}

class SchedulerNodeTest : public enginetest::DirectorFixture {};

class Ticker : public Node {
public:
    static Ticker* create() { return finishCreate(new Ticker()); }
    void tick(float) { ++ticks; }
    void update(float delta) override
    {
        ++updates;
        lastDelta = delta;
        // Records the position as the update finds it, which shows whether actions had already
        // moved the node in this frame.
        seenX = getPositionX();
    }
    int ticks = 0;
    int updates = 0;
    float lastDelta = 0;
    float seenX = -1;
};

TEST_F(SchedulerNodeTest, MemberSelectorsAndUpdatesRunOnlyWhileTheNodeIsInTheRunningScene)
{
    Scene* scene = runScene();
    Ticker* ticker = Ticker::create();
    ticker->retain();  // outside the tree for a while
    ticker->schedule(&Ticker::tick, 0.1f);
    ticker->scheduleUpdate();
    EXPECT_TRUE(ticker->isScheduled(&Ticker::tick));
    stepFrames(6);
    EXPECT_EQ(ticker->ticks, 0);
    EXPECT_EQ(ticker->updates, 0);

    scene->addChild(ticker);
    ticker->runAction(MoveBy::create(1, Vec2(30, 0)));
    // Six frames are 0.2 s, so two ticks. More would mean that the time spent outside the scene
    // had been counted.
    stepFrames(6);
    EXPECT_EQ(ticker->ticks, 2);
    EXPECT_EQ(ticker->updates, 6);
    EXPECT_FLOAT_EQ(ticker->lastDelta, kFrame);
    // Actions step before updates: the update sees this frame's move.
    EXPECT_NEAR(ticker->seenX, 6, 1e-4);

    ticker->unschedule(&Ticker::tick);
    EXPECT_FALSE(ticker->isScheduled(&Ticker::tick));
    ticker->unscheduleUpdate();
    stepFrames(6);
    EXPECT_EQ(ticker->ticks, 2);
    EXPECT_EQ(ticker->updates, 6);

    int once = 0;
    ticker->scheduleOnce([&](float) { ++once; }, "once", 0.5f);
    // Twice the 15 frames the delay needs, leaving time for a second run that must not come.
    stepFrames(30);
    EXPECT_EQ(once, 1);
    // Balances the retain above.
    ticker->release();
}

TEST_F(SchedulerNodeTest, ANodeRemovingItselfInItsScheduledCallbackIsFreedSafely)
{
    Scene* scene = runScene();
    int destroyed = 0;
    CountedNode* timer = CountedNode::create(&destroyed);
    scene->addChild(timer);
    int calls = 0;
    timer->schedule(
        [&](float) {
            ++calls;
            // The scene held the node, so something else must keep it and this closure alive until
            // the call ends. The count of destroyed nodes is checked only after the frame.
            timer->removeFromParent();
            timer->setVisible(false);  // still alive until the callback returns
        },
        "expire", 0.1f);
    stepFrames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(destroyed, 1);
    // Time for two more intervals, to show that the timer went away with its node.
    stepFrames(6);
    EXPECT_EQ(calls, 1);
}

}  // namespace
