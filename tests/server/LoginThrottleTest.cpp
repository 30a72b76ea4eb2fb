// Per-account back-off of wrong logins, in explicit time.
#include <gtest/gtest.h>

#include "server/common/LoginThrottle.h"

using namespace zipai_server;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

class LoginThrottleTest : public ::testing::Test {
protected:
    LoginThrottleTest()
    {
        limits.failuresBeforeBackOff = 3;
        limits.firstBackOff = seconds(1);
        limits.longestBackOff = seconds(5);
        limits.forgetAfter = seconds(60);
        limits.trackedAccounts = 2;
    }
    // Fails `count` times at `at`.
    void fail(const std::string& account, int count, Clock::time_point at)
    {
        for (int i = 0; i < count; ++i) throttle.failed(account, at);
    }

    LoginLimits limits;
    LoginThrottle throttle{limits};
    const Clock::time_point t0 = Clock::now();
};

}  // namespace

TEST_F(LoginThrottleTest, TheBackOffDoublesUpToItsLongestAndSparesKnownPeers)
{
    fail("a", 2, t0);
    EXPECT_TRUE(throttle.mayCheck("a", false, t0));
    fail("a", 1, t0);
    struct Step {
        int failuresBefore;  // added at the step's start
        milliseconds after;
        bool stranger;
    };
    // After the third failure 1 s, then 2 s, 4 s, and at most 5 s.
    const Step steps[] = {{0, milliseconds(999), false},  {0, milliseconds(1000), true},
                          {1, milliseconds(1999), false}, {0, milliseconds(2000), true},
                          {1, milliseconds(3999), false}, {0, milliseconds(4000), true},
                          {5, milliseconds(4999), false}, {0, milliseconds(5000), true}};
    Clock::time_point last = t0;
    for (const Step& step : steps) {
        if (step.failuresBefore > 0) {
            last = last + seconds(10);
            fail("a", step.failuresBefore, last);
        }
        EXPECT_EQ(throttle.mayCheck("a", false, last + step.after), step.stranger) << step.after.count();
        EXPECT_TRUE(throttle.mayCheck("a", true, last + step.after));
    }
    EXPECT_TRUE(throttle.mayCheck("b", false, last));  // each account counts its own
    throttle.succeeded("a");
    EXPECT_TRUE(throttle.mayCheck("a", false, last));
}

TEST_F(LoginThrottleTest, QuietAccountsAreForgottenAndTheTrackedAreBounded)
{
    fail("a", 3, t0);
    fail("b", 3, t0 + seconds(30));
    fail("c", 3, t0 + seconds(30));  // no room: not tracked
    EXPECT_TRUE(throttle.mayCheck("c", false, t0 + seconds(30)));
    EXPECT_EQ(throttle.trackedAccounts(), 2u);
    fail("c", 3, t0 + seconds(61));  // "a" has been quiet long enough to make room
    EXPECT_FALSE(throttle.mayCheck("c", false, t0 + seconds(61)));
    EXPECT_FALSE(throttle.mayCheck("b", false, t0 + seconds(30)));
    EXPECT_TRUE(throttle.mayCheck("b", false, t0 + seconds(91)));  // forgotten
    EXPECT_EQ(throttle.trackedAccounts(), 1u);
}
