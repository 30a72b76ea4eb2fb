/*
 * Runs the engine's actions frame by frame on a node of a running scene and checks when they end,
 * what they leave on the node and what becomes of the objects involved. Most tests start an
 * action, advance the director with stepFrames() or with one long step(), then compare positions,
 * counters or frame numbers. A frame lasts 1/30 s, so 0.1 s is three frames and 0.6 s is eighteen,
 * and the step counts are derived from that. End values are mostly compared exactly, values on the
 * way with a tolerance.
 */
#include "DirectorFixture.h"

#include "engine/ActionCamera.h"
#include "engine/ActionComposite.h"
#include "engine/ActionEase.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

#include <functional>
#include <memory>
#include <typeinfo>

using namespace engine;
using enginetest::CountedNode;
using enginetest::kFrame;

namespace {

class ActionsTest : public enginetest::DirectorFixture {
protected:
    // The node has to hang in the running scene: actions of a node outside it get no time, as a
    // later test shows.
    void SetUp() override
    {
        DirectorFixture::SetUp();
        scene = runScene();
        node = Node::create();
        scene->addChild(node);
    }

    // Plain pointers that are never released here; a test that empties the scene must not use the
    // node afterwards.
    Scene* scene = nullptr;
    Node* node = nullptr;
};

TEST_F(ActionsTest, PopupOpeningReachesExactlyOneAfterEighteenFramesAndOvershoots)
{
    node->setScale(0);
    node->runAction(EaseBackOut::create(ScaleTo::create(0.6f, 1)));
    float largest = 0;
    for (int frame = 1; frame <= 17; ++frame) {
        stepFrames(1);
        largest = std::max(largest, node->getScale());
        // The curve climbs past 1 and comes back to it, so this also fails if the action ends a
        // frame early and leaves the scale at 1.
        EXPECT_NE(node->getScale(), 1.0f) << "frame " << frame;
    }
    EXPECT_GT(largest, 1.05f);
    stepFrames(1);
    // Eighteen floating-point steps of 1/30 s need not add up to exactly 0.6, yet the action must
    // be finished on this frame and the scale must be 1 itself, not a value near it.
    EXPECT_EQ(node->getScale(), 1.0f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, CallBackAfterAScaleAndAHideFiresOnceOnTheFrameTheDurationsAddUpTo)
{
    // Holds the director's frame number of every call, so one comparison catches a call that is
    // late, early or repeated.
    std::vector<unsigned long> firedOnFrames;
    node->runAction(Sequence::create(ScaleTo::create(0.6f, 0), Hide::create(),
                                     CallFunc::create([&] { firedOnFrames.push_back(director().getTotalFrames()); })));
    stepFrames(17);
    EXPECT_TRUE(firedOnFrames.empty());
    EXPECT_TRUE(node->isVisible());
    // The scale ends on frame 18, and the hide and the call back, which take no time, must follow
    // within that same frame.
    stepFrames(1);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getScale(), 0.0f);
    // Another second of frames would reveal a second call.
    stepFrames(30);
    EXPECT_EQ(firedOnFrames, std::vector<unsigned long>{18});
}

TEST_F(ActionsTest, LeftOverTimeOfAPartGoesToTheNextPart)
{
    // One long frame of 0.5 s covers the whole first move and half of the second.
    node->runAction(Sequence::create(MoveBy::create(0.2f, Vec2(10, 0)), MoveBy::create(0.6f, Vec2(0, 60))));
    director().step(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    EXPECT_NEAR(node->getPositionY(), 30, 1e-3);
    // 0.5 + 0.3 s uses up the 0.2 + 0.6 s of both moves, so the end is compared exactly, unlike
    // the halfway point above.
    director().step(0.3f);
    EXPECT_EQ(node->getPosition(), Vec2(10, 60));
}

TEST_F(ActionsTest, RepeatRunsItsActionExactlyTheNumberOfTimesAsked)
{
    std::vector<unsigned long> frames;
    node->runAction(Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                                        frames.push_back(director().getTotalFrames());
                                                    })),
                                   5));
    stepFrames(60);
    // Each round of 0.1 s takes three frames with none lost between rounds; the 60 frames run far
    // beyond frame 15, so a sixth round would show.
    EXPECT_EQ(frames, (std::vector<unsigned long>{3, 6, 9, 12, 15}));

    // A long frame still runs every repetition it covers, once each.
    int count = 0;
    // An action without duration must also be repeated by count: it gives 3 calls, and the 4
    // rounds of 0.25 s fit into the 10 s step, which makes 7.
    node->runAction(Repeat::create(CallFunc::create([&] { ++count; }), 3));
    node->runAction(Repeat::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++count; })), 4));
    director().step(10.0f);
    EXPECT_EQ(count, 7);
}

TEST_F(ActionsTest, RepeatForeverKeepsTheBeatOfItsAction)
{
    int beats = 0;
    node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] { ++beats; }))));
    node->runAction(RepeatForever::create(RotateBy::create(1.0f, 720)));
    stepFrames(90);
    // A beat of 0.2 s is six frames, and 90 / 6 = 15.
    EXPECT_EQ(beats, 15);
    // 90 frames are 3 s, so the node has turned 3 * 720 = 2160 degrees and the remainder is 0.
    EXPECT_NEAR(std::fmod(node->getRotation(), 720.0f), 0, 0.01);
    EXPECT_EQ(node->numberOfRunningActions(), 2u);

    // A frame of days plays a bounded number of beats.
    director().step(3e5f);
    // 3e5 s would hold 1,500,000 beats of 0.2 s; the cap keeps one huge step from blocking the
    // frame while it catches up on all of them.
    EXPECT_EQ(beats, 15 + static_cast<int>(Scheduler::kMaxRunsPerFrame));
}

// One row of the table below. The action comes from a function so that it is made only when its
// turn comes, after the frames of the earlier rows have run.
struct EndValueCase {
    const char* name;
    std::function<FiniteTimeAction*()> action;
    std::function<void(Node*)> expectAtEnd;
};

TEST_F(ActionsTest, EveryPropertyActionEndsOnExactlyItsEndValue)
{
    const std::vector<EndValueCase> cases = {
        {"MoveTo", [] { return MoveTo::create(0.7f, Vec2(0.7f, 123.4f)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.7f, 123.4f)); }},
        {"MoveBy", [] { return MoveBy::create(0.3f, Vec2(-5, 7)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.1f - 5, 0.2f + 7)); }},
        {"JumpTo", [] { return JumpTo::create(0.5f, Vec2(40, 0.3f), 50, 2); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(40, 0.3f)); }},
        {"JumpBy", [] { return JumpBy::create(0.5f, Vec2(10, 10), 50, 3); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.1f + 10, 0.2f + 10)); }},
        {"ScaleTo", [] { return ScaleTo::create(0.4f, 0.3f, 1.7f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 0.3f);
             EXPECT_EQ(n->getScaleY(), 1.7f);
         }},
        {"ScaleBy", [] { return ScaleBy::create(0.4f, 3); },
         [](Node* n) {
             // Relative to the starting scale of 0.5 set in the loop: 0.5 * 3 = 1.5.
             EXPECT_EQ(n->getScaleX(), 1.5f);
             EXPECT_EQ(n->getScaleY(), 1.5f);
         }},
        {"RotateBy", [] { return RotateBy::create(0.9f, -540); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), 350.0f - 540); }},
        {"RotateTo the short way", [] { return RotateTo::create(0.2f, 10); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), 10.0f); }},
        {"FadeTo", [] { return FadeTo::create(0.2f, 130); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 130); }},
        {"FadeIn", [] { return FadeIn::create(0.6f); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut", [] { return FadeOut::create(0.6f); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"TintTo", [] { return TintTo::create(0.3f, 254, 1, 128); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(254, 1, 128)); }},
        {"Spawn", [] { return Spawn::create(MoveTo::create(0.2f, Vec2(3, 4)), ScaleTo::create(0.3f, 0.8f)); },
         [](Node* n) {
             // The parts differ in length: the move is over after 0.2 s and must hold its end
             // value until the scale finishes at 0.3 s, which is the duration of the whole.
             EXPECT_EQ(n->getPosition(), Vec2(3, 4));
             EXPECT_EQ(n->getScale(), 0.8f);
         }},
        {"EaseElasticOut", [] { return EaseElasticOut::create(MoveTo::create(0.5f, Vec2(9, 9))); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(9, 9)); }},
        {"EaseBounceOut", [] { return EaseBounceOut::create(MoveTo::create(0.5f, Vec2(9, 8))); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(9, 8)); }},
    };
    for (const EndValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from these same values, because the relative actions are checked
        // against them: RotateBy, for example, must end on 350 - 540 = -190.
        node->setPosition(0.1f, 0.2f);
        node->setScale(0.5f);
        node->setRotation(350);
        node->setOpacity(100);
        node->setColor(Color3B(0, 0, 0));
        FiniteTimeAction* action = c.action();
        node->runAction(action);
        // Rounded, not cut off: 0.7 s divided by the frame length may come out just under 21, and
        // truncation would then step one frame too few.
        const int frames = static_cast<int>(std::lround(action->getDuration() / kFrame));
        stepFrames(frames);
        c.expectAtEnd(node);
        // The action must be gone on its last frame, which also leaves nothing running that could
        // disturb the next row.
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
    }
}

TEST_F(ActionsTest, RotateToTurnsTheShorterWayAndJumpsHopOnTheWay)
{
    node->setRotation(350);
    node->runAction(RotateTo::create(0.2f, 10));
    stepFrames(3);
    // Halfway from 350 to 10 the short way, which is 20 degrees forward through 360; the long way
    // back would stand at 180 here.
    EXPECT_NEAR(node->getRotation(), 360, 0.01);

    node->setPosition(0, 0);
    node->runAction(JumpBy::create(1.0f, Vec2(30, 0), 40, 1));
    stepFrames(15);
    // Half of the single one-second jump is its top: the full height of 40 and half of the 30
    // across.
    EXPECT_NEAR(node->getPositionY(), 40, 0.01);
    EXPECT_NEAR(node->getPositionX(), 15, 0.01);
}

TEST_F(ActionsTest, ReversedSequenceBringsTheNodeBack)
{
    node->setPosition(5, 5);
    auto* there =
        Sequence::create(MoveBy::create(0.2f, Vec2(30, -10)), RotateBy::create(0.1f, 45), ScaleBy::create(0.1f, 2));
    // The reverse must undo the parts in opposite order: scale by a half, turn by -45, move by
    // (-30, 10). One way takes 0.4 s or 12 frames, so both take 24.
    node->runAction(Sequence::create(there, there->reverse()));
    stepFrames(24);
    EXPECT_NEAR(node->getPositionX(), 5, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 5, 1e-4);
    EXPECT_NEAR(node->getRotation(), 0, 1e-4);
    EXPECT_NEAR(node->getScale(), 1, 1e-6);
    // MoveTo names only its target and so has no reverse; a sequence holding such a part returns
    // null, and callers must expect that.
    EXPECT_EQ(Sequence::create(MoveTo::create(1, Vec2()))->reverse(), nullptr);
}

TEST(EaseCurves, StartAtZeroEndAtOneAndBendAsNamed)
{
    // One inner action serves all the curves, since none of them is ever run: ease() is called
    // directly with the progress from 0 to 1.
    auto* inner = DelayTime::create(1);
    struct Curve {
        ActionEase* ease;
        bool overshoots;
    };
    const std::vector<Curve> curves = {
        {EaseIn::create(inner, 2), false},          {EaseOut::create(inner, 2), false},
        {EaseInOut::create(inner, 2), false},       {EaseBackIn::create(inner), true},
        {EaseBackOut::create(inner), true},         {EaseBackInOut::create(inner), true},
        {EaseSineIn::create(inner), false},         {EaseSineOut::create(inner), false},
        {EaseSineInOut::create(inner), false},      {EaseExponentialIn::create(inner), false},
        {EaseExponentialOut::create(inner), false}, {EaseElasticOut::create(inner), true},
        {EaseBounceOut::create(inner), false},
    };
    for (const Curve& curve : curves) {
        SCOPED_TRACE(typeid(*curve.ease).name());
        EXPECT_NEAR(curve.ease->ease(0.0), 0.0, 1e-3);
        EXPECT_NEAR(curve.ease->ease(1.0), 1.0, 1e-3);
        bool outside = false;
        for (int i = 1; i < 100; ++i) {
            const double value = curve.ease->ease(i / 100.0);
            // The margin of 1e-9 keeps rounding from counting as an overshoot. The two ends are
            // left out of the loop because they have their own, wider tolerance above.
            outside = outside || value < -1e-9 || value > 1 + 1e-9;
        }
        // Checked both ways: a plain curve must stay within 0 to 1, and an overshooting one must
        // really leave it.
        EXPECT_EQ(outside, curve.overshoots);
    }
    // The rate is an exponent: 0.5 squared is 0.25 for the way in, and the square root of 0.25 is
    // 0.5 for the way out.
    EXPECT_NEAR(EaseIn::create(inner, 2)->ease(0.5), 0.25, 1e-9);
    EXPECT_NEAR(EaseOut::create(inner, 2)->ease(0.25), 0.5, 1e-9);
    EXPECT_NEAR(EaseSineOut::create(inner)->ease(0.5), std::sqrt(0.5), 1e-9);
    EXPECT_LT(EaseBackIn::create(inner)->ease(0.2), 0);
    EXPECT_GT(EaseBackOut::create(inner)->ease(0.8), 1);
    // This test uses no fixture, so it resets the shared director itself.
    Director::instance().reset();
}

TEST_F(ActionsTest, TagsFindAndStopActions)
{
    Action* spin = node->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    spin->setTag(7);
    node->runAction(MoveBy::create(1, Vec2(1, 1)));
    EXPECT_EQ(node->getActionByTag(7), spin);
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    EXPECT_EQ(node->numberOfRunningActions(), 2u);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    stepFrames(3);
    // The spin was stopped before its first frame, so three more frames must not turn the node at
    // all.
    EXPECT_EQ(node->getRotation(), 0.0f);
    node->stopAllActions();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

// Reports its calls and its destruction through integers owned by the test, which can still be
// read once the object is gone.
class Counter : public Ref {
public:
    Counter(int* hits, int* destroyed) : m_hits(hits), m_destroyed(destroyed) {}
    ~Counter() override { ++*m_destroyed; }
    void hit() { ++*m_hits; }

private:
    int* m_hits;
    int* m_destroyed;
};

TEST_F(ActionsTest, MemberCallBacksKeepTheirObjectAliveAndOneActionRunsOnOneNodeAtATime)
{
    int hits = 0;
    int destroyed = 0;
    auto* counter = new Counter(&hits, &destroyed);
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create(counter, &Counter::hit)));
    // Gives up the test's own reference; from here on only the call back action keeps the counter
    // alive until it has been called.
    counter->release();
    stepFrames(2);
    EXPECT_EQ(destroyed, 0);
    stepFrames(1);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(destroyed, 1) << "let go with the finished action";

    Node* other = Node::create();
    scene->addChild(other);
    Action* move = node->runAction(MoveBy::create(0.1f, Vec2(30, 0)));
    LogCapture capture;
    // A running action is refused by a second node with a logged message, and the first node's
    // move must go on undisturbed to its end.
    other->runAction(move);
    EXPECT_EQ(capture.count("already running"), 1u);
    EXPECT_EQ(other->numberOfRunningActions(), 0u);
    stepFrames(3);
    EXPECT_EQ(node->getPositionX(), 30.0f);
    EXPECT_EQ(other->getPositionX(), 0.0f);
}

TEST_F(ActionsTest, ANodeRemovingItselfFromItsOwnCallBackIsFreedAtTheEndOfTheFrame)
{
    int destroyed = 0;
    int calls = 0;
    CountedNode* card = CountedNode::create(&destroyed);
    card->addChild(CountedNode::create(&destroyed));
    scene->addChild(card);
    card->runAction(Sequence::create(DelayTime::create(0.1f), CallFuncN::create([&](Node* self) {
                                         ++calls;
                                         // Removal cleans up the node's actions while one of them
                                         // is still executing, so both the node and that sequence
                                         // must outlast the call.
                                         self->removeFromParent();
                                         EXPECT_EQ(self->getParent(), nullptr);
                                         self->setPosition(1, 1);  // still alive inside its own call back
                                     }),
                                     CallFunc::create([&] { ++calls; })));
    stepFrames(3);
    EXPECT_EQ(calls, 1) << "the clean-up stops the rest of the sequence";
    // The card and its child: nothing but the scene held them once the call back returned.
    EXPECT_EQ(destroyed, 2);

    CountedNode* other = CountedNode::create(&destroyed);
    scene->addChild(other);
    other->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create()));
    stepFrames(3);
    EXPECT_EQ(destroyed, 3);
    // What remains is the fixture's own node.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(ActionsTest, RemovingTheParentFromAChildsCallBackIsSafe)
{
    int destroyed = 0;
    CountedNode* panel = CountedNode::create(&destroyed);
    Node* button = Node::create();
    panel->addChild(button);
    scene->addChild(panel);
    // The button's call back takes away its parent, which has an action of its own running, and
    // the fixture's node too. The pass over the running actions has to survive losing the current
    // target as well as others.
    button->runAction(
        Sequence::create(CallFunc::create([&] { scene->removeAllChildren(); }), MoveBy::create(1, Vec2(5, 5))));
    panel->runAction(MoveBy::create(1, Vec2(1, 1)));
    stepFrames(2);
    // Only the panel is a counted node; the button and the fixture's node are plain ones.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ActionsTest, ActionsOfANodeOutsideTheRunningSceneWaitUntilItEnters)
{
    Node* loose = Node::create();
    loose->runAction(MoveBy::create(0.1f, Vec2(30, 0)));
    stepFrames(5);
    EXPECT_EQ(loose->getPositionX(), 0.0f);
    scene->addChild(loose);
    // The five frames spent outside the scene do not count: the move still needs its full three
    // frames after entering.
    stepFrames(3);
    EXPECT_EQ(loose->getPositionX(), 30.0f);

    loose->runAction(MoveBy::create(0.1f, Vec2(30, 0)));
    loose->pauseSchedulerAndActions();
    stepFrames(3);
    EXPECT_EQ(loose->getPositionX(), 30.0f);
    loose->resumeSchedulerAndActions();
    stepFrames(3);
    EXPECT_EQ(loose->getPositionX(), 60.0f);
}

TEST_F(ActionsTest, AnActionStartedByACallBackGetsNoTimeFromBeforeItExisted)
{
    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(CallFunc::create([&] { other->runAction(MoveBy::create(0.1f, Vec2(30, 0))); }));
    stepFrames(1);
    // Had the new move been given the time of the frame that started it, the node would already
    // stand at 10.
    EXPECT_EQ(other->getPositionX(), 0.0f);
    stepFrames(3);
    EXPECT_EQ(other->getPositionX(), 30.0f);
}

TEST_F(ActionsTest, OrbitCameraTurnsTheCardEdgeOnAndBackAsSeenFromBehind)
{
    // The face-down card turns away, then the face card turns in.
    node->runAction(OrbitCamera::create(0.1f, 1, 0, 0, 90, -90, 0));
    // 90 degrees over three frames; the width factor is the cosine of the angle, so the card is
    // edge on, with factor 0, at the third.
    const float expectedAway[] = {30, 60, 90};
    for (float angle : expectedAway) {
        stepFrames(1);
        EXPECT_NEAR(node->getOrbitCamera().angleZ, angle, 1e-3);
        EXPECT_NEAR(node->getOrbitCamera().horizontalFactor(), std::cos(angle * kPi / 180), 1e-5);
    }
    EXPECT_EQ(node->getOrbitCamera().angleZ, 90.0f);
    EXPECT_EQ(node->getOrbitCamera().angleX, -90.0f);
    EXPECT_NEAR(node->getOrbitCamera().horizontalFactor(), 0, 1e-6);

    Node* face = Node::create();
    scene->addChild(face);
    face->runAction(Sequence::create(DelayTime::create(0.1f), OrbitCamera::create(0.1f, 1, 0, 90, 90, 90, 0)));
    // Queuing the orbit must not touch the camera; it may take effect only once the delay is over.
    EXPECT_FALSE(face->getOrbitCamera().active);
    stepFrames(6);
    // Three frames of delay and three of turning go from 90 to 180 degrees, where the cosine is
    // -1: the card is seen mirrored at full width.
    EXPECT_EQ(face->getOrbitCamera().angleZ, 180.0f);
    EXPECT_NEAR(face->getOrbitCamera().horizontalFactor(), -1, 1e-6);
}

// Keeps every frame it is told to show, repeats included, so a needless second call would be
// noticed. It takes no references, so the test must keep the frames alive.
class FrameRecordingNode : public Node {
public:
    static FrameRecordingNode* create() { return finishCreate(new FrameRecordingNode()); }
    void setDisplayFrame(SpriteFrame* frame) override
    {
        m_frame = frame;
        shown.push_back(frame);
    }
    SpriteFrame* getDisplayFrame() const override { return m_frame; }
    std::vector<SpriteFrame*> shown;

private:
    SpriteFrame* m_frame = nullptr;
};

TEST_F(ActionsTest, AnimateShowsEachFrameForItsDelayLoopsAndRestoresTheOriginalFrame)
{
    auto* texture = new Texture();
    ASSERT_TRUE(texture->initWithRGBA(4, 1, std::vector<unsigned char>(16, 255)));
    texture->autorelease();
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 4; ++i) {
        frames.push_back(SpriteFrame::createWithTexture(texture, Rect(i, 0, 1, 1)));
        frames.back()->retain();  // the cache's part in the game
    }

    FrameRecordingNode* sprite = FrameRecordingNode::create();
    scene->addChild(sprite);
    sprite->setDisplayFrame(frames[3]);
    // Drops the setting of the original frame, leaving only what the animation shows.
    sprite->shown.clear();

    // Two frames of 0.2 s, played twice, make 0.8 s or 24 steps, which the 5 + 1 + 18 below add up
    // to.
    Animation* animation = Animation::create({frames[0], frames[1]}, 0.2f, 2);
    animation->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(animation));
    stepFrames(5);  // 0.167 s
    EXPECT_EQ(sprite->shown, std::vector<SpriteFrame*>{frames[0]});
    stepFrames(1);  // 0.2 s
    EXPECT_EQ(sprite->shown.back(), frames[1]);
    stepFrames(18);  // 0.8 s: the end
    // The last entry is the original frame put back at the end, not a part of the animation.
    EXPECT_EQ(sprite->shown, (std::vector<SpriteFrame*>{frames[0], frames[1], frames[0], frames[1], frames[3]}));
    EXPECT_EQ(sprite->getDisplayFrame(), frames[3]);

    // The game's forever-running frame strips: 0.3 s a frame, for ever.
    sprite->shown.clear();
    sprite->runAction(RepeatForever::create(Animate::create(Animation::create(frames, 0.3f))));
    // A pass is 4 * 0.3 s or 36 steps, so step 72 would begin the third pass; stopping at 71
    // leaves exactly 8 frames shown, the fifth of which opens the second pass.
    stepFrames(71);  // just short of 2.4 s: two full passes
    EXPECT_EQ(sprite->shown.size(), 8u);
    EXPECT_EQ(sprite->shown[4], frames[0]);
    sprite->stopAllActions();
    // Balances the retain() each frame got when it was made.
    for (SpriteFrame* frame : frames) frame->release();
}

}  // namespace
