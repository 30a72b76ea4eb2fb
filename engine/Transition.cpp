/*
 * Keeps an outgoing and an incoming scene side by side for a set time and draws them in the look
 * computed from the progress. Entering starts the incoming scene and schedules advance, which adds
 * up frame times until the progress reaches 1; finish then asks the director for the incoming
 * scene. setOutScene must come before onEnter and setHandingOver before onExit, which act on what
 * those stored.
 */
#include "engine/Transition.h"

#include "engine/Director.h"
#include "engine/TransitionLook.h"

#include <algorithm>

namespace engine {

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
    // Also catches a duration of 0, which negative ones are clamped to, so the division below
    // never has a zero divisor.
    if (m_finished || m_elapsed + Scheduler::kTimeTolerance >= m_duration) return 1.0;
    return std::clamp(m_elapsed / m_duration, 0.0, 1.0);
}

TransitionLook TransitionScene::getLook() const
{
    return describeTransition(m_kind, getProgress(), Director::instance().getWinSize());
}

bool TransitionScene::isInSceneOnTop() const
{
    // Layers are listed in drawing order, so the last one is on top.
    const TransitionLook look = getLook();
    return !look.layers.empty() && look.layers.back().incoming;
}

double TransitionScene::getHalfProgress() const
{
    const double progress = getProgress();
    if (!isSequentialTransition(m_kind)) return progress;
    // Progress 0.25 gives 0.5 and 0.75 gives 0.5 again; at exactly 0.5 the second half starts from
    // 0.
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
    // A scene change asked for meanwhile (the table lost its connection during the fade)
    // wins over the incoming scene, which is then dropped with the transition.
    Director& director = Director::instance();
    if (!director.getNextScene()) director.replaceScene(m_inScene);
}

void TransitionScene::onExit()
{
    Scene::onExit();
    Director::instance().getTouchDispatcher().setEnabled(true);
    // The outgoing scene may have been stopped already, and must not hear onExit twice.
    if (m_outScene && m_outScene->isRunning()) m_outScene->onExit();
    // On a hand-over the incoming scene just keeps running. Otherwise it is wound down completely
    // here, as it goes with the transition.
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
    // The incoming scene is left out: it either lives on or was cleaned up in onExit.
    if (m_outScene) m_outScene->cleanup();
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    const TransitionLook look = getLook();
    const Size frame = Director::instance().getWinSize();
    const std::vector<Vec2> wholeFrame{{0, 0}, {frame.width, 0}, {frame.width, frame.height}, {0, frame.height}};
    for (const SceneLook& layer : look.layers) {
        Scene* scene = layer.incoming ? m_inScene : m_outScene;
        if (!scene || layer.pieces.empty()) continue;
        const CanvasPiece& first = layer.pieces.front();
        // A single opaque, untinted piece covering the whole frame looks the same drawn directly,
        // so the canvas is skipped.
        const bool untouched = layer.pieces.size() == 1 && first.source == wholeFrame &&
            first.destination == wholeFrame && first.opacity == 255 && first.tint == Color3B::white();
        if (untouched) {
            scene->visit(renderer, parentToWorld);
            continue;
        }
        renderer.beginCanvas();
        scene->visit(renderer, parentToWorld);
        renderer.endCanvas(layer.pieces);
    }
    // Drawn last, so the colour covers both scenes.
    if (look.overlay.a > 0) { renderer.fillRect(Rect(0, 0, frame.width, frame.height), look.overlay, parentToWorld); }
}

}  // namespace engine
