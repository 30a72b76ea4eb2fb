#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

struct Listener : Ref {
    std::vector<Ref*> received;
    void onNews(Ref* object) { received.push_back(object); }
};

struct Payload : Ref {
    int value = 0;
};

class NotificationTest : public ::testing::Test {
protected:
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
    center.addObserver(&removed, &Listener::onNews, "news");

    center.postNotification("news");
    EXPECT_TRUE(removed.received.empty());
    EXPECT_EQ(lateCalls, 0);
    EXPECT_FALSE(center.hasObserver(&removed, "news"));

    center.postNotification("news");
    EXPECT_EQ(lateCalls, 1);
}

TEST_F(NotificationTest, ObserverRemovingItselfAndAllOfATarget)
{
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
    center.postNotification("news");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.totalObserverCount(), before + 1) << "the one that removed itself is not counted";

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
    worker.join();

    EXPECT_TRUE(target.received.empty());
    EXPECT_EQ(capture.count("not on the main thread"), 1u);
}

TEST(MainThreadQueueTest, WorkFromRealThreadsRunsInOrderOnTheNextRun)
{
    MainThreadQueue& queue = MainThreadQueue::instance();
    queue.runPending();
    constexpr int kThreads = 4, kPerThread = 50;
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

    EXPECT_EQ(queue.runPending(), static_cast<std::size_t>(kThreads * kPerThread));
    for (const auto& list : seen) {
        ASSERT_EQ(list.size(), static_cast<std::size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(list[i], i);
    }
    for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(MainThreadQueueTest, WorkQueuedWhileRunningWaitsAndWorkersCannotRun)
{
    MainThreadQueue& queue = MainThreadQueue::instance();
    queue.runPending();
    int second = 0;
    queue.post([&] { queue.post([&] { ++second; }); });
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(second, 0);

    LogCapture capture;
    std::size_t ranOnWorker = 99;
    std::thread worker([&] { ranOnWorker = queue.runPending(); });
    worker.join();
    EXPECT_EQ(ranOnWorker, 0u);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(capture.count("off the main thread"), 1u);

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
    Director::instance().step(1.0f / 30);
    EXPECT_EQ(ran, 1);
    Director::instance().reset();
}

}  // namespace
