/*
 * Declares the timed actions that move, jump, scale, rotate, fade and tint a node, or just wait.
 * Constructors are protected, so actions come from create(); startWithTarget() and update() then
 * carry a run. Relative and absolute variants share one implementation through a small virtual
 * hook, destination() or endScale(), that turns the start value into the end value, while the
 * fades vary the start through startOpacity(). Start and end members belong to the current run, so
 * one object can serve one target at a time.
 */
#pragma once
// Actions that change one property of their target over a duration. Each reads its start
// value when it starts and sets exactly its end value on its last step.

#include "engine/Action.h"
#include "engine/EngineTypes.h"

#include <cstdint>

namespace engine {

// The end point depends on where the target stands at the start, so it is not known at
// construction. From (5, 5), a delta of (10, 0) leads to (15, 5).
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(double progress) override;
    FiniteTimeAction* reverse() const override;

protected:
    MoveBy(float duration, const Vec2& delta) : ActionInterval(duration), m_delta(delta) {}
    // The point where relative and absolute moves differ. An override must give the end position
    // for the start it is passed.
    virtual Vec2 destination(const Vec2& start) const { return start + m_delta; }

private:
    Vec2 m_delta;
    Vec2 m_start;
    // Kept beside the start so that the last step can set it as it is, free of the rounding that
    // start plus a fraction of the way could bring.
    Vec2 m_end;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    // The opposite of an absolute move depends on a start that is unknown until it runs, so there
    // is none to give. Callers must expect null. Without this override the relative reverse()
    // would be inherited, and m_delta holds nothing about this move.
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    // The base gets a zero delta as a filler; destination() below never reads it.
    MoveTo(float duration, const Vec2& position) : MoveBy(duration, Vec2()), m_position(position) {}
    Vec2 destination(const Vec2&) const override { return m_position; }

private:
    Vec2 m_position;
};

// Moves by `delta` while hopping `jumps` times `height` points high.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, unsigned jumps);
    void startWithTarget(Node* target) override;
    void update(double progress) override;
    FiniteTimeAction* reverse() const override;

protected:
    JumpBy(float duration, const Vec2& delta, float height, unsigned jumps)
        : ActionInterval(duration), m_delta(delta), m_height(height), m_jumps(jumps)
    {
    }
    // The same hook as in MoveBy, declared again because the two classes share no base below
    // ActionInterval.
    virtual Vec2 destination(const Vec2& start) const { return start + m_delta; }

private:
    Vec2 m_delta;
    float m_height;
    unsigned m_jumps;
    Vec2 m_start;
    Vec2 m_end;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, unsigned jumps);
    // Null for the same reason as in MoveTo: the way back is not known in advance.
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    JumpTo(float duration, const Vec2& position, float height, unsigned jumps)
        : JumpBy(duration, Vec2(), height, jumps), m_position(position)
    {
    }
    // Ignores the start, so the zero delta given to JumpBy has no effect on where the jump lands.
    Vec2 destination(const Vec2&) const override { return m_position; }

private:
    Vec2 m_position;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(double progress) override;

protected:
    // The two numbers are stored as given. Whether they are end scales or factors is decided by
    // endScale().
    ScaleTo(float duration, float scaleX, float scaleY) : ActionInterval(duration), m_x(scaleX), m_y(scaleY) {}
    // The end scale for a start scale; ScaleBy multiplies.
    virtual float endScale(float start, float factor) const
    {
        (void)start;
        // The factor is itself the end scale here; the start is a parameter for the sake of the
        // override in ScaleBy.
        return factor;
    }
    float m_x;
    float m_y;

private:
    float m_startX = 1, m_startY = 1, m_endX = 1, m_endY = 1;
};

// The inherited constructor keeps its protected access, so outside code still needs create().
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    FiniteTimeAction* reverse() const override;

protected:
    using ScaleTo::ScaleTo;
    // A start scale of 2 with a factor of 3 ends at 6, where ScaleTo would end at 3. A start of 0
    // stays 0 whatever the factor.
    float endScale(float start, float factor) const override { return start * factor; }
};

// Degrees, clockwise.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(double progress) override;
    FiniteTimeAction* reverse() const override;

protected:
    RotateBy(float duration, float degrees) : ActionInterval(duration), m_degrees(degrees) {}

private:
    float m_degrees;
    float m_start = 0;
    float m_end = 0;
};

// Turns the shorter way round to `degrees` and ends on exactly that angle.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(double progress) override;

protected:
    RotateTo(float duration, float degrees) : ActionInterval(duration), m_degrees(degrees) {}

private:
    // Kept apart from the turn because start plus turn may reach an equal angle under another
    // number: from 350 to 10 the shorter turn is +20, which adds up to 370.
    float m_degrees;
    float m_start = 0;
    float m_turn = 0;
};

// The end opacity is fixed at construction; subclasses change where the fade begins by overriding
// startOpacity().
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(double progress) override;

protected:
    FadeTo(float duration, std::uint8_t opacity) : ActionInterval(duration), m_opacity(opacity) {}
    // The opacity the fade starts from; FadeIn and FadeOut always run their whole range.
    virtual std::uint8_t startOpacity() const;

private:
    std::uint8_t m_opacity;
    std::uint8_t m_start = 0;
};

// From transparent (0) to opaque (255), whatever the opacity was.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FiniteTimeAction* reverse() const override;

protected:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    // A node now at 200 still fades from 0, so the full range is run each time.
    std::uint8_t startOpacity() const override { return 0; }
};

// From opaque (255) to transparent (0).
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FiniteTimeAction* reverse() const override;

protected:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    // A node now at 100 still fades from 255.
    std::uint8_t startOpacity() const override { return 255; }
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void startWithTarget(Node* target) override;
    void update(double progress) override;

protected:
    TintTo(float duration, const Color3B& color) : ActionInterval(duration), m_color(color) {}

private:
    Color3B m_color;
    Color3B m_start;
};

// Does nothing for its duration; the pause in a sequence.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    FiniteTimeAction* reverse() const override;

protected:
    // No start or update override is needed: the duration kept by the base is the whole effect.
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

}  // namespace engine
