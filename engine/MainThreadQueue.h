#pragma once
// Hands work from any thread to the main thread.
//
// The main thread is the thread that ran the program's static initialisation unless the
// director or the host names another one with `recordMainThread()` at start-up.
// `runPending()` runs, on the main thread, everything queued before the call, in the order it
// was queued; work queued while that batch runs waits for the next call (the next frame).
//
// A host waiting for its next frame waits here instead (`waitForWork`), so that work handed
// over, or news that a worker has published by other means (`wake`), is taken up at once
// rather than at the next frame's deadline.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Makes the calling thread the main thread.
void recordMainThread();
bool isMainThread();

class MainThreadQueue {
public:
    using Task = std::function<void()>;

    static MainThreadQueue& instance();

    // Any thread.
    void post(Task task);
    // Any thread: something is ready for the main thread that it reads by itself (a progress
    // value, say); a host waiting in waitForWork runs its next frame now.
    void wake();
    // Main thread, between frames: waits until `deadline`, or less when work is posted or wake
    // is called (also between the last wait and this one). True when it ended early for that.
    bool waitForWork(std::chrono::steady_clock::time_point deadline);
    // Main thread only (refused with a log line elsewhere). Returns how many tasks ran.
    std::size_t runPending();
    std::size_t pendingCount() const;

    // Registers runPending as a frame-start hook of the director, so handed-over work runs at
    // the start of each frame. Call again after Director::reset(), which drops every hook.
    // Returns the hook's id.
    int attachToDirector();

private:
    MainThreadQueue() = default;

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Task> m_tasks;
    bool m_woken = false;
};

}  // namespace engine
