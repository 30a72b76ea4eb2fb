#pragma once
// Keeps the loop at the director's animation interval and measures each frame's real delta.
//
// A frame may also start before its deadline, when the wait between frames was cut short
// (work a worker handed over that a frame should show at once); the next one then comes a
// whole interval after it.
//
// The delta is clamped: after a stall (a debugger break, a suspended laptop, a slow disk) the
// game sees one long-ish frame instead of jumping ahead by minutes, and timers and actions do
// not fire in a burst. Frames that fall behind are not made up either: the next deadline is
// counted from now.

#include <chrono>
#include <functional>

namespace desktop {

class FramePacer {
public:
    using Clock = std::function<double()>;  // seconds, monotonic
    using Sleep = std::function<void(double seconds)>;

    static constexpr double kMaxDelta = 0.25;

    // The real clock and sleep unless others are given (tests give their own).
    explicit FramePacer(double interval, Clock clock = {}, Sleep sleep = {});

    void setInterval(double interval) { m_interval = interval; }
    double interval() const { return m_interval; }

    // Called at the start of a frame: the seconds since the previous frame started, clamped to
    // [0, kMaxDelta]; the interval on the first frame.
    double beginFrame();
    // Sleeps until the frame's deadline (no sleep when the frame overran).
    void waitForNextFrame();

private:
    double m_interval;
    Clock m_clock;
    Sleep m_sleep;
    bool m_started = false;
    double m_frameStart = 0;
    double m_deadline = 0;
};

}  // namespace desktop
