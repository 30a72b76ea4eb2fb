/*
 * Checks the node tree: child order, drawing order, coordinate conversion, inherited colour and
 * opacity, the enter and exit callbacks, and when nodes stop and are freed. Order tests identify
 * nodes by tag or by the red value of their fill. Tests of running behaviour start a scene and
 * step whole frames, since actions, schedules and the release of pooled objects move on with a
 * frame. Where a test needs a node after its removal, it retains the node first.
 */
#include "DirectorFixture.h"
#include "RenderRecorder.h"

#include "engine/ActionInterval.h"
#include "engine/Layer.h"
#include "engine/Log.h"

using namespace engine;
using enginetest::CountedNode;
using enginetest::RenderRecorder;

namespace {

class NodeTest : public enginetest::DirectorFixture {};

// Rotation goes through floating-point sine and cosine, so points are compared with a small
// tolerance.
void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Reads the children in their stored order, so a list of tags shows the sorting directly.
std::vector<int> tagsOf(const Node* parent)
{
    std::vector<int> tags;
    for (const Node* child : parent->getChildren()) tags.push_back(child->getTag());
    return tags;
}

TEST_F(NodeTest, ChildrenAreOrderedByZWithEqualZInArrivalOrder)
{
    Node* parent = Node::create();
    parent->addChild(Node::create(), 2, 1);
    parent->addChild(Node::create(), 0, 2);
    parent->addChild(Node::create(), 2, 3);
    parent->addChild(Node::create(), -1, 4);
    parent->addChild(Node::create(), 0, 5);
    // Sorted by z: tag 4 at -1, then 2 and 5 at 0, then 1 and 3 at 2, each pair in the order it
    // was added.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{4, 2, 5, 1, 3}));

    // Reordering puts a child after the others of its new z-order.
    parent->reorderChild(parent->getChildByTag(2), 0);
    // Tag 2 already had z 0, yet it moves behind 5: reordering counts as a new arrival even when z
    // stays the same.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{4, 5, 2, 1, 3}));
    parent->getChildByTag(3)->setZOrder(-1);
    // setZOrder() follows the same rule: tag 3 joins z -1 behind tag 4.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{4, 3, 5, 2, 1}));

    parent->removeChildByTag(5);
    EXPECT_EQ(parent->getChildByTag(5), nullptr);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{4, 3, 2, 1}));

    // A node has one parent.
    Node* other = Node::create();
    LogCapture capture;
    other->addChild(parent->getChildByTag(1));
    // The add is refused with a log line and the child stays where it was; it is not moved to the
    // new parent.
    EXPECT_EQ(capture.count("already has a parent"), 1u);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    // Nor can it hold its own ancestor.
    Node* grandchild = Node::create();
    parent->getChildByTag(1)->addChild(grandchild);
    // parent already holds tag 1, which holds grandchild. Accepting this add would close a loop,
    // and a walk down the tree would never end.
    grandchild->addChild(parent);
    EXPECT_EQ(capture.count("ancestor"), 1u);
    EXPECT_EQ(grandchild->getChildrenCount(), 0u);
    EXPECT_EQ(parent->getChildByTag(1)->getParent(), parent);
}

TEST_F(NodeTest, VisitDrawsNegativeZBeforeTheNodeAndSkipsInvisibleSubtrees)
{
    // The red value serves as the node's name in the recorded fills.
    LayerColor* root = LayerColor::create(Color4B(1, 0, 0, 255), 100, 100);
    root->addChild(LayerColor::create(Color4B(2, 0, 0, 255), 10, 10), 1);
    root->addChild(LayerColor::create(Color4B(3, 0, 0, 255), 10, 10), -1);
    LayerColor* hidden = LayerColor::create(Color4B(4, 0, 0, 255), 10, 10);
    hidden->addChild(LayerColor::create(Color4B(5, 0, 0, 255), 10, 10));
    hidden->setVisible(false);
    root->addChild(hidden, 0);
    RenderRecorder recorder;
    root->visit(recorder);
    std::vector<int> drawn;
    for (const auto& fill : recorder.fills) drawn.push_back(fill.colour.r);
    // The child at z -1 comes before the root's own fill and the one at z 1 after it. The hidden
    // node takes its child, 5, out of the picture too, though that child is itself visible.
    EXPECT_EQ(drawn, (std::vector<int>{3, 1, 2}));
}

TEST_F(NodeTest, RotatedScaledParentConvertsPointsBothWays)
{
    Node* parent = Node::create();
    parent->setContentSize(Size(40, 20));
    parent->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->setPosition(100, 50);
    parent->setScale(2);
    parent->setRotation(90);  // clockwise
    Node* child = Node::create();
    child->setPosition(30, 10);
    parent->addChild(child);

    // (30, 10) is (10, 0) from the parent's anchor (20, 10); doubled to (20, 0) and turned a
    // quarter clockwise to (0, -20) around (100, 50).
    expectNear(child->convertToWorldSpace(Vec2()), Vec2(100, 30));
    expectNear(parent->convertToWorldSpace(Vec2(30, 10)), Vec2(100, 30));
    expectNear(parent->convertToNodeSpace(Vec2(100, 30)), Vec2(30, 10));
    // The same point measured from the anchor: (30, 10) less (20, 10).
    expectNear(parent->convertToNodeSpaceAR(Vec2(100, 30)), Vec2(10, 0));
    expectNear(child->convertToNodeSpace(Vec2(100, 30)), Vec2());
    // The child sits at (30, 10) in its parent, unturned and unscaled, so the parent's point
    // (31.5, 12) is (1.5, 2) in the child.
    expectNear(child->convertToNodeSpace(parent->convertToWorldSpace(Vec2(31.5f, 12))), Vec2(1.5f, 2));

    // The bounding box is the turned, scaled content: 40 high, 80 wide turned to 40 wide.
    const Rect box = parent->getBoundingBox();
    // The anchor is the middle of the content, so the box is centred on (100, 50) and reaches 20
    // to each side and 40 up and down.
    EXPECT_NEAR(box.getMinX(), 80, 1e-3);
    EXPECT_NEAR(box.getMaxX(), 120, 1e-3);
    EXPECT_NEAR(box.getMinY(), 10, 1e-3);
    EXPECT_NEAR(box.getMaxY(), 90, 1e-3);

    // A node scaled to nothing has no inverse; converting into it stays finite.
    parent->setScale(0);
    const Vec2 degenerate = child->convertToNodeSpace(Vec2(5, 5));
    EXPECT_TRUE(std::isfinite(degenerate.x) && std::isfinite(degenerate.y));
}

TEST_F(NodeTest, LayersArePlacedByTheirCornerButTurnAroundTheirCentre)
{
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(854, 480));
    layer->setPosition(10, 20);
    // Position places the lower left corner, although scaling below works around the centre.
    expectNear(layer->convertToWorldSpace(Vec2()), Vec2(10, 20));
    layer->setScale(0.5f);
    // The centre (427, 240) is the fixed point of the scaling and stays at (437, 260). Halving the
    // size pulls the corner in by a quarter of the full size, 213.5 and 120.
    expectNear(layer->convertToWorldSpace(Vec2(427, 240)), Vec2(437, 260));
    expectNear(layer->convertToWorldSpace(Vec2()), Vec2(10 + 213.5f, 20 + 120));
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhereAsked)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(128);
    parent->setColor(Color3B(255, 0, 128));
    // Without cascading, the child shows its own values and ignores the parent's.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 255, 255));
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is about 64. The child's white
    // leaves the parent's colour as it is. Switching the cascade on also updates a child that was
    // added earlier.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
}

// Logs the callbacks of nodes named by their tag.
class LifecycleNode : public Node {
public:
    static LifecycleNode* create(int tag, std::vector<std::string>* log)
    {
        auto* node = finishCreate(new LifecycleNode(log));
        node->setTag(tag);
        return node;
    }
    // Each override logs before calling Node, whose version passes the event on to the children,
    // so a parent's entry comes ahead of theirs.
    void onEnter() override
    {
        m_log->push_back(std::to_string(getTag()) + ".enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        m_log->push_back(std::to_string(getTag()) + ".enterFinished");
        Node::onEnterTransitionDidFinish();
    }
    void onExit() override
    {
        m_log->push_back(std::to_string(getTag()) + ".exit");
        Node::onExit();
    }

private:
    explicit LifecycleNode(std::vector<std::string>* log) : m_log(log) {}
    // Borrowed from the test, which owns the log.
    std::vector<std::string>* m_log;
};

TEST_F(NodeTest, EnterAndExitReachTheWholeSubtreeAndLateChildrenEnterAtOnce)
{
    std::vector<std::string> log;
    Scene* scene = runScene();
    LifecycleNode* parent = LifecycleNode::create(1, &log);
    parent->addChild(LifecycleNode::create(2, &log));
    // Being attached to a parent is not enough to run; the parent has to be running too.
    EXPECT_FALSE(parent->isRunning());
    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(parent->getChildByTag(2)->isRunning());
    // The whole subtree has entered before the first node hears that the transition is finished.
    EXPECT_EQ(log, (std::vector<std::string>{"1.enter", "2.enter", "1.enterFinished", "2.enterFinished"}));

    log.clear();
    parent->addChild(LifecycleNode::create(3, &log));
    // A child added to a running parent gets both callbacks inside addChild(), without waiting for
    // a frame.
    EXPECT_EQ(log, (std::vector<std::string>{"3.enter", "3.enterFinished"}));

    log.clear();
    parent->removeFromParent();
    EXPECT_FALSE(parent->isRunning());
    EXPECT_FALSE(parent->getChildByTag(3)->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"1.exit", "2.exit", "3.exit"}));
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsAndSchedulesWithoutCleanupKeepsThem)
{
    Scene* scene = runScene();
    Node* cleaned = Node::create();
    Node* moved = Node::create();
    scene->addChild(cleaned);
    scene->addChild(moved);
    int ticks = 0;
    // Both nodes get the same action and schedule, so the cleanup flag is what sets them apart.
    for (Node* node : {cleaned, moved}) {
        node->runAction(MoveBy::create(1, Vec2(30, 0)));
        node->schedule([&ticks](float) { ++ticks; }, "tick");
    }
    // Removal drops the scene's hold on the node. This reference keeps it alive through the
    // stepped frames until another parent has taken it.
    moved->retain();
    scene->removeChild(cleaned);
    scene->removeChild(moved, false);
    EXPECT_EQ(moved->numberOfRunningActions(), 1u);
    stepFrames(3);
    // Neither node ticks: one lost its schedule, the other is paused while it is outside the
    // running scene.
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(moved->getPositionX(), 0.0f);

    // Re-added elsewhere, the kept action and schedule carry on.
    Node* holder = Node::create();
    scene->addChild(holder);
    holder->addChild(moved);
    moved->release();
    stepFrames(3);
    // The three frames spent detached are not made up for: 3 ticks, and 3 points of movement at 30
    // points a second and 30 frames a second.
    EXPECT_EQ(ticks, 3);
    EXPECT_NEAR(moved->getPositionX(), 3, 1e-4);
}

TEST_F(NodeTest, ObjectsNobodyKeepsAreFreedWhenThePoolDrains)
{
    // Counted as a difference, because the fixture may have nodes of its own alive.
    const std::size_t liveBefore = Node::liveCount();
    int destroyed = 0;
    // Nobody retains this one, so the pool holds its last reference.
    CountedNode::create(&destroyed);
    CountedNode* kept = CountedNode::create(&destroyed);
    kept->retain();
    CountedNode* parent = CountedNode::create(&destroyed);
    parent->retain();
    parent->addChild(CountedNode::create(&destroyed));
    parent->setUserObject(CountedNode::create(&destroyed));
    stepFrames(1);
    // Five nodes were created. After the drain the unclaimed one is gone; the other four are held
    // by a retain, by their parent or as its user object.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Node::liveCount(), liveBefore + 4);

    parent->removeAllChildren();
    EXPECT_EQ(destroyed, 1) << "a removed child lives to the end of the frame";
    stepFrames(1);
    EXPECT_EQ(destroyed, 2);
    // The pool let go of the parent in the first frame, so this release is the last and takes
    // effect at once, without a drain.
    parent->release();
    EXPECT_EQ(destroyed, 4) << "the parent and its user object";
    kept->release();
    EXPECT_EQ(destroyed, 5);
    EXPECT_EQ(Node::liveCount(), liveBefore) << "the count follows every node freed";
}

TEST_F(NodeTest, TheOrbitCameraSquashesTheDrawnNodeAroundItsAnchor)
{
    LayerColor* card = LayerColor::create(Color4B(9, 9, 9, 255), 40, 60);
    // Layers are placed by their corner unless told otherwise; with that default the card's centre
    // would not be at (100, 100).
    card->ignoreAnchorPointForPosition(false);
    card->setAnchorPoint(Vec2(0.5f, 0.5f));
    card->setPosition(100, 100);
    OrbitCameraState state;
    state.active = true;
    state.angleZ = 60;
    card->setOrbitCamera(state);
    RenderRecorder recorder;
    card->visit(recorder);
    ASSERT_EQ(recorder.fills.size(), 1u);
    const Rect drawn = recorder.fills[0].rect;
    // Turned by 60 degrees, the card's width shrinks by cos 60 = 0.5, from 40 to 20, while its
    // height stays.
    EXPECT_NEAR(drawn.size.width, 20, 1e-3);
    EXPECT_NEAR(drawn.getMidX(), 100, 1e-3);
    EXPECT_NEAR(drawn.size.height, 60, 1e-3);
    // Touches still see the whole card.
    EXPECT_NEAR(card->getBoundingBox().size.width, 40, 1e-3);
}

}  // namespace
