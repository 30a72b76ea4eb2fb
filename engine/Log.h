#pragma once
// The engine's one log function. Every line goes to stderr, optionally to a file, and to an
// optional sink (tests capture lines through it). Safe to call from any thread: lines are
// written whole, never interleaved.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends every following line to `path` as well; an empty path stops the file copy.
// Returns false when the file cannot be opened (the previous file is closed either way).
bool setLogFile(const std::string& path);

// Receives each line (without its trailing newline) after it was written. Returns the sink that
// was installed before, so a caller can restore it.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

// Collects the lines logged while it lives and forwards them to the sink it replaced.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    // Lines containing `fragment`.
    std::size_t count(const std::string& fragment) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    LogSink m_previous;
};

}  // namespace engine
