#include "engine/MainThreadQueue.h"

#include "engine/Director.h"
#include "engine/Log.h"

#include <atomic>
#include <thread>

namespace engine {
namespace {

std::mutex g_mainThreadMutex;
// Static initialisation runs on the thread that starts the program.
std::thread::id g_mainThread = std::this_thread::get_id();

}  // namespace

void recordMainThread()
{
    std::lock_guard<std::mutex> lock(g_mainThreadMutex);
    g_mainThread = std::this_thread::get_id();
}

bool isMainThread()
{
    std::lock_guard<std::mutex> lock(g_mainThreadMutex);
    return g_mainThread == std::this_thread::get_id();
}

MainThreadQueue& MainThreadQueue::instance()
{
    // Never destroyed: workers still running at exit (the session worker) may hand work over
    // while the static destructors run.
    static MainThreadQueue* queue = new MainThreadQueue();
    return *queue;
}

void MainThreadQueue::post(Task task)
{
    if (!task) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_arrived.notify_all();
}

void MainThreadQueue::postBetweenFrames(Task task)
{
    if (!task) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_betweenFrames.push_back(std::move(task));
}

void MainThreadQueue::setHostRunsGaps(bool runs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hostRunsGaps = runs;
    // The first frame follows no frame: it is no frame that left no gap.
    m_gapRan = true;
}

void MainThreadQueue::wake()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frameWanted = true;
    }
    m_arrived.notify_all();
}

bool MainThreadQueue::runUntil(std::chrono::steady_clock::time_point deadline)
{
    using Clock = std::chrono::steady_clock;
    // Off the main thread nothing may run: only a wake ends the wait early.
    const bool mayRun = isMainThread();
    auto ready = [&] { return m_frameWanted || (mayRun && !m_tasks.empty()); };
    std::unique_lock<std::mutex> lock(m_mutex);
    m_gapRan = true;
    for (;;) {
        if (mayRun && !m_tasks.empty()) {
            lock.unlock();
            runBatch(false);
            // Work that keeps coming must not hold the next frame back for good.
            if (Clock::now() >= deadline) return false;
            lock.lock();
            continue;
        }
        if (m_frameWanted) {
            m_frameWanted = false;
            return true;
        }
        if (mayRun && m_hostRunsGaps && !m_betweenFrames.empty() && Clock::now() < deadline) {
            Task task = std::move(m_betweenFrames.front());
            m_betweenFrames.pop_front();
            lock.unlock();
            task();
            lock.lock();
            continue;
        }
        if (!m_arrived.wait_until(lock, deadline, ready)) return false;
    }
}

std::size_t MainThreadQueue::runPending() { return runBatch(true); }

std::size_t MainThreadQueue::runBatch(bool frameStarts)
{
    if (!isMainThread()) {
        log("MainThreadQueue: runPending refused: called off the main thread");
        return 0;
    }
    std::vector<Task> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        batch.swap(m_tasks);
        if (!m_hostRunsGaps) {
            for (Task& task : m_betweenFrames) batch.push_back(std::move(task));
            m_betweenFrames.clear();
        } else if (frameStarts && !m_gapRan && !m_betweenFrames.empty()) {
            // Frames that leave no gap (each overran its deadline) still take one at a time,
            // so such work is slowed, never starved.
            batch.push_back(std::move(m_betweenFrames.front()));
            m_betweenFrames.pop_front();
        }
        if (frameStarts) m_gapRan = false;
    }
    for (Task& task : batch) task();
    return batch.size();
}

int MainThreadQueue::attachToDirector()
{
    return Director::instance().addFrameStartHook([this] { runPending(); });
}

std::size_t MainThreadQueue::pendingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tasks.size();
}

}  // namespace engine
