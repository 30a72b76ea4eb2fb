// The dispatcher's session worker: jobs one at a time in the order they were queued, the tick
// of the background, and the program ending while a job is still connecting (this file also
// runs under ThreadSanitizer, see test.sh).

#include <atomic>
#include <mutex>

#include "SessionFixture.h"
#include "core/Notifications.h"
#include "entity/SessionConnect.h"
#include "msgDispatch/SessionWorker.h"
#include "net/SocketConnector.h"
#include "tests/net/Loopback.h"

namespace sessiontest {
namespace {

// Waits without running frames; false when `done` never held.
bool waitFor(const std::function<bool()>& done, int waitMilliseconds = 3000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(SessionWorkerTest, JobsRunOneAtATimeInTheOrderQueuedOnOneOtherThread)
{
    SessionWorker worker;
    std::mutex mutex;
    std::vector<int> started;
    std::vector<int> finished;
    std::vector<std::thread::id> threads;
    for (int job = 0; job < 6; ++job)
        ASSERT_TRUE(worker.post([&, job] {
            {
                std::lock_guard<std::mutex> lock(mutex);
                // The previous job is over before the next begins.
                EXPECT_EQ(started.size(), finished.size());
                started.push_back(job);
                threads.push_back(std::this_thread::get_id());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::lock_guard<std::mutex> lock(mutex);
            finished.push_back(job);
        }));
    ASSERT_TRUE(waitFor([&] { return !worker.isBusy(); }));
    EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(finished, started);
    for (const std::thread::id& id : threads) {
        EXPECT_EQ(id, threads[0]);
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST(SessionWorkerTest, StopEndsTheConnectInProgressDropsWhatWaitsAndRefusesMore)
{
    nettest::BlackHole silent;
    SessionWorker worker;
    std::atomic<int> connectResult{-1};
    std::atomic<bool> laterJobRan{false};
    std::atomic<bool> connecting{false};
    ASSERT_TRUE(worker.post([&] {
        connecting = true;
        auto stream = GC_SocketConnector().Connect("127.0.0.1", silent.port(), &worker.connectInterrupt());
        connectResult = stream ? 1 : 0;
    }));
    ASSERT_TRUE(worker.post([&] { laterJobRan = true; }));
    ASSERT_TRUE(waitFor([&] { return connecting.load(); }));

    worker.stop();
    EXPECT_EQ(connectResult, 0) << "the connect ran to its end before stop() returned";
    EXPECT_FALSE(laterJobRan);
    EXPECT_FALSE(worker.post([&] { laterJobRan = true; }));
    EXPECT_FALSE(worker.isBusy());
}

TEST(SessionWorkerTest, TickRunsWhileIdleUntilClearedAndJobsGoFirst)
{
    SessionWorker worker;
    std::atomic<int> ticks{0};
    std::atomic<bool> jobRan{false};
    worker.setTick([&] { ++ticks; }, std::chrono::milliseconds(5));
    ASSERT_TRUE(waitFor([&] { return ticks >= 3; }));
    ASSERT_TRUE(worker.post([&] { jobRan = true; }));
    ASSERT_TRUE(waitFor([&] { return jobRan.load(); }));

    worker.clearTick();
    // A tick already under way may still finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int settled = ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ticks, settled);
}

using SessionShutdown = SessionTest;

// The program ends (the entities are cleared) while the quick start's job waits for a login
// server that does not answer: the connect gives up at once, the worker is joined, the job's
// failure is still handed to the main thread, and the job queued behind it never runs.
TEST_F(SessionShutdown, ClearingTheEntitiesMidConnectJoinsTheWorkerAndDropsWhatWaits)
{
    nettest::BlackHole silent;
    build_settings::overrideLoginServer("127.0.0.1", static_cast<std::uint16_t>(silent.port()));
    m_notices.watch(notice::MSG_UI_DISMASS_WAITTING);
    m_notices.watch(notice::MSG_UI_ANS_NETWORKSHUT);
    std::atomic<bool> before{false};
    ASSERT_TRUE(dispatch().runOnSessionWorker([&] { before = true; }));
    ASSERT_TRUE(session_connect::logInAccount("leaving", "now", false));
    ASSERT_TRUE(session_connect::registerAccount("never01", "sent01", 21, 2, false));
    ASSERT_TRUE(waitFor([&] { return before.load(); }));
    // The login's job is in its connect, which lasts seconds against this port.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    EntityMgr::instance()->clear();
    EXPECT_EQ(EntityMgr::instance()->getMsgDispatch(), nullptr);
    EXPECT_EQ(m_log.count("network faild..."), 1u);
    engine::MainThreadQueue::instance().runPending();
    EXPECT_EQ(m_notices.count(notice::MSG_UI_DISMASS_WAITTING), 1);
    EXPECT_EQ(m_notices.count(notice::MSG_UI_ANS_NETWORKSHUT), 1);
    EXPECT_TRUE(EntityMgr::instance()->m_vecUserInfo.empty());
}

}  // namespace
}  // namespace sessiontest
