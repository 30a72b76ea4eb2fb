/*
 * A single mutex guards the lines: the callback appends under it, and the readers search under it
 * and hand back counts or copies. A test can therefore look while a server thread is still
 * writing.
 */
#pragma once
// Collects the servers' log lines (written from their threads) for a test to count.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace servertest {

class LogLines {
public:
    // The callback captures this, so the object must stay in place and outlive whoever holds it.
    std::function<void(const std::string&)> logger()
    {
        return [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
        };
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines.size();
    }
    size_t containing(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t count = 0;
        for (const auto& line : m_lines) count += line.find(text) != std::string::npos;
        return count;
    }

    // rfind from position 0 can match only at the start of a line.
    std::vector<std::string> matching(const std::string& prefix) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> found;
        for (const auto& line : m_lines)
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        return found;
    }

    std::string all() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string text;
        for (const auto& line : m_lines) text += line + "\n";
        return text;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

}  // namespace servertest
