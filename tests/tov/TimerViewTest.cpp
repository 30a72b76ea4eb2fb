// The turn timer on its own in a bare scene, the clock stepped: when it reports its end, what it
// shows meanwhile, its warning ticks, its places by seat, and that hiding it stops it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ScreenHelpers.h"
#include "engine/LabelAtlas.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "tests/tov/ViewFixture.h"
#include "tov/TimerView.h"

namespace tovtest {
namespace {

// Drives one timer view through start(), which restarts it for a seat, and stepSeconds(), which
// moves the clock. The tests then compare three records of that run: the number on the label, the
// times at which the end callback fired, and the sound effects played.
class TimerViewTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_pTimer = TimerView::TimerViewWith();
        ASSERT_NE(m_pTimer, nullptr);
        // Keeping the time of each call lets a test check both how often the end was reported and
        // when.
        m_pTimer->setEndCallback([this] { m_ends.push_back(now()); });
        m_pTimer->setVisible(false);
        m_pScene->addChild(m_pTimer);
        step();
    }
    // Both records are emptied before the restart, so ends and warnings counted afterwards belong
    // to this run alone.
    void start(uint32_t count, uint32_t seat = VIEW_SEAT_ME)
    {
        audio().clearRecord();
        m_ends.clear();
        m_pTimer->resertTimer(count, seat);
        m_pTimer->setVisible(true);
        m_started = now();
    }
    std::string shown() const { return m_pTimer->numberLabel()->getString(); }
    int warnings() const
    {
        int count = 0;
        for (const std::string& name : effects()) count += name == "talk6.mp3";
        return count;
    }

    TimerView* m_pTimer = nullptr;
    std::vector<double> m_ends;
    double m_started = 0;
};

TEST_F(TimerViewTest, TheCountRunsDownWithTheClockAndEndsOnTime)
{
    struct Case {
        uint32_t count;
        int endsAfter;
        int warnings;
    };
    // The warnings expected match one tick for each number from 9 down to 1 reached after the
    // start: 30 gives 9, 5 gives 4 (at 4, 3, 2, 1) and 1 gives none. A count of 0 still takes one
    // second to end.
    for (const Case c : {Case{20, 20, 9}, Case{30, 30, 9}, Case{10, 10, 9}, Case{5, 5, 4}, Case{2, 2, 1}, Case{1, 1, 0},
                         Case{0, 1, 0}}) {
        SCOPED_TRACE(c.count);
        start(c.count);
        EXPECT_EQ(shown(), std::to_string(c.count));
        // Stops a second short of the end, so counts of 0 and 1 skip this loop.
        for (int second = 1; second < c.endsAfter; ++second) {
            stepSeconds(1);
            EXPECT_EQ(shown(), std::to_string(c.count - second)) << "after " << second << " s";
            EXPECT_TRUE(m_ends.empty());
        }
        stepSeconds(1);
        ASSERT_EQ(m_ends.size(), 1u);
        EXPECT_NEAR(m_ends[0] - m_started, c.endsAfter, 0.05);
        EXPECT_EQ(warnings(), c.warnings);
        EXPECT_FALSE(m_pTimer->isCounting());
        // Steps past the end to show that it is reported once, not repeated.
        stepSeconds(3);
        EXPECT_EQ(m_ends.size(), 1u);
    }
}

TEST_F(TimerViewTest, HidingStopsItAndARestartCountsTheNewCountFromNow)
{
    start(20);
    // The half second keeps the check off a tick: five whole seconds are gone, so 15 stays on the
    // label. The 30 hidden seconds outlast the rest of the count.
    stepSeconds(5.5);
    m_pTimer->setVisible(false);
    stepSeconds(30);
    EXPECT_TRUE(m_ends.empty());
    EXPECT_EQ(shown(), "15");

    start(20);
    stepSeconds(10.5);
    // Called directly because start() would empty m_ends. The old count still has 9.5 seconds to
    // run, so an end after 3 can only come from the new one.
    m_pTimer->resertTimer(3, VIEW_SEAT_RIGHT);
    const double restarted = now();
    EXPECT_EQ(shown(), "3");
    stepSeconds(3.1);
    ASSERT_EQ(m_ends.size(), 1u);
    EXPECT_NEAR(m_ends[0] - restarted, 3, 0.05);
}

TEST_F(TimerViewTest, TheCountAndTheRingStandAtTheActingSeat)
{
    struct Case {
        uint32_t seat;
        engine::Vec2 number;
        float scale;
        engine::Vec2 ring;
    };
    const float w = 854, h = 480;
    for (const Case c : {Case{0, {0.7f * w, 0.9f * h}, 0.6f, {0.95f * w, 0.93f * h}},
                         Case{1, {0.3f * w, 0.57f * h}, 1.0f, {0.05f * w, 0.1f * h}},
                         Case{2, {0.26f * w, 0.9f * h}, 0.6f, {0.06f * w, 0.93f * h}}}) {
        SCOPED_TRACE(c.seat);
        // Depends on seat 0 being the first case; later cases find the ring already shown by the
        // start before them.
        EXPECT_EQ(m_pTimer->highlight()->isVisible(), c.seat != 0) << "the ring waits for the first restart";
        start(15, c.seat);
        EXPECT_EQ(m_pTimer->numberLabel()->getPosition(), c.number);
        EXPECT_FLOAT_EQ(m_pTimer->numberLabel()->getScale(), c.scale);
        EXPECT_TRUE(m_pTimer->highlight()->isVisible());
        EXPECT_EQ(m_pTimer->highlight()->getPosition(), c.ring);
        EXPECT_EQ(m_pTimer->highlight()->getZOrder(), TimerView::kHighlightZOrder);
    }
    // The ring turns through its four pictures, a quarter of a second each.
    std::vector<std::string> seen;
    // The starting picture is left open: each sample must match one picture, and neighbouring
    // samples must differ.
    for (int quarter = 0; quarter < 4; ++quarter) {
        for (int i = 0; i < 4; ++i)
            if (m_pTimer->highlight()->isFrameDisplayed(spriteFrame("current_user" + std::to_string(i) + ".png")))
                seen.push_back(std::to_string(i));
        stepSeconds(0.25);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_NE(seen[2], seen[3]);

    // A seat that is not at the table shows nothing and counts nothing.
    m_pTimer->resertTimer(15, 7);
    EXPECT_FALSE(m_pTimer->isVisible());
    EXPECT_FALSE(m_pTimer->isCounting());
}

}  // namespace
}  // namespace tovtest
