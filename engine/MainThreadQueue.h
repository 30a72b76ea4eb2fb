#pragma once
// Hands work from any thread to the main thread.
//
// The main thread is the thread that ran the program's static initialisation unless the
// director or the host names another one with `recordMainThread()` at start-up.
// `runPending()` runs, on the main thread, everything queued before the call, in the order it
// was queued; work queued while that batch runs waits for the next call (the next frame).
//
// A host waiting for its next frame waits here instead (`runUntil`): work handed over then runs
// as it comes, between frames rather than inside the next one, and news that a worker has
// published by other means (`wake`) starts the next frame at once rather than at its deadline.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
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
    // Any thread: work that is long and wanted soon but not at once. A host that runs the gaps
    // between frames (see runUntil) runs it a task at a time while a gap lasts, so it never
    // holds a frame up for long (and one task at a frame's start when frames leave no gap);
    // otherwise it runs with the rest at the next frame's start.
    void postBetweenFrames(Task task);
    // The host runs the gaps between frames through runUntil (main thread).
    void setHostRunsGaps(bool runs);
    // Any thread: something is ready for the main thread that it reads by itself (a progress
    // value, say); a host waiting in runUntil starts its next frame now.
    void wake();
    // Main thread, between frames: runs what is handed over until `deadline` (what is queued
    // already first), or less when wake is called (also between the last wait and this one):
    // true then. Work posted for between frames starts only while the deadline is ahead; any
    // task running past it delays the next frame.
    bool runUntil(std::chrono::steady_clock::time_point deadline);
    // Main thread only (refused with a log line elsewhere). Returns how many tasks ran. Work
    // posted for between frames runs here too unless the host runs the gaps.
    std::size_t runPending();
    std::size_t pendingCount() const;

    // Registers runPending as a frame-start hook of the director, so handed-over work runs at
    // the start of each frame. Call again after Director::reset(), which drops every hook.
    // Returns the hook's id.
    int attachToDirector();

private:
    MainThreadQueue() = default;
    // `frameStarts`: called at a frame's start (runPending) rather than within a gap.
    std::size_t runBatch(bool frameStarts);

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Task> m_tasks;
    std::deque<Task> m_betweenFrames;
    bool m_hostRunsGaps = false;
    bool m_gapRan = false;  // runUntil was called since the last frame started
    bool m_frameWanted = false;
};

}  // namespace engine
