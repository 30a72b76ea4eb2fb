#pragma once
// The figures of one run that the start-up benchmark reads from the program's output (with
// --measure): the frame at which the first scene (the loading screen) handed over and the next
// one was drawn, the longest frame until then, what the frames after it cost the main thread
// while the screen stood idle, and at the end the peak resident memory over the bytes of the
// decoded textures. Each figure is one line beginning "measure:". The launch, which runs before
// the first frame, is reported on its own.

#include <chrono>
#include <cstddef>
#include <iosfwd>

namespace engine {
class Scene;
}

namespace desktop {

class RunFigures {
public:
    // Frames after the hand-over that are not counted as idle: the new screen settles first.
    static constexpr unsigned kSettlingFrames = 30;

    explicit RunFigures(std::ostream& out) : m_out(out) {}

    // The game's launch, before its first frame: the main thread is busy for that long too.
    void launchStarts();
    void launchEnded();
    void frameStarts();
    // After the frame's step and drawing; `running` is the scene now running.
    void frameEnded(const engine::Scene* running, bool painted);
    void reportEnd(std::size_t textureBytes);

private:
    using Clock = std::chrono::steady_clock;

    std::ostream& m_out;
    const engine::Scene* m_firstScene = nullptr;
    bool m_handedOver = false;
    unsigned m_frames = 0;
    unsigned m_handOverFrame = 0;
    double m_longestLoadingFrame = 0;
    unsigned m_longestLoadingFrameAt = 0;
    Clock::time_point m_frameStart;
    Clock::time_point m_launchStart;
    // From one frame's start to the next while loading: a frame held up by work between frames
    // shows here, not in the frame's own time.
    double m_longestLoadingInterval = 0;
    bool m_idleStarted = false;
    unsigned m_framesSinceIdle = 0;
    unsigned m_paintedSinceIdle = 0;
    // The idle stretch: from the end of the settling frames to the start of the latest frame.
    unsigned m_idleFrames = 0;
    unsigned m_idlePainted = 0;
    double m_idleCpuStart = 0;
    double m_idleCpuEnd = 0;
    Clock::time_point m_idleWallStart;
    Clock::time_point m_idleWallEnd;
};

}  // namespace desktop
