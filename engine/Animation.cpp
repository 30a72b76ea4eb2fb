/*
 * Holds a retained list of sprite frames and plays it on a node. Animate fixes its duration when
 * built, turns progress into a frame index on each update, and sets the node's frame when that
 * index changes. The animation is shared by pointer, so its frames, delay and loop count are read
 * live during a run.
 */
#include "engine/Animation.h"

#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrame.h"

#include <algorithm>
#include <cmath>

namespace engine {

Animation* Animation::create() { return autoreleased(new Animation()); }

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops)
{
    Animation* animation = create();
    for (SpriteFrame* frame : frames) animation->addSpriteFrame(frame);
    animation->setDelayPerUnit(delayPerUnit);
    animation->setLoops(loops);
    return animation;
}

Animation::~Animation()
{
    for (SpriteFrame* frame : m_frames) frame->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame)
{
    if (!frame) return;
    frame->retain();
    m_frames.push_back(frame);
}

Animate* Animate::create(Animation* animation)
{
    if (!animation) return nullptr;
    return autoreleased(new Animate(animation));
}

// Worked out once: 4 frames of 0.25 s in 2 loops last 2 s, and later changes to the animation do
// not alter it.
Animate::Animate(Animation* animation)
    : ActionInterval(animation->getDuration() * static_cast<float>(animation->getLoops())), m_animation(animation)
{
    m_animation->retain();
}

Animate::~Animate()
{
    m_animation->release();
    if (m_originalFrame) m_originalFrame->release();
}

void Animate::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    assignRetained(m_originalFrame, m_animation->getRestoreOriginalFrame() ? target->getDisplayFrame() : nullptr);
    // Makes the first update of a new run set its frame even if the index equals the last one
    // shown.
    m_showing = false;
}

void Animate::stop()
{
    if (m_target && m_originalFrame) m_target->setDisplayFrame(m_originalFrame);
    // Dropping the saved frame keeps a second stop() from setting it again.
    assignRetained(m_originalFrame, static_cast<SpriteFrame*>(nullptr));
    ActionInterval::stop();
}

void Animate::update(double progress)
{
    const auto& frames = m_animation->getFrames();
    if (!m_target || frames.empty()) return;
    const std::size_t total = frames.size() * m_animation->getLoops();
    // The last frame is the answer when progress reaches 1 or the delay is zero, which also avoids
    // dividing by zero.
    std::size_t index = total - 1;
    const double delay = m_animation->getDelayPerUnit();
    if (progress < 1.0 && delay > 0) {
        // Frame i shows from i·delay on; the tolerance keeps a frame boundary that a frame
        // lands on (within rounding) from showing the previous frame once more.
        const double time = progress * getDuration();
        // With 3 frames, 2 loops and a delay of 0.5, time 2.0 gives index 4, shown as frame 4 % 3
        // = 1.
        index = std::min(total - 1, static_cast<std::size_t>(std::floor((time + Scheduler::kTimeTolerance) / delay)));
    }
    if (m_showing && index == m_shownIndex) return;
    m_showing = true;
    m_shownIndex = index;
    m_target->setDisplayFrame(frames[index % frames.size()]);
}

}  // namespace engine
