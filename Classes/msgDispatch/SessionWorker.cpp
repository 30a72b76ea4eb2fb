/*
 * Runs queued jobs and one optional repeating tick on a single thread that starts on first use.
 * Callers change the queue, the tick and the stop flag under m_mutex and signal m_wake; run()
 * picks its next work under the same lock but executes it unlocked, so a job may itself call
 * post() or setTick().
 */
#include "msgDispatch/SessionWorker.h"

#include "engine/Log.h"

SessionWorker::~SessionWorker() { stop(); }

bool SessionWorker::post(Job job)
{
    if (!job) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping) return false;
    m_jobs.push_back(std::move(job));
    startLocked();
    m_wake.notify_one();
    return true;
}

void SessionWorker::setTick(Job tick, std::chrono::milliseconds interval)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping || !tick) return;
    m_tick = std::move(tick);
    m_tickInterval = interval;
    m_nextTick = std::chrono::steady_clock::now() + interval;
    startLocked();
    m_wake.notify_one();
}

void SessionWorker::clearTick()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tick = nullptr;
    m_wake.notify_one();
}

void SessionWorker::stop()
{
    std::deque<Job> dropped;
    Job tick;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Raises only once, however often stop() is called, for instance explicitly and then by
        // the destructor.
        if (!m_stopping) {
            m_stopping = true;
            // A connect in progress gives up now, and any later one at once: nothing the
            // worker still does may keep its owner waiting.
            m_interrupt.raise();
        }
        // Swapped out so that whatever the dropped jobs hold is destroyed after the lock is
        // released.
        dropped.swap(m_jobs);
        tick.swap(m_tick);
        m_wake.notify_one();
    }
    if (!m_thread.joinable()) return;
    if (isWorkerThread()) {
        engine::log("SessionWorker: stop() called from its own job; the thread is not joined");
        return;
    }
    m_thread.join();
}

bool SessionWorker::isWorkerThread() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_workerId == std::this_thread::get_id();
}

bool SessionWorker::isBusy() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_runningJob || !m_jobs.empty();
}

void SessionWorker::startLocked()
{
    if (m_thread.joinable()) return;
    // The new thread blocks on m_mutex, which the caller holds, until m_workerId is set.
    m_thread = std::thread(&SessionWorker::run, this);
    m_workerId = m_thread.get_id();
}

void SessionWorker::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        Job next;
        const bool job = !m_jobs.empty();
        if (job) {
            next = std::move(m_jobs.front());
            m_jobs.pop_front();
        } else if (m_tick && std::chrono::steady_clock::now() >= m_nextTick) {
            // Copied, not moved, because the tick repeats; clearTick() during the run leaves this
            // copy intact.
            next = m_tick;
            // Counted from now, so missed ticks are not made up: at a 10 s interval, one due at 10
            // s but run at 25 s is followed at 35 s.
            m_nextTick = std::chrono::steady_clock::now() + m_tickInterval;
        } else if (m_tick) {
            m_wake.wait_until(lock, m_nextTick);
            continue;
        } else {
            m_wake.wait(lock);
            continue;
        }
        m_runningJob = job;
        lock.unlock();
        next();
        // What the job holds goes here, outside the lock and still on the worker.
        next = nullptr;
        lock.lock();
        m_runningJob = false;
    }
}
