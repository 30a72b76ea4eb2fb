/*
 * Keeps a container node at a clamped offset inside the view and moves it by the touch being
 * followed. Changes of view size, container, container size and drag all go through
 * setContentOffset, which clamps and then notifies the delegate. A touch is taken in onTouchBegan,
 * becomes a drag past the threshold and is let go on end, cancel or exit. Drawing wraps the
 * layer's visit in a clip.
 */
#include "engine/ScrollView.h"

#include "engine/Renderer.h"
#include "engine/Touch.h"

#include <algorithm>

namespace engine {

ScrollView* ScrollView::create(const Size& viewSize, Node* container)
{
    ScrollView* view = finishCreate(new ScrollView());
    return view && view->initWithViewSize(viewSize, container) ? view : nullptr;
}

ScrollView::~ScrollView()
{
    if (m_container) m_container->release();
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container)
{
    // The size comes before the container, whose first offset is clamped against it; with no
    // container yet, setViewSize leaves the offset alone.
    setViewSize(viewSize);
    setContainer(container ? container : Node::create());
    setTouchMode(TouchMode::OneByOne);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    return true;
}

void ScrollView::setViewSize(const Size& size)
{
    setContentSize(size);
    if (m_container) setContentOffset(getContentOffset());
}

void ScrollView::setContainer(Node* container)
{
    if (!container || container == m_container) return;
    if (m_container) removeChild(m_container, true);
    assignRetained(m_container, container);
    // Anchored at its origin, the container's position is its lower left corner, which the offset
    // bounds rely on.
    container->ignoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2(0, 0));
    addChild(container);
    setContentOffset(Vec2(0, 0));
}

void ScrollView::setContainerSize(const Size& size)
{
    m_container->setContentSize(size);
    // Applying the same offset again clamps it to the new bounds.
    setContentOffset(getContentOffset());
}

const Size& ScrollView::getContainerSize() const { return m_container->getContentSize(); }

// A view 100 wide over content 300 wide gives -200. Content 60 wide would give 40, cut to 0, which
// pins it and keeps low <= high as std::clamp requires.
Vec2 ScrollView::minContainerOffset() const
{
    const Size& view = getViewSize();
    const Size& content = getContainerSize();
    return Vec2(std::min(0.0f, view.width - content.width * m_container->getScaleX()),
                std::min(0.0f, view.height - content.height * m_container->getScaleY()));
}

void ScrollView::setContentOffset(const Vec2& offset)
{
    const Vec2 low = minContainerOffset();
    const Vec2 high = maxContainerOffset();
    m_container->setPosition(std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y));
    // Runs even when clamping left the position unchanged.
    didScroll();
}

const Vec2& ScrollView::getContentOffset() const { return m_container->getPosition(); }

void ScrollView::didScroll()
{
    if (m_delegate) m_delegate->scrollViewDidScroll(this);
}

Rect ScrollView::viewRectInWorld() const
{
    const Size& view = getViewSize();
    return nodeToWorldTransform().apply(Rect(0, 0, view.width, view.height));
}

bool ScrollView::isShownInTree() const
{
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

bool ScrollView::onTouchBegan(Touch* touch)
{
    // A second finger is refused while one is followed.
    if (m_touch || !isShownInTree() || !viewRectInWorld().containsPoint(touch->getLocation())) return false;
    m_touch = touch;
    m_dragging = false;
    m_touchMoved = false;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch)
{
    if (touch != m_touch) return;
    if (!m_dragging) {
        // Measured in the view's own space, from the start and in any direction: in a view scaled
        // by 2, a finger travel of 10 counts as 5.
        const Vec2 travelled = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getStartLocation());
        if (travelled.length() < kDragThreshold) return;
        m_dragging = m_touchMoved = true;
    }
    // Only the latest step is applied, so the travel before the threshold is not made up.
    Vec2 delta = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
    if (m_direction == ScrollViewDirection::Vertical) delta.x = 0;
    if (m_direction == ScrollViewDirection::Horizontal) delta.y = 0;
    setContentOffset(getContentOffset() + delta);
}

void ScrollView::onTouchEnded(Touch* touch)
{
    if (touch != m_touch) return;
    m_touch = nullptr;
    m_dragging = false;
}

void ScrollView::onTouchCancelled(Touch* touch) { onTouchEnded(touch); }

void ScrollView::onExit()
{
    // A touch left set here would make onTouchBegan refuse later ones.
    m_touch = nullptr;
    m_dragging = false;
    Layer::onExit();
}

void ScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    if (!isVisible()) return;
    const Size& view = getViewSize();
    renderer.pushClip(drawTransform().concat(parentToWorld).apply(Rect(0, 0, view.width, view.height)));
    Layer::visit(renderer, parentToWorld);
    renderer.popClip();
}

}  // namespace engine
