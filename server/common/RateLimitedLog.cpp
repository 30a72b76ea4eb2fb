/*
 * Writes the first lines of an interval to the loop's log and counts the others for a closing
 * summary.
 */
#include "server/common/RateLimitedLog.h"

namespace zipai_server {

RateLimitedLog::~RateLimitedLog()
{
    // The scheduled callback holds this object's address, so it must not outlive it.
    if (m_timer) m_loop.cancel(m_timer);
}

void RateLimitedLog::line(const std::string& text)
{
    // An interval starts with its first line, so a quiet log runs no timer.
    if (!m_timer) m_timer = m_loop.schedule(m_interval, [this] { endInterval(); });
    if (m_written < m_perInterval) {
        ++m_written;
        m_loop.log(text);
        return;
    }
    ++m_held;
}

void RateLimitedLog::endInterval()
{
    if (m_held > 0) {
        const auto ms = m_interval.count();
        m_loop.log(m_topic + ": " + std::to_string(m_held) + " more in the last " +
                   (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms"));
    }
    m_timer = 0;
    m_written = m_held = 0;
}

}  // namespace zipai_server
