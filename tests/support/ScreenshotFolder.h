#pragma once
// Where the screenshot tests write their pictures: the build tree's screenshots/, or the
// folder ZIPAI_SCREENSHOT_DIR names (the gallery writes its own set there).

#include <cstdlib>
#include <string>

namespace supporttest {

inline std::string screenshotFolder()
{
    const char* chosen = std::getenv("ZIPAI_SCREENSHOT_DIR");
    return chosen && *chosen ? std::string(chosen) : std::string(ZIPAI_ASSET_DIR) + "/../screenshots";
}

}  // namespace supporttest
