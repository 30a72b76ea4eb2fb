#pragma once
// The one director: owns the clock, the running scene and the engine's dispatchers.
//
// Time is explicit. step(delta) is one frame: the frame-start hooks run (work handed over by
// other threads), then the scheduler (which steps the actions first), then a requested scene
// change takes effect, and finally the autorelease pool is drained. Thirty steps of 1/30 s are
// exactly one second of game time.
//
// The design frame is 854 × 480 points, y up, stretched to the window (frame) by exact fit:
// x and y scale independently, the aspect ratio is not kept.
//
// Main thread only, like everything in the scene graph; other threads hand their work over
// through the frame-start hooks (the main-thread queue attaches itself there).

#include "engine/ActionManager.h"
#include "engine/BackKeyDispatcher.h"
#include "engine/EngineTypes.h"
#include "engine/Scheduler.h"
#include "engine/TouchDispatcher.h"
#include "engine/TransitionKind.h"

#include <functional>
#include <vector>

namespace engine {

class Renderer;
class Scene;

enum class ResolutionPolicy {
    ExactFit,  // the design frame fills the window; x and y scale independently
};

class Director {
public:
    static constexpr float kDefaultDesignWidth = 854;
    static constexpr float kDefaultDesignHeight = 480;

    static Director& instance();

    // --- frame and design resolution ---
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return m_frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design frame: what the screens lay themselves out in.
    const Size& getWinSize() const { return m_designSize; }
    Size getWinSizeInPixels() const { return m_frameSize; }
    Size getVisibleSize() const { return m_designSize; }
    Vec2 getVisibleOrigin() const { return Vec2(); }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Window pixels (y down) to design points (y up), and back.
    Vec2 convertToGL(const Vec2& framePoint) const;
    Vec2 convertToUI(const Vec2& designPoint) const;

    // --- clock ---
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return m_animationInterval; }
    // One frame of `delta` seconds; does nothing (and returns false) while the animation is
    // stopped or after end().
    bool step(float delta);
    // One frame of the animation interval.
    bool stepFrame() { return step(static_cast<float>(m_animationInterval)); }
    unsigned long getTotalFrames() const { return m_totalFrames; }
    // Game time: the sum of the deltas of every frame stepped.
    double getTotalTime() const { return m_totalTime; }

    // Paused: frames still run (hooks, scene changes, drawing) but the scheduler, and so
    // every action and update, stands still.
    void pause() { m_paused = true; }
    void resume() { m_paused = false; }
    bool isPaused() const { return m_paused; }
    // Stopped: no frames at all (the host is in the background).
    void startAnimation() { m_animating = true; }
    void stopAnimation() { m_animating = false; }
    bool isAnimating() const { return m_animating; }

    // --- scenes ---
    // The first scene enters at once; later calls act like replaceScene.
    void runWithScene(Scene* scene);
    // The change takes effect in the next frame's scene-change step: the running scene exits
    // and is cleaned up and released, then the new one enters.
    void replaceScene(Scene* scene);
    // Replaces the running scene through a transition of `kind` lasting `duration` seconds.
    void replaceScene(Scene* scene, TransitionKind kind, float duration);
    // Keeps the running scene (exited, not cleaned up) under the new one.
    void pushScene(Scene* scene);
    // Back to the scene under the running one; with none, the director ends.
    void popScene();
    Scene* getRunningScene() const;
    Scene* getNextScene() const { return m_nextScene; }
    std::size_t getSceneStackSize() const { return m_sceneStack.size(); }

    // Asks the run loop to stop; the host exits when hasEnded() becomes true.
    void end() { m_ended = true; }
    bool hasEnded() const { return m_ended; }

    // Draws the running scene.
    void drawScene(Renderer& renderer);

    // --- services ---
    Scheduler& getScheduler() { return m_scheduler; }
    ActionManager& getActionManager() { return m_actionManager; }
    TouchDispatcher& getTouchDispatcher() { return m_touchDispatcher; }
    BackKeyDispatcher& getBackKeyDispatcher() { return m_backKeyDispatcher; }

    // Runs `hook` at the start of every frame, before the scheduler; the main-thread queue
    // drains itself here. Returns an id for removeFrameStartHook.
    int addFrameStartHook(std::function<void()> hook);
    void removeFrameStartHook(int id);

    // Tears everything down and restores the defaults: the scenes exit and are released,
    // schedules, actions, handlers and hooks are dropped, the pool is drained. For tests and
    // for the host's shutdown.
    void reset();

private:
    Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    enum class SceneChange { Replace, Push, Pop };

    void requestScene(Scene* scene, SceneChange change);
    void switchScene();
    void updateScale();
    void exitAndRelease(Scene* scene);

    Scheduler m_scheduler;
    ActionManager m_actionManager;
    TouchDispatcher m_touchDispatcher;
    BackKeyDispatcher m_backKeyDispatcher;

    Size m_frameSize{kDefaultDesignWidth, kDefaultDesignHeight};
    Size m_designSize{kDefaultDesignWidth, kDefaultDesignHeight};
    float m_scaleX = 1;
    float m_scaleY = 1;

    double m_animationInterval = 1.0 / 60;
    unsigned long m_totalFrames = 0;
    double m_totalTime = 0;
    bool m_paused = false;
    bool m_animating = true;
    bool m_ended = false;

    std::vector<Scene*> m_sceneStack;
    Scene* m_nextScene = nullptr;
    SceneChange m_nextChange = SceneChange::Replace;

    struct FrameStartHook {
        int id;
        std::function<void()> hook;
    };
    std::vector<FrameStartHook> m_frameStartHooks;
    int m_nextHookId = 1;
};

}  // namespace engine
