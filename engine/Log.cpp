/*
 * Formats log lines and sends each to stderr, to an optional file and to an optional sink, all
 * held in one shared state behind a mutex. LogCapture installs itself as the sink, stores the
 * lines and passes them on to the sink it replaced. Captures that overlap must end in the reverse
 * order of their making, as each puts back the sink it found.
 */
#include "engine/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    LogSink sink;

    ~LogState()
    {
        if (file) std::fclose(file);
    }
};

LogState& state()
{
    // Made on first use, so logging also works from the constructors of other static objects.
    static LogState instance;
    return instance;
}

std::string format(const char* format, va_list arguments)
{
    va_list copy;
    // The first vsnprintf() uses up the list it is given, so it gets a copy and leaves the
    // arguments unread for a second pass.
    va_copy(copy, arguments);
    char small[512];
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0) return std::string("(unformattable log line: ") + format + ")";
    // 511 characters still fit beside the closing zero; 512 or more take the second pass.
    if (static_cast<std::size_t>(length) < sizeof small) return std::string(small, length);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace

void log(const char* formatText, ...)
{
    va_list arguments;
    va_start(arguments, formatText);
    std::string line = format(formatText, arguments);
    va_end(arguments);
    while (!line.empty() && line.back() == '\n') line.pop_back();

    LogSink sink;
    {
        LogState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        std::fprintf(stderr, "%s\n", line.c_str());
        if (s.file) {
            std::fprintf(s.file, "%s\n", line.c_str());
            // Flushed per line, so that a crash of the program does not lose what was already
            // logged.
            std::fflush(s.file);
        }
        sink = s.sink;
    }
    // Outside the lock so that a sink may log or install another sink without deadlocking.
    if (sink) sink(line);
}

bool setLogFile(const std::string& path)
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    // The log may name accounts and addresses: it is its user's alone, as it was made or not.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    s.file = ::fdopen(fd, "a");
    // Only a successful fdopen() takes the descriptor over; otherwise it must be closed here.
    if (!s.file) ::close(fd);
    return s.file != nullptr;
}

LogSink setLogSink(LogSink sink)
{
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::swap(s.sink, sink);
    return sink;
}

LogCapture::LogCapture()
{
    m_previous = setLogSink([this](const std::string& line) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
        }
        // m_mutex is released by now, so the previous sink may read this capture without
        // deadlocking.
        if (m_previous) m_previous(line);
    });
}

LogCapture::~LogCapture() { setLogSink(m_previous); }

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

// Counts lines, not occurrences: a line holding the fragment twice adds 1.
std::size_t LogCapture::count(const std::string& fragment) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t n = 0;
    for (const std::string& line : m_lines)
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

}  // namespace engine
