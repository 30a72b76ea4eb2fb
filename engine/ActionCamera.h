#pragma once
// Turns the camera round the target on a sphere, the way a card is flipped: the radius, the
// angle about the vertical axis (z) and the tilt (x) each go from a start value by a delta.
// The angles are left on the node (Node::getOrbitCamera) for drawing, which squashes the node
// horizontally by cos(z): at z = 90° the card is seen edge-on and vanishes, past it is seen
// from behind (mirrored).

#include "engine/Action.h"

namespace engine {

class OrbitCamera : public ActionInterval {
public:
    // Angles in degrees.
    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);
    void startWithTarget(Node* target) override;
    void update(double progress) override;
    FiniteTimeAction* reverse() const override;

private:
    OrbitCamera(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                float deltaAngleX);

    float m_radius, m_deltaRadius;
    float m_angleZ, m_deltaAngleZ;
    float m_angleX, m_deltaAngleX;
};

}  // namespace engine
