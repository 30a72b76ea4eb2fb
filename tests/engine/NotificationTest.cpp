/*
 * Checks two ways of passing events: notifications delivered at once to registered observers, and
 * a queue that carries work from other threads to the main one. Both are shared instances. The
 * notification fixture therefore removes its observers after each test, and the queue tests begin
 * by draining what an earlier test may have left. Tests with worker threads join them before
 * checking results, and the last two follow the queue through frame starts, run by runPending(),
 * and the gaps between them, run by runUntil().
 */
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/NotificationCenter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

// Keeps the received pointers in order without retaining them; tests compare addresses.
struct Listener : Ref {
    std::vector<Ref*> received;
    void onNews(Ref* object) { received.push_back(object); }
};

struct Payload : Ref {
    int value = 0;
};

class NotificationTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the observers are unregistered while
    // their targets still exist.
    void TearDown() override
    {
        for (Ref* target : m_targets) NotificationCenter::instance().removeAllObservers(target);
    }
    Listener& listener()
    {
        m_listeners.emplace_back(std::make_unique<Listener>());
        m_targets.push_back(m_listeners.back().get());
        return *m_listeners.back();
    }

    NotificationCenter& center = NotificationCenter::instance();
    // Held by pointer so that a listener keeps its address when the vector grows; tests hold
    // references, and the center knows listeners by address.
    std::vector<std::unique_ptr<Listener>> m_listeners;
    std::vector<Ref*> m_targets;
};

TEST_F(NotificationTest, StackPayloadReachesMemberAndFunctionObserversUntouched)
{
    Listener& a = listener();
    Listener& b = listener();
    int seenValue = -1;
    center.addObserver(&a, &Listener::onNews, "news");
    center.addObserver(
        &b, [&](Ref* object) { seenValue = static_cast<Payload*>(object)->value; }, "news");

    Payload onStack;
    onStack.value = 7;
    center.postNotification("news", &onStack);

    ASSERT_EQ(a.received.size(), 1u);
    EXPECT_EQ(a.received[0], &onStack);
    EXPECT_EQ(seenValue, 7);
    // The payload lives on the stack, so posting must leave no reference behind and must not put
    // it in the pool: a later release would try to delete memory that was never allocated.
    EXPECT_EQ(onStack.referenceCount(), 1u);
    EXPECT_FALSE(AutoreleasePool::current().contains(&onStack));

    center.postNotification("nobody-listens");  // no observer: no effect, no crash
}

TEST_F(NotificationTest, ObjectFilterAndDuplicateRegistration)
{
    Listener& filtered = listener();
    Payload wanted, other;
    center.addObserver(&filtered, &Listener::onNews, "news", &wanted);
    center.addObserver(&filtered, &Listener::onNews, "news", &wanted);  // ignored: already registered

    // A filtered observer hears neither a post with another object nor one with no object.
    center.postNotification("news", &other);
    center.postNotification("news");
    center.postNotification("news", &wanted);

    ASSERT_EQ(filtered.received.size(), 1u);
    EXPECT_EQ(filtered.received[0], &wanted);
}

TEST_F(NotificationTest, ObserverRemovedDuringPostIsNotCalledAndAddedOneWaits)
{
    Listener& remover = listener();
    Listener& removed = listener();
    Listener& late = listener();
    int lateCalls = 0;
    center.addObserver(
        &remover,
        [&](Ref*) {
            center.removeObserver(&removed, "news");
            center.addObserver(
                &late, [&](Ref*) { ++lateCalls; }, "news");
        },
        "news");
    // Registered after the remover, so its turn in the first post would come after it has been
    // removed.
    center.addObserver(&removed, &Listener::onNews, "news");

    center.postNotification("news");
    EXPECT_TRUE(removed.received.empty());
    EXPECT_EQ(lateCalls, 0);
    EXPECT_FALSE(center.hasObserver(&removed, "news"));

    // The remover runs again and adds the same observer a second time. That is ignored as a
    // duplicate, so late is called once.
    center.postNotification("news");
    EXPECT_EQ(lateCalls, 1);
}

TEST_F(NotificationTest, ObserverRemovingItselfAndAllOfATarget)
{
    // The center is shared, so counts are compared with what was there before.
    const std::size_t before = center.totalObserverCount();
    Listener& self = listener();
    int calls = 0;
    center.addObserver(
        &self,
        [&](Ref*) {
            ++calls;
            center.removeObserver(&self, "news");
        },
        "news");
    center.addObserver(&self, &Listener::onNews, "other");
    EXPECT_EQ(center.totalObserverCount(), before + 2);

    center.postNotification("news");
    // The observer is gone by now, so calls stays at 1.
    center.postNotification("news");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.totalObserverCount(), before + 1) << "the one that removed itself is not counted";

    // The return value is the number removed; here just the "other" observer is left.
    EXPECT_EQ(center.removeAllObservers(&self), 1u);
    EXPECT_EQ(center.totalObserverCount(), before);
    center.postNotification("other");
    EXPECT_TRUE(self.received.empty());
}

TEST_F(NotificationTest, PostFromWorkerThreadIsRefusedWithALogLine)
{
    Listener& target = listener();
    center.addObserver(&target, &Listener::onNews, "news");
    LogCapture capture;

    std::thread worker([&] { center.postNotification("news"); });
    // Joining first makes it certain that the refused post is over before the results are read.
    worker.join();

    EXPECT_TRUE(target.received.empty());
    EXPECT_EQ(capture.count("not on the main thread"), 1u);
}

TEST(MainThreadQueueTest, WorkFromRealThreadsRunsInOrderOnTheNextRun)
{
    MainThreadQueue& queue = MainThreadQueue::instance();
    queue.runPending();
    constexpr int kThreads = 4, kPerThread = 50;
    // The lists need no lock: workers only post, and the posted closures that fill them run on the
    // thread that calls runPending().
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread::id> ranOn;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                queue.post([&, t, i] {
                    seen[t].push_back(i);
                    ranOn.push_back(std::this_thread::get_id());
                });
        });
    for (auto& worker : workers) worker.join();
    for (const auto& list : seen) EXPECT_TRUE(list.empty()) << "nothing runs before runPending";

    // 4 threads with 50 tasks each, so 200 in a single run.
    EXPECT_EQ(queue.runPending(), static_cast<std::size_t>(kThreads * kPerThread));
    for (const auto& list : seen) {
        ASSERT_EQ(list.size(), static_cast<std::size_t>(kPerThread));
        // Order is promised within one posting thread. How the threads interleave is left to
        // chance, so each has its own list.
        for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(list[i], i);
    }
    for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(MainThreadQueueTest, WorkQueuedWhileRunningWaitsAndWorkersCannotRun)
{
    MainThreadQueue& queue = MainThreadQueue::instance();
    queue.runPending();
    int second = 0;
    // The inner task is posted while the queue is running and must wait for the next run.
    // Otherwise a task that reposts itself could keep a run from ending.
    queue.post([&] { queue.post([&] { ++second; }); });
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(second, 0);

    LogCapture capture;
    // A start value that a refused call can't return, so the 0 below must come from runPending().
    std::size_t ranOnWorker = 99;
    std::thread worker([&] { ranOnWorker = queue.runPending(); });
    worker.join();
    EXPECT_EQ(ranOnWorker, 0u);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(capture.count("off the main thread"), 1u);

    // The refused call on the worker left the task in the queue.
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(second, 1);
}

TEST(MainThreadQueueTest, AttachedQueueRunsAtTheStartOfTheNextFrame)
{
    MainThreadQueue& queue = MainThreadQueue::instance();
    queue.runPending();
    queue.attachToDirector();
    int ran = 0;
    std::thread worker([&] { queue.post([&] { ++ran; }); });
    worker.join();
    EXPECT_EQ(ran, 0);
    // The step itself drains the queue; nobody calls runPending() here.
    Director::instance().step(1.0f / 30);
    EXPECT_EQ(ran, 1);
    Director::instance().reset();
}

TEST(MainThreadQueueTest, BetweenFramesWorkRunsAsItComesAndAWakeStartsTheNextFrameAtOnce)
{
    using Clock = std::chrono::steady_clock;
    MainThreadQueue& queue = MainThreadQueue::instance();
    queue.runPending();
    // The deadline has already come, so this takes up an old wake without waiting.
    queue.runUntil(Clock::now());  // a wake left by a test before

    auto start = Clock::now();
    // runUntil() returns false when the deadline ends the gap and true when a wake does.
    EXPECT_FALSE(queue.runUntil(start + std::chrono::milliseconds(20))) << "nothing came: the whole gap";
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(20));

    int ran = 0;
    std::thread::id ranOn;
    start = Clock::now();
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        queue.post([&] {
            ++ran;
            ranOn = std::this_thread::get_id();
        });
        // The pause separates the task from the wake. If posting alone ended the gap, the task
        // would have run but the wake would still be to come.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        queue.wake();
    });
    EXPECT_TRUE(queue.runUntil(start + std::chrono::seconds(30))) << "woken for a frame";
    // The two delays add up to about 20 milliseconds. The wide limit leaves room for a slow
    // machine and still tells a wake from the 30-second deadline.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20)) << "at once, not at the deadline";
    worker.join();
    EXPECT_EQ(ran, 1) << "work handed over in the gap ran in it, without ending it";
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // Work queued before the gap runs in it; a wake from before ends the next gap at once, and
    // only that one.
    queue.post([&] { ++ran; });
    queue.wake();
    EXPECT_TRUE(queue.runUntil(Clock::now() + std::chrono::seconds(30)));
    EXPECT_EQ(ran, 2);
    // No wake is left, so this gap runs to its deadline.
    EXPECT_FALSE(queue.runUntil(Clock::now() + std::chrono::milliseconds(5)));
}

TEST(MainThreadQueueTest, LongWorkWaitsForAGapBetweenFramesButIsNeverStarved)
{
    using Clock = std::chrono::steady_clock;
    MainThreadQueue& queue = MainThreadQueue::instance();
    queue.runPending();
    std::vector<int> ran;
    // Each task notes its number, so ran shows both how many ran and in what order.
    auto postThree = [&] {
        for (int i = 0; i < 3; ++i) queue.postBetweenFrames([&ran, i] { ran.push_back(i); });
    };

    postThree();
    EXPECT_EQ(queue.runPending(), 3u) << "with no host running gaps it runs at the frame's start";
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));

    ran.clear();
    // From here on the queue may hold long work back for a gap.
    queue.setHostRunsGaps(true);
    queue.runUntil(Clock::now());  // a gap with no time left in it
    postThree();
    EXPECT_EQ(queue.runPending(), 0u) << "a frame that follows a gap leaves it for the next gap";
    EXPECT_FALSE(queue.runUntil(Clock::now() + std::chrono::milliseconds(20)));
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2})) << "the gap runs it, in order";

    ran.clear();
    postThree();
    queue.runPending();  // the frame after that gap: nothing
    queue.runPending();  // frames that overran their deadlines, with no gap between them
    queue.runPending();
    // The first of the three runs still follows a gap and leaves the work alone. The second and
    // third have no gap before them and take one task each: 0, then 1.
    EXPECT_EQ(ran, (std::vector<int>{0, 1})) << "one task a frame start";
    // Puts the shared queue back to its earlier mode, in which the next run takes the remaining
    // task at once.
    queue.setHostRunsGaps(false);
    queue.runPending();
    EXPECT_EQ(ran.size(), 3u);
}

}  // namespace
