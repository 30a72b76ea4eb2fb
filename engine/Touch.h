#pragma once
// One finger on the screen, from the moment it touches to the moment it leaves.

#include "engine/EngineTypes.h"
#include "engine/Ref.h"

namespace engine {

class Touch : public Ref {
public:
    Touch(int id, const Vec2& framePoint, const Vec2& designPoint);

    int getId() const { return m_id; }
    // Design points, y up.
    const Vec2& getLocation() const { return m_location; }
    const Vec2& getPreviousLocation() const { return m_previousLocation; }
    const Vec2& getStartLocation() const { return m_startLocation; }
    Vec2 getDelta() const { return m_location - m_previousLocation; }
    // Window (frame) pixels, y down.
    const Vec2& getLocationInView() const { return m_locationInView; }

    void moveTo(const Vec2& framePoint, const Vec2& designPoint);

private:
    int m_id;
    Vec2 m_locationInView;
    Vec2 m_location;
    Vec2 m_previousLocation;
    Vec2 m_startLocation;
};

}  // namespace engine
