#pragma once
// A window onto a larger container that the player drags.
//
// The view shows the rectangle (0, 0, view size) of its own space and clips everything else
// (through the renderer's clip). The container lies inside at the content offset, which is
// always kept within bounds: the container's edges never come inside the view's (a container
// smaller than the view stays at its start). Dragging moves the content once the finger has
// travelled a few points, along the view's direction only.
//
// The view claims touches that begin inside its visible rectangle; it registers like a layer
// (one by one, priority 0, not swallowing) unless told otherwise.

#include "engine/Layer.h"

namespace engine {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewDidZoom(ScrollView*) {}
};

enum class ScrollViewDirection { Horizontal, Vertical, Both };

class ScrollView : public Layer {
public:
    // How far a finger must move before a touch becomes a drag.
    static constexpr float kDragThreshold = 7;

    // A new empty container is made when none is given.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;
    bool initWithViewSize(const Size& viewSize, Node* container);

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return getContentSize(); }
    Node* getContainer() const { return m_container; }
    void setContainer(Node* container);
    void setContainerSize(const Size& size);
    const Size& getContainerSize() const;

    void setDirection(ScrollViewDirection direction) { m_direction = direction; }
    ScrollViewDirection getDirection() const { return m_direction; }
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return m_delegate; }

    // The container's position; clamped to [minContainerOffset, maxContainerOffset].
    void setContentOffset(const Vec2& offset);
    const Vec2& getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const { return Vec2(0, 0); }

    bool isDragging() const { return m_dragging; }
    // Whether the current (or last) touch moved far enough to count as a drag.
    bool isTouchMoved() const { return m_touchMoved; }
    // The view's rectangle in design space.
    Rect viewRectInWorld() const;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

protected:
    ScrollView() = default;
    // After every change of the offset.
    virtual void didScroll();

private:
    bool isShownInTree() const;

    Node* m_container = nullptr;
    ScrollViewDirection m_direction = ScrollViewDirection::Both;
    ScrollViewDelegate* m_delegate = nullptr;
    Touch* m_touch = nullptr;  // the one touch being followed (not retained: the dispatcher owns it)
    bool m_dragging = false;
    bool m_touchMoved = false;
};

}  // namespace engine
