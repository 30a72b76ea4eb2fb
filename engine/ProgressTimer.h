#pragma once
// A bar that shows part of a sprite's picture: `percentage` (0..100) of it, growing from the
// midpoint (fractions of the picture, y up) along the axes the bar change rate names: a rate
// of (1, 0) grows horizontally only, (0, 1) vertically only, (1, 1) both ways. With a midpoint
// of (0, y) a horizontal bar fills from the left, with (0.5, y) from the middle outwards.
//
// ProgressTo and ProgressFromTo run the percentage over time.

#include "engine/ActionInterval.h"
#include "engine/Node.h"

namespace engine {

class Sprite;

class ProgressTimer : public Node {
public:
    // Null without a sprite.
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;

    // The picture shown; the timer takes its size.
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return m_sprite; }

    void setPercentage(float percentage);
    float getPercentage() const { return m_percentage; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return m_midpoint; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return m_barChangeRate; }

    // The shown part in fractions of the picture (0..1 on each axis, y up).
    Rect shownFraction() const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    ProgressTimer() = default;

private:
    Sprite* m_sprite = nullptr;
    float m_percentage = 0;
    Vec2 m_midpoint = Vec2(0.5f, 0.5f);
    Vec2 m_barChangeRate = Vec2(1, 1);
};

// Runs a progress timer's percentage from where it stands to `percentage`.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percentage);
    void startWithTarget(Node* target) override;
    void update(double progress) override;

protected:
    ProgressTo(float duration, float percentage) : ActionInterval(duration), m_to(percentage) {}
    float m_from = 0;
    float m_to;
};

// Runs a progress timer's percentage from `from` to `to`.
class ProgressFromTo : public ProgressTo {
public:
    static ProgressFromTo* create(float duration, float from, float to);
    void startWithTarget(Node* target) override;
    FiniteTimeAction* reverse() const override;

protected:
    ProgressFromTo(float duration, float from, float to) : ProgressTo(duration, to), m_start(from) {}

private:
    float m_start;
};

}  // namespace engine
