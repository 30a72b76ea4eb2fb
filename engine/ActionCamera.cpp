/*
 * Moves three camera values linearly with the progress and writes them to the target as one state;
 * stop() is not overridden here, so the node keeps the last state written.
 */
#include "engine/ActionCamera.h"

#include "engine/Node.h"

namespace engine {

namespace {

float advance(float start, float delta, double progress)
{
    // The end is the same float sum that reverse() starts from, so the way back begins exactly
    // where this one stops. From 0 by 90, progress 0.5 gives 45.
    const float end = start + delta;
    return progress == 1.0 ? end : static_cast<float>(start + static_cast<double>(delta) * progress);
}

}  // namespace

OrbitCamera::OrbitCamera(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                         float deltaAngleX)
    : ActionInterval(duration),
      m_radius(radius),
      m_deltaRadius(deltaRadius),
      m_angleZ(angleZ),
      m_deltaAngleZ(deltaAngleZ),
      m_angleX(angleX),
      m_deltaAngleX(deltaAngleX)
{
}

OrbitCamera* OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX)
{
    return autoreleased(new OrbitCamera(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX));
}

void OrbitCamera::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Needs the target bound above; puts the start values on the node before the first step.
    update(0.0);
}

void OrbitCamera::update(double progress)
{
    if (!m_target) return;
    OrbitCameraState state;
    state.active = true;
    state.radius = advance(m_radius, m_deltaRadius, progress);
    state.angleZ = advance(m_angleZ, m_deltaAngleZ, progress);
    state.angleX = advance(m_angleX, m_deltaAngleX, progress);
    m_target->setOrbitCamera(state);
}

FiniteTimeAction* OrbitCamera::reverse() const
{
    // From 0 by 90 becomes from 90 by -90.
    return create(getDuration(), m_radius + m_deltaRadius, -m_deltaRadius, m_angleZ + m_deltaAngleZ, -m_deltaAngleZ,
                  m_angleX + m_deltaAngleX, -m_deltaAngleX);
}

}  // namespace engine
