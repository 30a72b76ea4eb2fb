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
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(Task task)
{
    if (!task) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.push_back(std::move(task));
        m_woken = true;
    }
    m_arrived.notify_all();
}

void MainThreadQueue::wake()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
    }
    m_arrived.notify_all();
}

bool MainThreadQueue::waitForWork(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Only what came since the last wait ends it early: work still queued from before waits
    // for a frame, and while the director stands still (the host in the background) the loop
    // would otherwise spin.
    const bool early = m_arrived.wait_until(lock, deadline, [this] { return m_woken; });
    m_woken = false;
    return early;
}

std::size_t MainThreadQueue::runPending()
{
    if (!isMainThread()) {
        log("MainThreadQueue: runPending refused: called off the main thread");
        return 0;
    }
    std::vector<Task> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        batch.swap(m_tasks);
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
