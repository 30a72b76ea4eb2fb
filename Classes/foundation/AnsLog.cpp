/*
 * Builds dated log entries and appends them to one file. The public variadic calls turn their
 * arguments into text through buildEntry or formatMessage, then pass it to print, which opens the
 * file when needed. A path must be set before anything can be written. timeTestBegin leaves the
 * file open for timeTestEnd, which takes the clock value it returned.
 */
#include "foundation/AnsLog.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace ans {
namespace debug {

namespace {

// Room for the expanded arguments beyond the format's own length, terminator included.
constexpr std::size_t kMessageAllowance = 100;

long currentThreadId() { return static_cast<long>(::syscall(SYS_gettid)); }

std::string localTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the caller's struct, where localtime would use a shared static one.
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y/%m/%d - %H:%M:%S", &local);
    return buffer;
}

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// For short pieces only, since the result is cut to 127 characters; file and function names are
// therefore appended directly.
std::string formatted(const char* format, ...)
{
    char buffer[128];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

}  // namespace

AnsLog::AnsLog(const std::string& path) { setPath(path); }

AnsLog::~AnsLog() { closeFile(); }

void AnsLog::closeFile()
{
    if (m_pFile) std::fclose(m_pFile);
    // Clearing the pointer lets print reopen the file and makes a second close harmless.
    m_pFile = nullptr;
}

bool AnsLog::setPath(const std::string& path)
{
    closeFile();
    // Opening for writing empties an existing file. On failure the former path stays in use for
    // later prints.
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    std::fclose(file);
    m_strPath = path;
    return true;
}

bool AnsLog::print(const std::string& text, bool close)
{
    if (!m_pFile) m_pFile = std::fopen(m_strPath.c_str(), "a+");
    if (!m_pFile) return false;
    // With the file left open, success may only mean that the text reached the stream's buffer.
    bool written = std::fwrite(text.data(), 1, text.size(), m_pFile) == text.size();
    if (close) {
        // The call stands before `&& written` so that it runs even after a failed write; the same
        // order below ensures that the file is closed.
        written = std::fputc('\n', m_pFile) != EOF && written;
        written = std::fclose(m_pFile) == 0 && written;
        m_pFile = nullptr;
    }
    return written;
}

std::string AnsLog::formatMessage(const char* format, va_list arguments)
{
    if (!format) return {};
    // A format of "%s" gets 2 + 100 bytes, so at most 101 characters of the message survive.
    std::vector<char> buffer(std::strlen(format) + kMessageAllowance);
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    return buffer.data();
}

std::string AnsLog::buildEntry(const char* function, const char* file, int line, const char* format, va_list arguments)
{
    std::string entry = localTimestamp();
    entry += formatted("::%ld ", static_cast<long>(std::clock()));
    entry += formatted("(thread: %ld)\n", currentThreadId());
    entry += file ? file : "";
    entry += formatted("(%d)\n", line);
    entry += function ? function : "";
    entry += formatMessage(format, arguments);
    // print adds another newline when it closes the file, which leaves a blank line between
    // entries.
    entry += "\n";
    return entry;
}

std::string AnsLog::formatOut(const char* function, const char* file, int line, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string entry = buildEntry(function, file, line, format, arguments);
    va_end(arguments);
    // The write result is dropped, so the entry is returned even if the file could not be opened.
    print(entry, true);
    return entry;
}

bool AnsLog::printOut(const char* function, const char* file, int line, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string entry = buildEntry(function, file, line, format, arguments);
    va_end(arguments);
    return print(entry, true);
}

bool AnsLog::messageOut(bool close, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string message = formatMessage(format, arguments);
    va_end(arguments);
    return print(message, close);
}

std::clock_t AnsLog::timeTestBegin(const char* function, const char* file, int line, const char* format, ...)
{
    print("time test begin: " + std::string(59, '-') + "\n", false);
    va_list arguments;
    va_start(arguments, format);
    const std::string entry = buildEntry(function, file, line, format, arguments);
    va_end(arguments);
    print(entry, false);
    // Read after the logging, so its cost is not counted in the test.
    return std::clock();
}

void AnsLog::timeTestEnd(std::clock_t start)
{
    // Processor time, so periods spent sleeping or waiting are not included.
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    print("test end. " + formatted("waste time: %fs\n", seconds) + std::string(66, '-') + "\n", false);
    closeFile();
}

}  // namespace debug
}  // namespace ans
