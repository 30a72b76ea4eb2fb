#pragma once
// A screen or popup: a full-frame node that can take touches and the back key.
//
// Touch: with setTouchEnabled(true) the layer registers with the touch dispatcher while it is
// in the running scene (on enter, before its children, so that children registered at the same
// priority are asked before it) and unregisters on exit. registerWithTouchDispatcher() decides
// how: by default a targeted handler (setTouchMode OneByOne) with the layer's priority and
// swallowing flag, or a standard one (AllAtOnce); screens override it to choose their own.

#include "engine/BackKeyDispatcher.h"
#include "engine/Node.h"
#include "engine/TouchDispatcher.h"

namespace engine {

enum class TouchMode { AllAtOnce, OneByOne };

class Layer : public Node, public TouchHandler, public BackKeyHandler {
public:
    static Layer* create();
    bool init() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return m_touchMode; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return m_swallowsTouches; }
    virtual void registerWithTouchDispatcher();
    void unregisterWithTouchDispatcher();

    void setBackKeyEnabled(bool enabled);
    bool isBackKeyEnabled() const { return m_backKeyEnabled; }
    void keyBackClicked() override;

    void onEnter() override;
    void onExit() override;

protected:
    Layer();

private:
    void reregisterTouch();

    bool m_touchEnabled = false;
    TouchMode m_touchMode = TouchMode::AllAtOnce;
    int m_touchPriority = 0;
    bool m_swallowsTouches = true;
    bool m_backKeyEnabled = false;
};

// A layer filled with one colour.
class LayerColor : public Layer {
public:
    // Covers the whole design frame.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    LayerColor() = default;
};

}  // namespace engine
