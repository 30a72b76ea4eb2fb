#pragma once
// A player's hands: gestures (a tap, a drag, the back key, typing) queued and played out frame
// by frame into an input sink, the way a finger takes a few frames to press and lift. The last
// events delivered are kept, numbered by frame, so a failure can say what was done just before.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/autoplay/InputEvent.h"

namespace autoplay {

class Hands {
public:
    explicit Hands(InputSink& sink, std::size_t remembered = 40) : m_sink(sink), m_remembered(remembered) {}

    // Down and up at one point, the finger held for `holdFrames`.
    void tap(engine::Vec2 at, int holdFrames = 2);
    // Down at `from`, moved in `frames` even steps, up at `to`.
    void drag(engine::Vec2 from, engine::Vec2 to, int frames);
    void back();
    void type(const std::string& text);
    void deleteBackward(int times = 1);
    // The enter key: finishes the field being typed into.
    void enter() { type("\n"); }
    void background();
    void foreground();
    // Nothing for `frames` frames before the next queued event.
    void pause(int frames);

    // Whether queued events are still waiting.
    bool busy() const { return !m_queue.empty(); }
    // Delivers what is due in this frame; called once per frame.
    void frame();
    // The events delivered last, oldest first, as "frame N: what".
    std::vector<std::string> lastEvents() const { return {m_history.begin(), m_history.end()}; }
    unsigned frames() const { return m_frame; }

private:
    struct Step {
        int waitFrames;  // after the step before it
        std::optional<InputEvent> event;  // none: only the wait
    };
    void queue(int waitFrames, std::optional<InputEvent> event)
    {
        m_queue.push_back(Step{waitFrames, std::move(event)});
    }

    InputSink& m_sink;
    std::size_t m_remembered;
    std::deque<Step> m_queue;
    std::deque<std::string> m_history;
    unsigned m_frame = 0;
};

}  // namespace autoplay
