#pragma once
// The element of the scene graph: a placed, sized, transformed, tinted thing with ordered
// children, enter/exit callbacks, actions and schedules.
//
// Placement: a node's anchor point (fractions of its content size) sits at its position in
// the parent's space; scale and rotation (degrees, clockwise) turn around the anchor. Scenes
// and layers ignore the anchor for their position: their bottom-left corner is the position.
//
// Lifetime: a parent retains its children. Removing a child "with cleanup" also stops its
// actions and schedules (and those of its descendants). A node removed from the tree inside its
// own action callback or scheduled callback stays alive until that callback has returned.

#include "engine/EngineTypes.h"
#include "engine/LiveCount.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace engine {

class Action;
class Renderer;
class SpriteFrame;
class Touch;

// The camera angles an orbit action leaves on a node (see OrbitCamera). The renderer draws
// the node squashed horizontally by horizontalFactor(): a card seen edge-on has factor 0, one
// seen from behind a negative factor (mirrored).
struct OrbitCameraState {
    bool active = false;
    float radius = 1;
    float angleZ = 0;  // degrees
    float angleX = 0;  // degrees

    float horizontalFactor() const;
};

class Node : public Ref, private LiveCount<Node> {
public:
    static constexpr int kInvalidTag = -1;

    // Nodes alive now, in the tree or not.
    static std::size_t liveCount() { return LiveCount<Node>::live(); }

    static Node* create();
    // Second-phase construction for the create() factories; false means creation failed.
    virtual bool init();
    ~Node() override;

    // --- placement ---
    void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }

    void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }
    // The content rectangle in the parent's space (scale and rotation applied).
    Rect getBoundingBox() const;

    void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    void setScaleX(float scaleX);
    void setScaleY(float scaleY);
    // The uniform scale; when x and y differ this is the x scale.
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    // Degrees, clockwise.
    void setRotation(float degrees);
    float getRotation() const { return m_rotation; }

    void setOrbitCamera(const OrbitCameraState& state) { m_orbitCamera = state; }
    const OrbitCameraState& getOrbitCamera() const { return m_orbitCamera; }

    // --- appearance ---
    virtual void setVisible(bool visible);
    bool isVisible() const { return m_visible; }

    virtual void setOpacity(std::uint8_t opacity);
    std::uint8_t getOpacity() const { return m_opacity; }
    // The opacity drawn: the node's own, multiplied by that of each ancestor that cascades.
    std::uint8_t getDisplayedOpacity() const;
    // When on, this node's opacity also fades its children.
    void setCascadeOpacityEnabled(bool enabled) { m_cascadeOpacity = enabled; }
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }

    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_color; }
    Color3B getDisplayedColor() const;
    void setCascadeColorEnabled(bool enabled) { m_cascadeColor = enabled; }
    bool isCascadeColorEnabled() const { return m_cascadeColor; }

    // Sprites override these; Animate calls them for each frame.
    virtual void setDisplayFrame(SpriteFrame* frame);
    virtual SpriteFrame* getDisplayFrame() const;

    // --- tree ---
    void addChild(Node* child);
    void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    // Children in drawing order: by z-order, equal z-orders in the order they were added or
    // last reordered.
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return m_children.size(); }
    Node* getChildByTag(int tag) const;
    Node* getParent() const { return m_parent; }

    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    // Gives `child` a new z-order; it then comes after the other children of that z-order.
    virtual void reorderChild(Node* child, int zOrder);

    int getZOrder() const { return m_zOrder; }
    // Reorders the node within its parent.
    void setZOrder(int zOrder);
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }
    // Retained while set.
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return m_userObject; }

    // Stops the actions and schedules of this node and of all its descendants.
    virtual void cleanup();

    // --- spaces ---
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, relative to the anchor point instead of the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // --- life in the running scene ---
    // Called when the node joins the running scene (and for each child, after the node).
    virtual void onEnter();
    // Called when the transition that brought the node's scene in has finished.
    virtual void onEnterTransitionDidFinish();
    // Called when a transition that takes the node's scene away starts.
    virtual void onExitTransitionDidStart();
    // Called when the node leaves the running scene (children first).
    virtual void onExit();
    bool isRunning() const { return m_running; }

    // --- actions ---
    // Runs `action` on this node and returns it; a node that is not running starts it when it
    // enters the scene.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    std::size_t numberOfRunningActions() const;

    // --- schedules ---
    static constexpr unsigned kRepeatForever = Scheduler::kRepeatForever;

    // Calls update(delta) every frame; lower priorities run first.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float delta);

    // A member function of this node as a timer: every `interval` seconds (0: every frame),
    // `repeat` + 1 times, first after `delay`.
    template <class T>
    void schedule(void (T::*selector)(float), float interval = 0, unsigned repeat = kRepeatForever, float delay = 0)
    {
        T* self = static_cast<T*>(this);
        scheduleCallback(
            selectorKey(selector), [self, selector](float dt) { (self->*selector)(dt); }, interval, repeat, delay);
    }
    template <class T>
    void scheduleOnce(void (T::*selector)(float), float delay)
    {
        schedule(selector, 0, 0, delay);
    }
    template <class T>
    void unschedule(void (T::*selector)(float))
    {
        unscheduleCallback(selectorKey(selector));
    }
    template <class T>
    bool isScheduled(void (T::*selector)(float)) const
    {
        return isCallbackScheduled(selectorKey(selector));
    }

    // The same with a function, named by `key` for unscheduling.
    void schedule(std::function<void(float)> callback, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0)
    {
        scheduleCallback(key, std::move(callback), interval, repeat, delay);
    }
    void scheduleOnce(std::function<void(float)> callback, const std::string& key, float delay)
    {
        scheduleCallback(key, std::move(callback), 0, 0, delay);
    }
    void unschedule(const std::string& key) { unscheduleCallback(key); }
    bool isScheduled(const std::string& key) const { return isCallbackScheduled(key); }
    void unscheduleAllSelectors();

    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // --- drawing ---
    // Draws the subtree: children of negative z-order first, then the node itself, then the
    // other children, each with its transform and opacity; an invisible node draws nothing.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    void visit(Renderer& renderer) { visit(renderer, AffineTransform::identity()); }
    // Draws the node itself; `nodeToWorld` maps its content space to design space.
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);
    // The transform used for drawing: nodeToParentTransform() with the orbit camera's squash.
    AffineTransform drawTransform() const;

protected:
    Node();

    // Autoreleases `node` if init() succeeded; deletes it and returns null otherwise. The
    // create() factories of every node class use it.
    template <class T>
    static T* finishCreate(T* node)
    {
        if (node->init()) {
            node->autorelease();
            return node;
        }
        delete node;
        return nullptr;
    }

private:
    template <class T>
    static std::string selectorKey(void (T::*selector)(float))
    {
        std::string key = typeid(T).name();
        key.push_back(':');
        const std::size_t offset = key.size();
        key.resize(offset + sizeof selector);
        std::memcpy(&key[offset], &selector, sizeof selector);
        return key;
    }
    void scheduleCallback(const std::string& key, std::function<void(float)> callback, float interval, unsigned repeat,
                          float delay);
    void unscheduleCallback(const std::string& key);
    bool isCallbackScheduled(const std::string& key) const;
    void sortChildren() const;
    void detachChild(Node* child, std::size_t index, bool cleanup);

    Vec2 m_position;
    Vec2 m_anchorPoint;
    bool m_ignoreAnchorPointForPosition = false;
    Size m_contentSize;
    float m_scaleX = 1;
    float m_scaleY = 1;
    float m_rotation = 0;
    OrbitCameraState m_orbitCamera;

    bool m_visible = true;
    std::uint8_t m_opacity = 255;
    bool m_cascadeOpacity = false;
    Color3B m_color;
    bool m_cascadeColor = false;

    int m_zOrder = 0;
    // Ties of z-order break by this, so equal z-orders keep the order of arrival.
    unsigned long m_orderOfArrival = 0;
    int m_tag = kInvalidTag;
    Node* m_parent = nullptr;
    mutable std::vector<Node*> m_children;
    mutable bool m_childrenNeedSort = false;
    bool m_running = false;
    bool m_transitionFinished = false;

    void* m_userData = nullptr;
    Ref* m_userObject = nullptr;
};

}  // namespace engine
