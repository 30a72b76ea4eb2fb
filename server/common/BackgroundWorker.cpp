/*
 * Runs queued jobs on a fixed set of threads, oldest first, and passes callbacks to the event
 * loop. Each callback holds a weak reference to m_alive, which the destructor drops first, so one
 * that comes up later does nothing. The mutex guards the queue and the stop flag.
 */
#include "server/common/BackgroundWorker.h"

#include <algorithm>

namespace zipai_server {

BackgroundWorker::BackgroundWorker(EventLoop& loop, size_t threads, size_t maxQueued)
    : m_loop(loop), m_maxQueued(maxQueued), m_alive(std::make_shared<int>(0))
{
    // A count of 0 still starts one thread, since accepted jobs would otherwise never run.
    for (size_t i = 0; i < std::max<size_t>(threads, 1); ++i) m_threads.emplace_back([this] { serve(); });
}

BackgroundWorker::~BackgroundWorker()
{
    m_alive.reset();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    for (auto& thread : m_threads) thread.join();
}

void BackgroundWorker::post(std::function<void()> task, std::chrono::milliseconds delay)
{
    std::weak_ptr<void> alive = m_alive;
    auto guarded = [task = std::move(task), alive] {
        if (alive.lock()) task();
    };
    if (delay.count() > 0)
        m_loop.schedule(delay, std::move(guarded));
    else
        m_loop.post(std::move(guarded));
}

bool BackgroundWorker::enqueue(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping || m_jobs.size() >= m_maxQueued) return false;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void BackgroundWorker::serve()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // The lock is released by now, so a slow job holds up neither enqueue() nor the other
        // threads.
        job();
    }
}

}  // namespace zipai_server
