/*
 * Counts down a turn at one of three view seats and calls back when the time is up. resertTimer
 * places the digits and the ring and schedules a tick; each reduceTimer lowers the count until the
 * last one stops the tick and calls the end callback. The scheduled tick is the only record of
 * whether a count is running, so hiding the timer ends the count by unscheduling it.
 */
#include "tov/TimerView.h"

#include <string>
#include <vector>

#include "core/ScreenHelpers.h"
#include "engine/ActionComposite.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "tov/TOVsound.h"
#include "tov/TablePictures.h"

namespace {

constexpr int kHighlightFrames = 4;
constexpr uint32_t kSeats = 3;

// Where the count and the ring go for each view seat, as fractions of the window.
struct SeatPlace {
    float numberX, numberY, numberScale, highlightX, highlightY;
};
constexpr SeatPlace kSeatPlaces[kSeats] = {
    {0.7f, 0.9f, 0.6f, 0.95f, 0.93f},  // right
    {0.3f, 0.57f, 1.0f, 0.05f, 0.1f},  // local
    {0.26f, 0.9f, 0.6f, 0.06f, 0.93f},  // left
};

}  // namespace

TimerView* TimerView::TimerViewWith()
{
    auto* timer = new TimerView();
    if (!timer->initTimerView()) {
        delete timer;
        return nullptr;
    }
    timer->autorelease();
    return timer;
}

bool TimerView::initTimerView()
{
    if (!engine::Node::init()) return false;
    std::vector<engine::SpriteFrame*> frames;
    for (int i = 0; i < kHighlightFrames; ++i)
        if (engine::SpriteFrame* frame = spriteFrame("current_user" + std::to_string(i) + ".png"))
            frames.push_back(frame);
    m_pHighlight = table_picture::sprite("current_user0.png");
    m_pNumber = engine::LabelAtlas::create("0", "timernumber.png", 23, 32, '0');
    // Returning false makes TimerViewWith delete the half-built timer, so the later methods can
    // use both pointers unchecked.
    if (!m_pHighlight || !m_pNumber) return false;
    m_pHighlight->setVisible(false);
    // The ring's animation runs for good, even while hidden; resertTimer only has to show and move
    // it.
    m_pHighlight->runAction(engine::RepeatForever::create(
        engine::Animate::create(engine::Animation::create(frames, kHighlightFrameSeconds))));
    addChild(m_pHighlight, kHighlightZOrder);
    m_pNumber->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    addChild(m_pNumber);
    return true;
}

// Shows the ring but not the timer itself: after setVisible(false) the caller must make it visible
// again.
void TimerView::resertTimer(uint32_t count, uint32_t seat)
{
    if (seat >= kSeats) {
        engine::log("TimerView: no seat %u to count down at", seat);
        // Hiding also stops a count still running for an earlier seat, so its end is not reported.
        setVisible(false);
        return;
    }
    m_dwCount = count;
    m_dwSeat = seat;
    const engine::Size window = engine::Director::instance().getWinSize();
    const SeatPlace& place = kSeatPlaces[seat];
    m_pNumber->setPosition(place.numberX * window.width, place.numberY * window.height);
    m_pNumber->setScale(place.numberScale);
    showCount();
    m_pHighlight->setVisible(true);
    m_pHighlight->setPosition(place.highlightX * window.width, place.highlightY * window.height);
    // One tick, its second counted from now.
    unschedule(&TimerView::reduceTimer);
    schedule(&TimerView::reduceTimer, kTickSeconds);
}

// Showing the timer again does not resume a stopped count; that takes a new resertTimer.
void TimerView::setVisible(bool visible)
{
    engine::Node::setVisible(visible);
    if (!visible) unschedule(&TimerView::reduceTimer);
}

bool TimerView::isCounting() const { return isScheduled(&TimerView::reduceTimer); }

// The last tick comes at a count of 1 and leaves it there. From 3 the display goes to 2, then 1,
// and the third tick reports the end, so three seconds pass in all. A count of 0 also ends on its
// first tick.
void TimerView::reduceTimer(float)
{
    if (m_dwCount <= 1) {
        // Unscheduled before the callback, so that a resertTimer called from there keeps its new
        // tick.
        unschedule(&TimerView::reduceTimer);
        showCount();
        if (m_OnTimerOver) m_OnTimerOver();
        return;
    }
    // Sounds at counts 10 down to 2; the final tick has already returned above.
    if (m_dwCount <= kWarningFrom) TOVsound::TimeUpMusic();
    --m_dwCount;
    engine::log("t ....... %u", m_dwCount);
    showCount();
}

void TimerView::showCount() { m_pNumber->setString(std::to_string(m_dwCount)); }
