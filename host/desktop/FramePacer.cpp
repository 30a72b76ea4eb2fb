#include "host/desktop/FramePacer.h"

#include <algorithm>
#include <thread>

namespace desktop {

namespace {

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void sleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace

FramePacer::FramePacer(double interval, Clock clock, Sleep sleep)
    : m_interval(interval),
      m_clock(clock ? std::move(clock) : Clock(steadySeconds)),
      m_sleep(sleep ? std::move(sleep) : Sleep(sleepSeconds))
{
}

double FramePacer::beginFrame()
{
    const double now = m_clock();
    double delta = m_interval;
    if (m_started) delta = std::clamp(now - m_frameStart, 0.0, kMaxDelta);
    // Deadlines advance by whole intervals so that sleeping a little long now and then does
    // not slow the average rate; a frame more than an interval late starts the count afresh,
    // and so does one started early (the wait was cut short for news): the frame after it
    // comes a whole interval later, not two.
    const bool fellBehind = !m_started || now - m_deadline > m_interval;
    const bool early = m_started && now < m_deadline;
    m_deadline = fellBehind || early ? now + m_interval : m_deadline + m_interval;
    m_started = true;
    m_frameStart = now;
    return delta;
}

void FramePacer::waitForNextFrame()
{
    const double remaining = m_deadline - m_clock();
    if (remaining > 0) m_sleep(remaining);
}

}  // namespace desktop
