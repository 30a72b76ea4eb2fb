#pragma once
// Work too slow for a loop's thread runs here instead: a password hash takes tens of
// milliseconds, which on the game server's thread would stall every table at once. The result
// comes back to the loop as a posted task, so the servers' handlers stay single-threaded.
//
// The queue is bounded: when it is full, run() refuses and the caller answers "busy", so a
// flood of logins costs a fixed amount of memory and waits no longer than the queue is deep.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/net/EventLoop.h"

namespace zipai_server {

class BackgroundWorker {
public:
    BackgroundWorker(EventLoop& loop, size_t threads, size_t maxQueued);
    // Work not started yet is dropped; running work finishes and its result is never delivered.
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    // Runs `work` on a worker thread and then `done` with its result on the loop's thread.
    // False, and nothing runs, when the queue is full.
    template <class Result>
    bool run(std::function<Result()> work, std::function<void(Result)> done)
    {
        std::weak_ptr<void> alive = m_alive;
        EventLoop& loop = m_loop;
        return enqueue([work = std::move(work), done = std::move(done), alive, &loop] {
            Result result = work();
            loop.post([done, result = std::move(result), alive] {
                if (alive.lock()) done(result);
            });
        });
    }

    // Runs `task` on the loop's thread at its next turn, or after `delay` (a delay may only be
    // asked for on the loop's thread), unless the worker is gone by then: an answer that needs
    // no work still comes the way every other answer does.
    void post(std::function<void()> task, std::chrono::milliseconds delay = std::chrono::milliseconds(0));

private:
    bool enqueue(std::function<void()> job);
    void serve();

    EventLoop& m_loop;
    const size_t m_maxQueued;
    std::shared_ptr<void> m_alive;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace zipai_server
