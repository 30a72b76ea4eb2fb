/*
 * Turns gestures into a queue of steps, each with a wait counted from the step before it, and
 * plays them into the sink. The gesture calls only append; nothing is delivered until frame()
 * runs, so gestures queued together follow one another.
 */
#include "host/autoplay/Hands.h"

#include <algorithm>

namespace autoplay {

void Hands::tap(engine::Vec2 at, int holdFrames)
{
    queue(0, InputEvent::down(at));
    queue(std::max(holdFrames, 0), InputEvent::up(at));
}

void Hands::drag(engine::Vec2 from, engine::Vec2 to, int frames)
{
    frames = std::max(frames, 1);
    queue(0, InputEvent::down(from));
    for (int step = 1; step <= frames; ++step) {
        const float done = static_cast<float>(step) / static_cast<float>(frames);
        queue(1, InputEvent::move(engine::Vec2(from.x + (to.x - from.x) * done, from.y + (to.y - from.y) * done)));
    }
    queue(1, InputEvent::up(to));
}

void Hands::back() { queue(0, InputEvent::back()); }

void Hands::type(const std::string& text) { queue(0, InputEvent::type(text)); }

void Hands::deleteBackward(int times)
{
    for (int i = 0; i < times; ++i) queue(0, InputEvent::deleteBackward());
}

void Hands::background() { queue(0, InputEvent::background()); }

void Hands::foreground() { queue(0, InputEvent::foreground()); }

void Hands::pause(int frames) { queue(frames, std::nullopt); }

void Hands::frame()
{
    ++m_frame;
    // With a hold of 2, frame 1 delivers the down and lowers the up's wait to 1, frame 2 lowers it
    // to 0, and frame 3 delivers the up. Steps with no wait go out together in one frame.
    while (!m_queue.empty()) {
        Step& next = m_queue.front();
        if (next.waitFrames > 0) {
            --next.waitFrames;
            return;
        }
        // Taken out before the pop, which destroys the step `next` refers to.
        const std::optional<InputEvent> event = std::move(next.event);
        m_queue.pop_front();
        if (!event) continue;
        m_sink.deliver(*event);
        m_history.push_back("frame " + std::to_string(m_frame) + ": " + describe(*event));
        if (m_history.size() > m_remembered) m_history.pop_front();
    }
}

}  // namespace autoplay
