/*
 * Runs the game frame by frame and moves scenes on and off a stack. Scene requests made during
 * play are only noted in m_nextScene; step() carries them out in switchScene() once the scheduler
 * has run, so updates do not see the scene swapped under them. The stack holds one reference per
 * scene and a pending request holds one more, which the switch either hands to the stack or gives
 * back.
 */
#include "engine/Director.h"

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Transition.h"

#include <algorithm>
#include <cmath>

namespace engine {

Director& Director::instance()
{
    // Never destroyed: nodes still alive at exit may call back into it from their destructors.
    static Director* director = new Director();
    return *director;
}

Director::Director()
{
    m_scheduler.scheduleUpdate(&m_actionManager, Scheduler::kSystemPriority, false,
                               [this](float delta) { m_actionManager.update(delta); });
}

void Director::setFrameSize(float width, float height)
{
    // At least 1 on each axis, like the design size, so neither updateScale() nor convertToGL()
    // divides by zero.
    m_frameSize = Size(std::max(1.0f, width), std::max(1.0f, height));
    updateScale();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy)
{
    m_designSize = Size(std::max(1.0f, width), std::max(1.0f, height));
    updateScale();
}

void Director::updateScale()
{
    m_scaleX = m_frameSize.width / m_designSize.width;
    m_scaleY = m_frameSize.height / m_designSize.height;
}

Vec2 Director::convertToGL(const Vec2& framePoint) const
{
    // A 1708 × 960 frame over 854 × 480 has scale 2: frame point (200, 100) becomes (100, 480 -
    // 50) = (100, 430), and convertToUI() turns that back into (200, 100).
    return {framePoint.x / m_scaleX, m_designSize.height - framePoint.y / m_scaleY};
}

Vec2 Director::convertToUI(const Vec2& designPoint) const
{
    return {designPoint.x * m_scaleX, (m_designSize.height - designPoint.y) * m_scaleY};
}

void Director::setAnimationInterval(double seconds)
{
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        log("Director: refused the animation interval %f", seconds);
        return;
    }
    m_animationInterval = seconds;
}

bool Director::step(float delta)
{
    if (!m_animating || m_ended) return false;
    // A clock going backwards or broken (NaN, infinity) stands still for the frame.
    if (!std::isfinite(delta) || delta < 0) delta = 0;
    ++m_totalFrames;
    m_totalTime += delta;

    // A copy, so a hook may add or remove hooks during the loop; an added one first runs next
    // frame, a removed one still runs in this one.
    const auto hooks = m_frameStartHooks;
    for (const FrameStartHook& entry : hooks) entry.hook();
    if (!m_paused) m_scheduler.update(delta);
    if (m_nextScene) switchScene();
    AutoreleasePool::current().drain();
    return true;
}

Scene* Director::getRunningScene() const { return m_sceneStack.empty() ? nullptr : m_sceneStack.back(); }

void Director::runWithScene(Scene* scene)
{
    if (!scene) return;
    // The opposite of the test in replaceScene() that leads back here, so the two cannot call each
    // other endlessly.
    if (!m_sceneStack.empty() || m_nextScene) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    m_sceneStack.push_back(scene);
    if (scene->isTransition()) static_cast<TransitionScene*>(scene)->setOutScene(nullptr);
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::requestScene(Scene* scene, SceneChange change)
{
    if (!scene) return;
    // One request is kept at a time: a later one replaces both the scene and the kind of change.
    assignRetained(m_nextScene, scene);
    m_nextChange = change;
}

void Director::replaceScene(Scene* scene)
{
    if (m_sceneStack.empty() && !m_nextScene) {
        runWithScene(scene);
        return;
    }
    requestScene(scene, SceneChange::Replace);
}

void Director::replaceScene(Scene* scene, TransitionKind kind, float duration)
{
    if (!scene) return;
    replaceScene(TransitionScene::create(kind, duration, scene));
}

void Director::pushScene(Scene* scene)
{
    if (m_sceneStack.empty() && !m_nextScene) {
        runWithScene(scene);
        return;
    }
    requestScene(scene, SceneChange::Push);
}

void Director::popScene()
{
    if (m_sceneStack.size() <= 1) {
        end();
        return;
    }
    // The stack changes only in switchScene(), so two pops in one frame go back one scene, not
    // two.
    requestScene(m_sceneStack[m_sceneStack.size() - 2], SceneChange::Pop);
}

void Director::switchScene()
{
    // Taken and cleared before any callback runs: a scene change requested from onExit() or
    // onEnter() then waits for the next frame instead of being lost.
    Scene* next = m_nextScene;
    m_nextScene = nullptr;
    const SceneChange change = m_nextChange;
    Scene* old = getRunningScene();

    auto* oldTransition = old && old->isTransition() ? static_cast<TransitionScene*>(old) : nullptr;
    // True when a transition gives way to the scene it was bringing in; that scene is running
    // already and must not be entered twice.
    const bool nextAlreadyEntered = oldTransition && oldTransition->getInScene() == next;
    // A transition takes the outgoing scene over and exits it itself when it ends.
    if (next->isTransition()) static_cast<TransitionScene*>(next)->setOutScene(old);
    if (old && !next->isTransition()) {
        if (oldTransition) oldTransition->setHandingOver(nextAlreadyEntered);
        old->onExitTransitionDidStart();
        old->onExit();
        if (change != SceneChange::Push) old->cleanup();
    }

    switch (change) {
        case SceneChange::Replace:
            if (old) {
                m_sceneStack.pop_back();
                // Freed with the frame's pool, after the new scene has entered.
                old->autorelease();
            }
            m_sceneStack.push_back(next);  // takes the reference held as m_nextScene
            break;
        case SceneChange::Push: m_sceneStack.push_back(next); break;
        case SceneChange::Pop:
            // With [menu, game] on the stack, the request holds a second reference to menu; game
            // comes off and menu drops back to the stack's one.
            m_sceneStack.pop_back();
            if (old) old->autorelease();
            next->release();  // already held by the stack
            break;
    }

    // Comes after the stack is updated, so getRunningScene() already gives the new scene inside
    // onEnter().
    if (!nextAlreadyEntered) {
        next->onEnter();
        if (!next->isTransition()) next->onEnterTransitionDidFinish();
    }
}

void Director::drawScene(Renderer& renderer)
{
    renderer.beginFrame(Color4B(0, 0, 0, 255));
    if (Scene* scene = getRunningScene()) scene->visit(renderer);
    renderer.endFrame();
}

int Director::addFrameStartHook(std::function<void()> hook)
{
    // Ids are not reused and reset() leaves the counter alone, so an id from before a reset cannot
    // remove a newer hook.
    const int id = m_nextHookId++;
    m_frameStartHooks.push_back({id, std::move(hook)});
    return id;
}

void Director::removeFrameStartHook(int id)
{
    m_frameStartHooks.erase(std::remove_if(m_frameStartHooks.begin(), m_frameStartHooks.end(),
                                           [id](const FrameStartHook& entry) { return entry.id == id; }),
                            m_frameStartHooks.end());
}

void Director::exitAndRelease(Scene* scene)
{
    // Scenes lying under a pushed one have exited already but were not cleaned up, so only the
    // exit is conditional.
    if (scene->isRunning()) {
        scene->onExitTransitionDidStart();
        scene->onExit();
    }
    scene->cleanup();
    scene->release();
}

void Director::reset()
{
    if (m_nextScene) {
        Scene* next = m_nextScene;
        m_nextScene = nullptr;
        next->release();
    }
    while (!m_sceneStack.empty()) {
        Scene* scene = m_sceneStack.back();
        m_sceneStack.pop_back();
        exitAndRelease(scene);
    }
    m_touchDispatcher.cancelAllTouches();
    m_touchDispatcher.removeAllHandlers();
    m_touchDispatcher.setEnabled(true);
    m_backKeyDispatcher.removeAllHandlers();
    m_actionManager.removeAllActions();
    m_scheduler.unscheduleAll();
    m_scheduler.setTimeScale(1);
    // unscheduleAll() also dropped the constructor's schedule; without this one no action would
    // advance after a reset.
    m_scheduler.scheduleUpdate(&m_actionManager, Scheduler::kSystemPriority, false,
                               [this](float delta) { m_actionManager.update(delta); });
    m_frameStartHooks.clear();
    // Objects freed by the drain may autorelease others; drain until nothing is left.
    while (AutoreleasePool::current().size() > 0) AutoreleasePool::current().drain();

    m_frameSize = Size(kDefaultDesignWidth, kDefaultDesignHeight);
    m_designSize = Size(kDefaultDesignWidth, kDefaultDesignHeight);
    updateScale();
    m_animationInterval = 1.0 / 60;
    m_totalFrames = 0;
    m_totalTime = 0;
    m_paused = false;
    m_animating = true;
    m_ended = false;
}

}  // namespace engine
