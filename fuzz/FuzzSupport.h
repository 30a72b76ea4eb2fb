#pragma once
// What the client's fuzz targets share: the engine's log lines go nowhere while an input runs,
// with the sanitizers' reports still on the real stderr, and stored settings live in a private
// folder in memory that is removed when the run ends.

#include <fcntl.h>
#include <ftw.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/UserSettings.h"

namespace fuzzsupport {

inline int g_realStderr = -1;
inline int g_devNull = -1;
inline char g_settingsFolder[64] = {};

// Once, from LLVMFuzzerInitialize.
inline void keepReportsOnStderr()
{
    g_realStderr = dup(STDERR_FILENO);
    g_devNull = open("/dev/null", O_WRONLY);
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(g_realStderr)));
}

inline void removeSettingsFolder()
{
    nftw(
        g_settingsFolder, [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 8,
        FTW_DEPTH | FTW_PHYS);
}

// Once, from LLVMFuzzerInitialize: the stored settings in a fresh folder named after the target.
inline void settingsInMemory(const char* target)
{
    const std::string folder = std::string("/dev/shm/zipai-fuzz-") + target + "-XXXXXX";
    std::strncpy(g_settingsFolder, folder.c_str(), sizeof g_settingsFolder - 1);
    if (mkdtemp(g_settingsFolder)) {
        engine::UserSettings::instance().open(g_settingsFolder);
        std::atexit(removeSettingsFolder);
    }
}

// While an input runs.
class QuietStderr {
public:
    QuietStderr() { dup2(g_devNull, STDERR_FILENO); }
    ~QuietStderr() { dup2(g_realStderr, STDERR_FILENO); }
};

}  // namespace fuzzsupport
