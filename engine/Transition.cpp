#include "engine/Transition.h"

#include "engine/Director.h"

#include <algorithm>

namespace engine {

namespace {

// Kinds that show the outgoing scene leaving for the first half and the incoming one arriving
// for the second, never both at once.
bool isSequential(TransitionKind kind)
{
    switch (kind) {
    case TransitionKind::JumpZoom:
    case TransitionKind::RotoZoom:
    case TransitionKind::FadeBlack:
    case TransitionKind::FadeWhite:
    case TransitionKind::SplitRows:
    case TransitionKind::SplitColumns:
    case TransitionKind::FlipXLeftOver:
    case TransitionKind::FlipXRightOver:
    case TransitionKind::FlipYUpOver:
    case TransitionKind::FlipYDownOver:
    case TransitionKind::FlipAngularLeftOver:
    case TransitionKind::FlipAngularRightOver:
    case TransitionKind::ZoomFlipXLeftOver:
    case TransitionKind::ZoomFlipXRightOver:
    case TransitionKind::ZoomFlipYUpOver:
    case TransitionKind::ZoomFlipYDownOver:
    case TransitionKind::ZoomFlipAngularLeftOver:
    case TransitionKind::ZoomFlipAngularRightOver:
        return true;
    default:
        return false;
    }
}

// Kinds where the outgoing scene lies on top and is taken away to uncover the incoming one.
bool outSceneCovers(TransitionKind kind)
{
    switch (kind) {
    case TransitionKind::WipeOutIn:
    case TransitionKind::PageTurnForward:
    case TransitionKind::FadeTilesTopRight:
    case TransitionKind::FadeTilesBottomLeft:
    case TransitionKind::FadeUp:
    case TransitionKind::FadeDown:
    case TransitionKind::TurnOffTiles:
        return true;
    default:
        return false;
    }
}

}  // namespace

TransitionScene::TransitionScene(TransitionKind kind, float duration, Scene* incoming)
    : m_kind(kind), m_duration(std::max(0.0f, duration)), m_inScene(incoming)
{
    m_inScene->retain();
}

TransitionScene::~TransitionScene()
{
    if (m_outScene) m_outScene->release();
    m_inScene->release();
}

void TransitionScene::setOutScene(Scene* scene)
{
    // A transition never takes itself or its own incoming scene over.
    if (scene == this || scene == m_inScene) scene = nullptr;
    assignRetained(m_outScene, scene);
}

TransitionScene* TransitionScene::create(TransitionKind kind, float duration, Scene* incoming)
{
    if (!incoming) return nullptr;
    return finishCreate(new TransitionScene(kind, duration, incoming));
}

double TransitionScene::getProgress() const
{
    if (m_finished || m_elapsed + Scheduler::kTimeTolerance >= m_duration) return 1.0;
    return std::clamp(m_elapsed / m_duration, 0.0, 1.0);
}

bool TransitionScene::isInSceneOnTop() const
{
    if (isSequential(m_kind)) return getProgress() >= 0.5;
    return !outSceneCovers(m_kind);
}

double TransitionScene::getHalfProgress() const
{
    const double progress = getProgress();
    if (!isSequential(m_kind)) return progress;
    return progress < 0.5 ? progress * 2 : (progress - 0.5) * 2;
}

void TransitionScene::onEnter()
{
    Director::instance().getTouchDispatcher().setEnabled(false);
    Scene::onEnter();
    if (m_outScene) m_outScene->onExitTransitionDidStart();
    m_inScene->onEnter();
    schedule([this](float delta) { advance(delta); }, "transition");
}

void TransitionScene::advance(float delta)
{
    if (m_finished) return;
    m_elapsed += delta;
    if (getProgress() >= 1.0) finish();
}

void TransitionScene::finish()
{
    m_finished = true;
    unschedule("transition");
    Director::instance().replaceScene(m_inScene);
}

void TransitionScene::onExit()
{
    Scene::onExit();
    Director::instance().getTouchDispatcher().setEnabled(true);
    if (m_outScene && m_outScene->isRunning()) m_outScene->onExit();
    if (m_handingOver) {
        m_inScene->onEnterTransitionDidFinish();
    } else if (m_inScene->isRunning()) {
        m_inScene->onExitTransitionDidStart();
        m_inScene->onExit();
        m_inScene->cleanup();
    }
}

void TransitionScene::cleanup()
{
    Scene::cleanup();
    if (m_outScene) m_outScene->cleanup();
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    Scene* bottom = isInSceneOnTop() ? m_outScene : m_inScene;
    Scene* top = isInSceneOnTop() ? m_inScene : m_outScene;
    if (bottom) bottom->visit(renderer, parentToWorld);
    if (top) top->visit(renderer, parentToWorld);
}

}  // namespace engine
