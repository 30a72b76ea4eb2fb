#pragma once
// Something that watches the game frame by frame and acts on it through the input: the
// scripted player, the monkey, a test's fault campaign. The host calls it after every turn of
// its loop, also while the app is in the background and no frame is stepped.

#include <string>

namespace autoplay {

struct FrameFacts {
    unsigned frame = 0;  // frames stepped so far
    bool stepped = false;  // this turn stepped a frame (not so in the background)
    double seconds = 0;  // real seconds since the run began
    double workSeconds = 0;  // the main thread's processor time for this frame's step and drawing
};

class FrameDriver {
public:
    enum class Verdict { Continue, Done, Failed };

    virtual ~FrameDriver() = default;
    virtual Verdict afterFrame(const FrameFacts& facts) = 0;
    // What happened, for the person who started the run: the figures of a finished run, or
    // what went wrong with what the screen showed.
    virtual std::string report() const = 0;
};

}  // namespace autoplay
