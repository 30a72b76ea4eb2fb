#pragma once
// The turn timer: the seconds the acting player has left, drawn in big digits beside his seat,
// with an animated ring round his seat panel, and a warning tick during the last ten seconds.
// When the count runs out it tells the table (the end callback), which then acts for the local
// player. Hiding the timer stops it: a hidden timer never reports an end.

#include <cstdint>
#include <functional>

#include "engine/Node.h"

namespace engine {
class LabelAtlas;
class Sprite;
}  // namespace engine

class TimerView : public engine::Node {
public:
    static constexpr float kTickSeconds = 1;
    // The warning sounds on the ticks from this count down.
    static constexpr uint32_t kWarningFrom = 10;
    static constexpr float kHighlightFrameSeconds = 0.25f;
    static constexpr int kHighlightZOrder = -1;

    static TimerView* TimerViewWith();
    bool initTimerView();

    // Called when the count has run out.
    void setEndCallback(std::function<void()> onTimerOver) { m_OnTimerOver = std::move(onTimerOver); }
    // Starts counting `count` seconds at view seat `seat`; a restart while counting replaces
    // the count and starts its second afresh.
    void resertTimer(uint32_t count, uint32_t seat);
    // Hiding also stops the count.
    void setVisible(bool visible) override;
    // The tick, once a second.
    void reduceTimer(float elapsed);

    // --- what tests read ---
    uint32_t count() const { return m_dwCount; }
    uint32_t seat() const { return m_dwSeat; }
    bool isCounting() const;
    engine::Sprite* highlight() const { return m_pHighlight; }
    engine::LabelAtlas* numberLabel() const { return m_pNumber; }

protected:
    TimerView() = default;

private:
    void showCount();

    uint32_t m_dwCount = 0;
    uint32_t m_dwSeat = 0;
    engine::Sprite* m_pHighlight = nullptr;
    engine::LabelAtlas* m_pNumber = nullptr;
    std::function<void()> m_OnTimerOver;
};
