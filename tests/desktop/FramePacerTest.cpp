#include <gtest/gtest.h>

#include <vector>

#include "host/desktop/FramePacer.h"

using desktop::FramePacer;

namespace {

// A clock that only moves when told to; sleeping moves it by the time slept.
struct FakeTime {
    double now = 100;
    std::vector<double> sleeps;
    FramePacer pacer{1.0 / 30, [this] { return now; }, [this](double s) { sleeps.push_back(s), now += s; }};
};

}  // namespace

TEST(FramePacerTest, DeltasAreRealTimeClampedAfterAStall)
{
    FakeTime time;
    EXPECT_DOUBLE_EQ(time.pacer.beginFrame(), 1.0 / 30) << "the first frame has no previous one";
    time.now += 0.05;
    EXPECT_NEAR(time.pacer.beginFrame(), 0.05, 1e-9);
    time.now += 120;  // the process was stopped for two minutes
    EXPECT_DOUBLE_EQ(time.pacer.beginFrame(), FramePacer::kMaxDelta);
}

TEST(FramePacerTest, SleepsToTheIntervalWithoutDriftOrCatchUpBursts)
{
    FakeTime time;
    const double interval = 1.0 / 30;
    time.pacer.beginFrame();
    time.now += 0.010;  // the frame took 10 ms
    time.pacer.waitForNextFrame();
    ASSERT_EQ(time.sleeps.size(), 1u);
    EXPECT_NEAR(time.sleeps[0], interval - 0.010, 1e-9);

    // Woken 2 ms late: the next deadline still counts from the previous one.
    time.now += 0.002;
    time.pacer.beginFrame();
    time.pacer.waitForNextFrame();
    EXPECT_NEAR(time.now, 100 + 2 * interval, 1e-9);

    // A frame far over time: no sleep now, and the next frame is a full interval later rather
    // than several frames rushed out to make up.
    time.pacer.beginFrame();
    time.now += 0.5;
    const std::size_t sleepsBefore = time.sleeps.size();
    time.pacer.waitForNextFrame();
    EXPECT_EQ(time.sleeps.size(), sleepsBefore);
    const double late = time.now;
    time.pacer.beginFrame();
    time.pacer.waitForNextFrame();
    EXPECT_NEAR(time.now, late + interval, 1e-9);
}

TEST(FramePacerTest, AFrameStartedEarlyIsFollowedAWholeIntervalLaterNotTwo)
{
    FakeTime time;
    const double interval = 1.0 / 30;
    time.pacer.beginFrame();
    // The wait was cut short 10 ms after the frame began: news for the screen.
    time.now += 0.010;
    EXPECT_NEAR(time.pacer.beginFrame(), 0.010, 1e-9);
    time.now += 0.004;
    time.pacer.waitForNextFrame();
    EXPECT_NEAR(time.now, 100 + 0.010 + interval, 1e-9);
}
