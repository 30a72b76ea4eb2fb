#pragma once
// A file logger writing dated entries:
//
//   2026/12/23 - 01:02:03::1234 (thread: 5678)
//   source.cpp(42)
//   functionmessage
//
// The file is opened for appending on each write and, unless asked to stay open, closed
// again so that a crash loses nothing already written. Not thread-safe: one logger per thread.

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

namespace ans {
namespace debug {

class AnsLog {
public:
    AnsLog() = default;
    explicit AnsLog(const std::string& path);
    ~AnsLog();
    AnsLog(const AnsLog&) = delete;
    AnsLog& operator=(const AnsLog&) = delete;

    // Creates or truncates the file; the path is kept only when that succeeds.
    bool setPath(const std::string& path);
    const std::string& path() const { return m_strPath; }

    // Appends `text`; with `close` also a newline, and the file is closed afterwards.
    bool print(const std::string& text, bool close);

    // Builds an entry, writes it with print(entry, true) and returns it.
    std::string formatOut(const char* function, const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    bool printOut(const char* function, const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    // Writes the formatted message alone. `close` comes first because it cannot follow the
    // variable arguments.
    bool messageOut(bool close, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Writes a banner and the entry, leaving the file open; returns the processor clock.
    std::clock_t timeTestBegin(const char* function, const char* file, int line, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    // Writes the processor time spent since `start` and closes the file.
    void timeTestEnd(std::clock_t start);

private:
    // The message is cut to strlen(format) + 99 characters, as in every entry.
    static std::string formatMessage(const char* format, va_list arguments);
    static std::string buildEntry(const char* function, const char* file, int line, const char* format,
                                  va_list arguments);
    void closeFile();

    std::string m_strPath;
    std::FILE* m_pFile = nullptr;
};

}  // namespace debug
}  // namespace ans
