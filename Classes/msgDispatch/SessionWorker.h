#pragma once
// The one thread that does the session's blocking work, so that the main thread never waits
// on the network: connecting, sending the first request of a fresh connection, and while the
// game is in the background keeping its connection alive by the clock.
//
// Jobs run one at a time in the order they were queued. A job that produces something for the
// screens hands it to the main thread (engine::MainThreadQueue) and never touches a screen
// itself. The thread starts with the first job; stop() (and so the destructor) refuses new
// jobs, drops the queued ones, makes a connect in progress give up at once, and joins.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "net/ConnectInterrupt.h"

class SessionWorker {
public:
    using Job = std::function<void()>;

    SessionWorker() = default;
    ~SessionWorker();
    SessionWorker(const SessionWorker&) = delete;
    SessionWorker& operator=(const SessionWorker&) = delete;

    // Any thread. False (and the job dropped) once the worker is stopping.
    bool post(Job job);
    // Runs `tick` every `interval` while no job is waiting, until clearTick(). Any thread.
    void setTick(Job tick, std::chrono::milliseconds interval);
    void clearTick();
    void stop();

    // Connects made for the worker's jobs watch this, so that stop() ends them at once.
    ConnectInterrupt& connectInterrupt() { return m_interrupt; }
    bool isWorkerThread() const;
    // A job is queued or running (a tick does not count).
    bool isBusy() const;

private:
    void startLocked();
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    Job m_tick;
    std::chrono::milliseconds m_tickInterval{0};
    std::chrono::steady_clock::time_point m_nextTick;
    bool m_runningJob = false;
    bool m_stopping = false;
    ConnectInterrupt m_interrupt;
    std::thread m_thread;
    std::thread::id m_workerId;
};
