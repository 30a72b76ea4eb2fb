#pragma once
// Frame animation: a list of sprite frames shown one after another, `delayPerUnit` seconds
// each, `loops` times over; Animate runs it on a node through Node::setDisplayFrame.

#include "engine/Action.h"

#include <vector>

namespace engine {

class SpriteFrame;

class Animation : public Ref {
public:
    static Animation* create();
    // Null frames are skipped. A loop count of 0 is taken as 1.
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops = 1);
    ~Animation() override;

    void addSpriteFrame(SpriteFrame* frame);
    const std::vector<SpriteFrame*>& getFrames() const { return m_frames; }
    void setDelayPerUnit(float seconds) { m_delayPerUnit = seconds > 0 ? seconds : 0; }
    float getDelayPerUnit() const { return m_delayPerUnit; }
    void setLoops(unsigned loops) { m_loops = loops > 0 ? loops : 1; }
    unsigned getLoops() const { return m_loops; }
    // When set, the node shows the frame it had before once the animation stops.
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }
    // One pass through the frames.
    float getDuration() const { return m_delayPerUnit * static_cast<float>(m_frames.size()); }

private:
    Animation() = default;

    std::vector<SpriteFrame*> m_frames;
    float m_delayPerUnit = 0;
    unsigned m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double progress) override;
    Animation* getAnimation() const { return m_animation; }

private:
    explicit Animate(Animation* animation);

    Animation* m_animation;
    SpriteFrame* m_originalFrame = nullptr;
    std::size_t m_shownIndex = 0;
    bool m_showing = false;
};

}  // namespace engine
