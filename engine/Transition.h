#pragma once
// A scene change that takes time: a scene holding the outgoing and the incoming scene.
//
// When it starts, the outgoing scene hears onExitTransitionDidStart and the incoming one
// onEnter; both keep running. On the frame its duration is reached the director switches to
// the incoming scene: the outgoing one hears onExit (and is cleaned up), the incoming one
// onEnterTransitionDidFinish. Touches are not delivered while a transition runs.
//
// What the drawing needs is read off here: the kind, the progress 0..1, which scene is on top
// and, for fades through a colour, which half of the transition is showing.

#include "engine/Scene.h"
#include "engine/TransitionKind.h"
#include "engine/TransitionLook.h"

namespace engine {

class TransitionScene : public Scene {
public:
    static TransitionScene* create(TransitionKind kind, float duration, Scene* incoming);

    TransitionKind getKind() const { return m_kind; }
    float getDuration() const { return m_duration; }
    // 0 at the start, exactly 1 on the frame the duration is reached.
    double getProgress() const;
    Scene* getInScene() const { return m_inScene; }
    Scene* getOutScene() const { return m_outScene; }
    bool isFinished() const { return m_finished; }

    // What to draw at the current progress.
    TransitionLook getLook() const;
    // Whether the incoming scene is drawn over the outgoing one at the current progress.
    bool isInSceneOnTop() const;
    // Fades through a colour show the outgoing scene darkening for the first half and the
    // incoming one brightening for the second; this is the progress within the half showing
    // (0..1), and the half is told by isInSceneOnTop().
    double getHalfProgress() const;

    bool isTransition() const override { return true; }
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

    // The director tells the transition, just before it exits, whether the incoming scene
    // takes over (the normal end) or is dropped as well (another scene replaced the
    // transition before it was over).
    void setHandingOver(bool handingOver) { m_handingOver = handingOver; }
    // The director names the scene the transition takes over before it enters (none when
    // the transition is the first scene).
    void setOutScene(Scene* scene);

    ~TransitionScene() override;

protected:
    TransitionScene(TransitionKind kind, float duration, Scene* incoming);

private:
    void advance(float delta);
    void finish();

    TransitionKind m_kind;
    float m_duration;
    Scene* m_inScene;
    Scene* m_outScene = nullptr;
    double m_elapsed = 0;
    bool m_finished = false;
    bool m_handingOver = false;
};

}  // namespace engine
