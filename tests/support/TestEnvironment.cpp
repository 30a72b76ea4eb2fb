// Every test program runs without a display or a sound card: SDL is pointed at its dummy
// drivers before any test opens it. (CTest's ENVIRONMENT property cannot carry two variables
// through the test discovery, so the programs set them themselves.)
#include <cstdlib>

namespace {
const bool kDummyDrivers = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
}  // namespace
