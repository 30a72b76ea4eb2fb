/*
 * Times a run in phases and prints the results as text lines. The launch is timed by its own pair
 * of calls; after that frameStarts() and frameEnded() must alternate, as each uses what the other
 * stored. While the first scene runs they track the longest frame and start-to-start gap, a change
 * of scene prints these, and after a settling period they collect CPU time, wall time and frame
 * counts for the idle stretch. reportEnd() prints that stretch, if it holds a frame, and the
 * memory figures.
 */
#include "host/desktop/RunFigures.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "host/desktop/MemoryUsage.h"

namespace desktop {

namespace {

// CPU time of the calling (main) thread: the embedded servers' threads are not the client's.
double threadCpuSeconds()
{
    timespec now{};
    // The clock is per thread, so two samples can be subtracted only if the same thread took both.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double mebibytes(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace

void RunFigures::launchStarts() { m_launchStart = Clock::now(); }

void RunFigures::launchEnded()
{
    const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - m_launchStart).count();
    char line[96];
    std::snprintf(line, sizeof line, "measure: launch before the first frame %.2f ms\n", milliseconds);
    m_out << line << std::flush;
}

void RunFigures::frameStarts()
{
    const Clock::time_point now = Clock::now();
    // The first frame has no earlier start to measure from. The gap before the frame that hands
    // over still counts, since the flag is set when that frame ends.
    if (m_frames > 0 && !m_handedOver) {
        const double interval = std::chrono::duration<double, std::milli>(now - m_frameStart).count();
        m_longestLoadingInterval = std::max(m_longestLoadingInterval, interval);
    }
    m_frameStart = now;
    // The idle stretch ends where a frame starts, so the last frame's screenshot (a PNG
    // compressed on this thread) is not taken for the cost of standing idle.
    if (m_idleStarted) {
        // Overwritten at each start, so the latest stands; the frame now starting is in neither
        // the times nor the counts.
        m_idleCpuEnd = threadCpuSeconds();
        m_idleWallEnd = m_frameStart;
        m_idleFrames = m_framesSinceIdle;
        m_idlePainted = m_paintedSinceIdle;
    }
}

void RunFigures::frameEnded(const engine::Scene* running, bool painted)
{
    ++m_frames;
    // The pointer is compared, never followed; while it is null, the next frame's scene is tried.
    if (!m_firstScene) m_firstScene = running;
    if (!m_handedOver) {
        const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - m_frameStart).count();
        if (milliseconds > m_longestLoadingFrame) {
            m_longestLoadingFrame = milliseconds;
            m_longestLoadingFrameAt = m_frames;
        }
        if (running == m_firstScene) return;
        m_handedOver = true;
        m_handOverFrame = m_frames;
        char line[160];
        std::snprintf(line, sizeof line, "measure: first scene handed over, next one drawn at frame %u\n", m_frames);
        m_out << line;
        std::snprintf(line, sizeof line, "measure: longest frame until then %.2f ms (frame %u)\n",
                      m_longestLoadingFrame, m_longestLoadingFrameAt);
        m_out << line;
        std::snprintf(line, sizeof line,
                      "measure: longest time from one frame's start to the next until then %.2f ms\n",
                      m_longestLoadingInterval);
        m_out << line << std::flush;
        return;
    }
    // With a hand-over at frame 100, frame 130 ends the settling and takes the starting samples;
    // counting begins with frame 131.
    if (m_frames == m_handOverFrame + kSettlingFrames) {
        m_idleStarted = true;
        m_idleCpuStart = threadCpuSeconds();
        m_idleWallStart = Clock::now();
        return;
    }
    if (!m_idleStarted) return;
    ++m_framesSinceIdle;
    m_paintedSinceIdle += painted ? 1 : 0;
}

void RunFigures::reportEnd(std::size_t textureBytes)
{
    char line[200];
    if (m_idleFrames > 0) {
        const double cpu = m_idleCpuEnd - m_idleCpuStart;
        const double wall = std::chrono::duration<double>(m_idleWallEnd - m_idleWallStart).count();
        std::snprintf(line, sizeof line,
                      "measure: idle %u frames (%u painted), main thread %.4f s of CPU in %.3f s: %.3f%% of a core\n",
                      m_idleFrames, m_idlePainted, cpu, wall, wall > 0 ? 100 * cpu / wall : 0.0);
        m_out << line;
    }
    const auto peak = MemoryUsage::peakResidentBytes();
    // An unknown peak prints as zero, and so does its ratio; zero texture bytes also give a ratio
    // of zero instead of a division by zero.
    std::snprintf(line, sizeof line, "measure: peak resident %.1f MiB, decoded textures %.1f MiB: %.2f x\n",
                  mebibytes(peak.value_or(0)), mebibytes(textureBytes),
                  textureBytes ? static_cast<double>(peak.value_or(0)) / static_cast<double>(textureBytes) : 0.0);
    m_out << line << std::flush;
}

}  // namespace desktop
