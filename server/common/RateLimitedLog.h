#pragma once
// Lines anyone can provoke at will (a wrong login) must not let him fill the log: the first few
// of each interval are written, the rest only counted and summed up in one line at its end.
// Loop thread only.
#include <chrono>
#include <string>

#include "server/net/EventLoop.h"

namespace zipai_server {

class RateLimitedLog {
public:
    RateLimitedLog(EventLoop& loop, std::string topic, size_t perInterval, std::chrono::milliseconds interval)
        : m_loop(loop), m_topic(std::move(topic)), m_perInterval(perInterval), m_interval(interval)
    {
    }
    ~RateLimitedLog();
    RateLimitedLog(const RateLimitedLog&) = delete;
    RateLimitedLog& operator=(const RateLimitedLog&) = delete;

    void line(const std::string& text);

private:
    void endInterval();

    EventLoop& m_loop;
    const std::string m_topic;
    const size_t m_perInterval;
    const std::chrono::milliseconds m_interval;
    size_t m_written = 0;
    size_t m_held = 0;
    TimerId m_timer = 0;  // the end of the current interval; 0 outside one
};

}  // namespace zipai_server
