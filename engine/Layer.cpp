/*
 * Keeps a node's touch and back key registrations in step with its place in the running scene. The
 * setters record a value and turn to the dispatchers only while the layer runs; onEnter()
 * registers whatever is enabled and onExit() removes it, leaving the flags set so that the layer
 * registers again when it returns. LayerColor adds a fill drawn with the node's own colour and
 * opacity.
 */
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace engine {

namespace {

TouchDispatcher& touchDispatcher() { return Director::instance().getTouchDispatcher(); }
BackKeyDispatcher& backKeyDispatcher() { return Director::instance().getBackKeyDispatcher(); }

}  // namespace

Layer::Layer()
{
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer* Layer::create() { return finishCreate(new Layer()); }

bool Layer::init()
{
    setContentSize(Director::instance().getWinSize());
    return true;
}

void Layer::setTouchEnabled(bool enabled)
{
    // Without this test a second call with the same value would register the handler again.
    if (m_touchEnabled == enabled) return;
    m_touchEnabled = enabled;
    if (!isRunning()) return;
    if (enabled) {
        registerWithTouchDispatcher();
    } else {
        unregisterWithTouchDispatcher();
    }
}

void Layer::setTouchMode(TouchMode mode)
{
    if (m_touchMode == mode) return;
    m_touchMode = mode;
    reregisterTouch();
}

void Layer::setTouchPriority(int priority)
{
    if (m_touchPriority == priority) return;
    m_touchPriority = priority;
    reregisterTouch();
}

void Layer::setSwallowsTouches(bool swallows)
{
    if (m_swallowsTouches == swallows) return;
    m_swallowsTouches = swallows;
    reregisterTouch();
}

void Layer::reregisterTouch()
{
    if (!m_touchEnabled || !isRunning()) return;
    // The dispatcher was given the mode, priority and swallowing flag when the handler was added,
    // so a change takes effect by removing the handler and adding it again.
    unregisterWithTouchDispatcher();
    registerWithTouchDispatcher();
}

void Layer::registerWithTouchDispatcher()
{
    if (m_touchMode == TouchMode::OneByOne) {
        touchDispatcher().addTargetedHandler(this, m_touchPriority, m_swallowsTouches);
    } else {
        touchDispatcher().addStandardHandler(this, m_touchPriority);
    }
}

// Serves both kinds of handler. An override of registerWithTouchDispatcher() has to register this
// same object, as that is what gets removed here.
void Layer::unregisterWithTouchDispatcher() { touchDispatcher().removeHandler(this); }

void Layer::setBackKeyEnabled(bool enabled)
{
    if (m_backKeyEnabled == enabled) return;
    m_backKeyEnabled = enabled;
    if (!isRunning()) return;
    if (enabled) {
        backKeyDispatcher().addHandler(this);
    } else {
        backKeyDispatcher().removeHandler(this);
    }
}

void Layer::keyBackClicked() {}

void Layer::onEnter()
{
    // Before the children: touch handlers of equal priority registered later are asked
    // first, and a screen hears the back key before the popups it holds.
    if (m_touchEnabled) registerWithTouchDispatcher();
    if (m_backKeyEnabled) backKeyDispatcher().addHandler(this);
    Node::onEnter();
}

void Layer::onExit()
{
    if (m_touchEnabled) unregisterWithTouchDispatcher();
    if (m_backKeyEnabled) backKeyDispatcher().removeHandler(this);
    Node::onExit();
}

LayerColor* LayerColor::create(const Color4B& color)
{
    const Size size = Director::instance().getWinSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    // Until autorelease() the layer belongs to this function alone, so a failed init deletes it
    // directly.
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    // Must come before setContentSize() below: it sets the window's size, which the requested size
    // then replaces.
    if (!Layer::init()) return false;
    // The alpha goes into the node's opacity and draw() puts the two together again, so a later
    // change of either shows at the next draw.
    setColor(color.rgb());
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width) { setContentSize(Size(width, getContentSize().height)); }
void LayerColor::changeHeight(float height) { setContentSize(Size(getContentSize().width, height)); }
void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    const Size& size = getContentSize();
    renderer.fillRect(Rect(0, 0, size.width, size.height), Color4B(getDisplayedColor(), getDisplayedOpacity()),
                      nodeToWorld);
}

}  // namespace engine
