/*
 * Implements the scene tree: ownership of children, their order, coordinate spaces, entering and
 * leaving the running scene, and drawing. A parent holds one reference to each child, and the
 * child points back without holding one. Entering resumes a node's schedules and actions and then
 * passes on to its children; leaving pauses them in the same way, and cleanup drops them for good.
 * Children are sorted lazily, when the list is next read through getChildren, by z-order and then
 * by arrival. Timers and actions themselves live in the director's scheduler and action manager,
 * keyed by node.
 */
#include "engine/Node.h"

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Touch.h"

#include <algorithm>

namespace engine {

namespace {

// One counter serves all nodes, so no two stamps are equal and siblings with the same z-order
// still have a definite order.
unsigned long nextOrderOfArrival()
{
    static unsigned long counter = 0;
    return ++counter;
}

Scheduler& scheduler() { return Director::instance().getScheduler(); }
ActionManager& actionManager() { return Director::instance().getActionManager(); }

}  // namespace

float OrbitCameraState::horizontalFactor() const
{
    // The cosine narrows the picture as it turns: 0 degrees gives 1, 60 gives 0.5, and 180 gives
    // -1, which is full width but mirrored.
    if (!active) return 1.0f;
    return static_cast<float>(std::cos(angleZ * kPi / 180.0));
}

Node::Node() = default;

Node* Node::create() { return finishCreate(new Node()); }

bool Node::init() { return true; }

Node::~Node()
{
    // A node dies only when nothing runs on it any more (the action manager retains its
    // targets); schedules do not keep it alive, so they are dropped here.
    scheduler().unscheduleAllForTarget(this);
    // A child may outlive its parent if someone else holds a reference, so its back pointer is
    // cleared before the parent's reference is dropped.
    for (Node* child : m_children) {
        child->m_parent = nullptr;
        child->release();
    }
    if (m_userObject) m_userObject->release();
}

void Node::setPosition(const Vec2& position) { m_position = position; }

void Node::setAnchorPoint(const Vec2& anchor) { m_anchorPoint = anchor; }

Vec2 Node::getAnchorPointInPoints() const
{
    return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
}

void Node::ignoreAnchorPointForPosition(bool ignore) { m_ignoreAnchorPointForPosition = ignore; }

void Node::setContentSize(const Size& size) { m_contentSize = size; }

Rect Node::getBoundingBox() const
{
    // Built from the layout transform, so the box is in the parent's space and an orbit camera's
    // squash does not change it.
    return nodeToParentTransform().apply(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

void Node::setScale(float scale) { m_scaleX = m_scaleY = scale; }
void Node::setScale(float scaleX, float scaleY)
{
    m_scaleX = scaleX;
    m_scaleY = scaleY;
}
void Node::setScaleX(float scaleX) { m_scaleX = scaleX; }
void Node::setScaleY(float scaleY) { m_scaleY = scaleY; }
void Node::setRotation(float degrees) { m_rotation = degrees; }

void Node::setVisible(bool visible) { m_visible = visible; }
void Node::setOpacity(std::uint8_t opacity) { m_opacity = opacity; }
void Node::setColor(const Color3B& color) { m_color = color; }

std::uint8_t Node::getDisplayedOpacity() const
{
    // Widened because a product such as 255 * 255 does not fit in 8 bits. Division truncates at
    // each level: 128 under a cascading parent of 128 gives 16384 / 255 = 64.
    unsigned opacity = m_opacity;
    for (const Node* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        // The first ancestor that does not cascade ends the walk, so those above it have no effect
        // even if they cascade themselves.
        if (!ancestor->m_cascadeOpacity) break;
        opacity = opacity * ancestor->m_opacity / 255;
    }
    return static_cast<std::uint8_t>(opacity);
}

Color3B Node::getDisplayedColor() const
{
    unsigned r = m_color.r, g = m_color.g, b = m_color.b;
    for (const Node* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        if (!ancestor->m_cascadeColor) break;
        r = r * ancestor->m_color.r / 255;
        g = g * ancestor->m_color.g / 255;
        b = b * ancestor->m_color.b / 255;
    }
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

void Node::setDisplayFrame(SpriteFrame*) {}
SpriteFrame* Node::getDisplayFrame() const { return nullptr; }

// --- tree ---

void Node::addChild(Node* child) { addChild(child, child ? child->m_zOrder : 0); }

// Keeps the child's present tag; a null child is passed on and turned away by the three-argument
// form.
void Node::addChild(Node* child, int zOrder) { addChild(child, zOrder, child ? child->m_tag : kInvalidTag); }

void Node::addChild(Node* child, int zOrder, int tag)
{
    if (!child || child == this) return;
    // A node with a parent would end up in two child lists.
    if (child->m_parent) {
        log("Node::addChild refused: the node already has a parent");
        return;
    }
    // Adopting an ancestor would close a loop in the tree, and the walks up the parents and down
    // the children would not end.
    for (const Node* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        if (ancestor == child) {
            log("Node::addChild refused: the node is an ancestor of its new parent");
            return;
        }
    }
    // This is the parent's reference, given back by detachChild or by the destructor.
    child->retain();
    child->m_parent = this;
    child->m_zOrder = zOrder;
    child->m_tag = tag;
    child->m_orderOfArrival = nextOrderOfArrival();
    m_children.push_back(child);
    m_childrenNeedSort = true;
    // The parent link and order are already set, so the child's onEnter can use them. A child
    // added to a node that is not running waits for that node's own onEnter.
    if (m_running) {
        child->onEnter();
        // During a transition the rest of the scene hears of its end later; so will the child.
        if (m_transitionFinished) child->onEnterTransitionDidFinish();
    }
}

void Node::sortChildren() const
{
    if (!m_childrenNeedSort) return;
    // Z-orders 0, 0 and -1 with arrivals 5, 7 and 9 come out as 9, 5, 7. Arrivals are unique, so
    // an unstable sort still gives one fixed result.
    std::sort(m_children.begin(), m_children.end(), [](const Node* left, const Node* right) {
        if (left->m_zOrder != right->m_zOrder) return left->m_zOrder < right->m_zOrder;
        return left->m_orderOfArrival < right->m_orderOfArrival;
    });
    m_childrenNeedSort = false;
}

const std::vector<Node*>& Node::getChildren() const
{
    sortChildren();
    return m_children;
}

Node* Node::getChildByTag(int tag) const
{
    // When several children share a tag, the first in drawing order is returned.
    for (Node* child : getChildren()) {
        if (child->m_tag == tag) return child;
    }
    return nullptr;
}

void Node::detachChild(Node* child, std::size_t index, bool cleanup)
{
    // Kept alive across the exit callbacks, which may remove further nodes.
    child->retain();
    // Erased before any callback runs: the callbacks may change the list, and the index would then
    // point at another child.
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
    // The parent pointer stays set until the exit callbacks and cleanup are done, so they can
    // still reach the parent.
    if (child->m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->m_parent = nullptr;
    // Pairs with the retain at the top of this method.
    child->release();
    // The parent's own reference; deferred so a node removed from inside one of its own
    // methods outlives that method.
    child->autorelease();
}

void Node::removeChild(Node* child, bool cleanup)
{
    // Searches the list as it stands, without sorting it; null or a node that is not a child is
    // simply not found.
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end()) return;
    detachChild(child, static_cast<std::size_t>(found - m_children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

// Reads the list afresh on each round, so exit callbacks may remove siblings, and children they
// add are removed as well. Taking the last one means no others have to shift.
void Node::removeAllChildren(bool cleanup)
{
    while (!m_children.empty()) detachChild(m_children.back(), m_children.size() - 1, cleanup);
}

void Node::removeFromParent(bool cleanup)
{
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int zOrder)
{
    if (!child || child->m_parent != this) return;
    child->m_zOrder = zOrder;
    // A fresh stamp moves the child in front of siblings with the same z-order, even when its own
    // z-order is unchanged.
    child->m_orderOfArrival = nextOrderOfArrival();
    m_childrenNeedSort = true;
}

void Node::setZOrder(int zOrder)
{
    if (m_parent) {
        // Goes through the parent because its list has to be marked for sorting.
        m_parent->reorderChild(this, zOrder);
    } else {
        m_zOrder = zOrder;
    }
}

void Node::setUserObject(Ref* object) { assignRetained(m_userObject, object); }

// Clears actions and schedules throughout the subtree but leaves the tree itself in place. A
// running node removed without cleanup keeps them paused, and onEnter resumes them if it is added
// again.
void Node::cleanup()
{
    stopAllActions();
    scheduler().unscheduleAllForTarget(this);
    const std::vector<Node*> children = m_children;
    for (Node* child : children) child->cleanup();
}

// --- spaces ---

AffineTransform Node::nodeToParentTransform() const
{
    const Vec2 anchor = getAnchorPointInPoints();
    Vec2 origin = m_position;
    // Adding the anchor offset back makes the position mean the bottom-left corner, while scaling
    // and rotation still turn about the anchor.
    if (m_ignoreAnchorPointForPosition) origin += anchor;
    // Steps apply from first to last: anchor to the origin, scale, rotate, then move into place. A
    // 100 x 40 node anchored at its middle, at (200, 100) with scale 2, has its corner go from
    // (-50, -20) to (-100, -40) and end at (100, 60).
    return AffineTransform::translation(-anchor.x, -anchor.y)
        .concat(AffineTransform::scaling(m_scaleX, m_scaleY))
        .concat(AffineTransform::rotationClockwise(m_rotation))
        .concat(AffineTransform::translation(origin.x, origin.y));
}

AffineTransform Node::drawTransform() const
{
    // Used for drawing alone; hit tests and space conversions go through nodeToParentTransform and
    // do not see the orbit.
    if (!m_orbitCamera.active) return nodeToParentTransform();
    const Vec2 anchor = getAnchorPointInPoints();
    // The squash is made about the anchor, so that point stays still while the sides close in on
    // it.
    const AffineTransform squash = AffineTransform::translation(-anchor.x, -anchor.y)
                                       .concat(AffineTransform::scaling(m_orbitCamera.horizontalFactor(), 1))
                                       .concat(AffineTransform::translation(anchor.x, anchor.y));
    return squash.concat(nodeToParentTransform());
}

AffineTransform Node::parentToNodeTransform() const { return nodeToParentTransform().inverted(); }

AffineTransform Node::nodeToWorldTransform() const
{
    AffineTransform transform = nodeToParentTransform();
    // Works outwards from the node, so each ancestor's transform applies after those below it.
    for (const Node* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        transform = transform.concat(ancestor->nodeToParentTransform());
    }
    return transform;
}

AffineTransform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return worldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return nodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const
{
    // Measured from the anchor instead of the corner: a world point on the middle of a
    // centre-anchored node gives (0, 0).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const
{
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const
{
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const
{
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2();
}

// --- life in the running scene ---

namespace {

// The callbacks may add or remove children; each runs on the children present when it began,
// each of them held alive for the call.
template <class Call>
void forEachChild(const std::vector<Node*>& children, Call call)
{
    // The argument refers to the live child list, which a callback can reallocate, so the loops
    // need their own copy.
    const std::vector<Node*> snapshot = children;
    for (Node* child : snapshot) child->retain();
    for (Node* child : snapshot) call(child);
    for (Node* child : snapshot) child->release();
}

}  // namespace

void Node::onEnter()
{
    // Set before the children are visited, so a child added by one of their callbacks is entered
    // by addChild at once.
    m_running = true;
    // Until onEnterTransitionDidFinish sets this again, addChild holds back that call from new
    // children.
    m_transitionFinished = false;
    resumeSchedulerAndActions();
    forEachChild(getChildren(), [this](Node* child) {
        // Skips a child that an earlier callback has moved elsewhere or that is already running,
        // so none is entered twice.
        if (child->m_parent == this && !child->m_running) child->onEnter();
    });
}

void Node::onEnterTransitionDidFinish()
{
    // Set before the snapshot is taken: a child added by a callback is told by addChild and is not
    // in the snapshot, so it hears this once.
    m_transitionFinished = true;
    forEachChild(getChildren(), [this](Node* child) {
        if (child->m_parent == this) child->onEnterTransitionDidFinish();
    });
}

void Node::onExitTransitionDidStart()
{
    forEachChild(getChildren(), [this](Node* child) {
        if (child->m_parent == this) child->onExitTransitionDidStart();
    });
}

void Node::onExit()
{
    pauseSchedulerAndActions();
    // Cleared before the children leave, so a node added from an exit callback is not entered into
    // a scene that is going away.
    m_running = false;
    forEachChild(getChildren(), [this](Node* child) {
        if (child->m_parent == this && child->m_running) child->onExit();
    });
}

// --- actions ---

Action* Node::runAction(Action* action)
{
    // An action given to a node outside the running scene starts paused; resumeSchedulerAndActions
    // in onEnter sets it going.
    actionManager().addAction(action, this, !m_running);
    return action;
}

void Node::stopAction(Action* action) { actionManager().removeAction(action); }
void Node::stopActionByTag(int tag) { actionManager().removeActionByTag(tag, this); }
void Node::stopAllActions() { actionManager().removeAllActionsFromTarget(this); }
Action* Node::getActionByTag(int tag) const { return actionManager().getActionByTag(tag, const_cast<Node*>(this)); }
std::size_t Node::numberOfRunningActions() const
{
    return actionManager().numberOfRunningActionsInTarget(const_cast<Node*>(this));
}

// --- schedules ---

void Node::scheduleUpdateWithPriority(int priority)
{
    // The function captures a bare pointer, which is why the destructor unschedules the node. The
    // retain and release around update let it remove the node from the tree without the node dying
    // mid-call.
    scheduler().scheduleUpdate(this, priority, !m_running, [this](float delta) {
        retain();
        update(delta);
        release();
    });
}

void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }

void Node::update(float) {}

void Node::scheduleCallback(const std::string& key, std::function<void(float)> callback, float interval,
                            unsigned repeat, float delay)
{
    // Like actions, the timer begins paused when the node is not running.
    scheduler().schedule(
        this, key,
        [this, callback = std::move(callback)](float delta) {
            // The callback may remove this node from the tree; it lives until the call returns.
            retain();
            callback(delta);
            release();
        },
        interval, repeat, delay, !m_running);
}

void Node::unscheduleCallback(const std::string& key) { scheduler().unschedule(this, key); }

bool Node::isCallbackScheduled(const std::string& key) const { return scheduler().isScheduled(this, key); }

void Node::unscheduleAllSelectors() { scheduler().unscheduleTimers(this); }

void Node::pauseSchedulerAndActions()
{
    scheduler().pauseTarget(this);
    actionManager().pauseTarget(this);
}

void Node::resumeSchedulerAndActions()
{
    scheduler().resumeTarget(this);
    actionManager().resumeTarget(this);
}

// --- drawing ---

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    // Returning here leaves out the whole subtree, whatever the children's own visible flags say.
    if (!m_visible) return;
    const AffineTransform toWorld = drawTransform().concat(parentToWorld);
    // This is a reference to the live list, so drawing must not add or remove children of this
    // node.
    const std::vector<Node*>& children = getChildren();
    std::size_t index = 0;
    // Children with negative z-order are drawn behind the node itself. With z-orders -1, 0 and 2,
    // the first is drawn, then this node, then the other two; the shared index carries on where
    // this loop stopped.
    for (; index < children.size() && children[index]->m_zOrder < 0; ++index) {
        children[index]->visit(renderer, toWorld);
    }
    draw(renderer, toWorld);
    for (; index < children.size(); ++index) children[index]->visit(renderer, toWorld);
}

void Node::draw(Renderer&, const AffineTransform&) {}

}  // namespace engine
