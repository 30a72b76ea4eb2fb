/*
 * Keeps one finger's points: the start stays fixed, while each move shifts the current design
 * point into the previous one before overwriting it.
 */
#include "engine/Touch.h"

namespace engine {

Touch::Touch(int id, const Vec2& framePoint, const Vec2& designPoint)
    : m_id(id),
      m_locationInView(framePoint),
      m_location(designPoint),
      m_previousLocation(designPoint),
      m_startLocation(designPoint)
{
}

void Touch::moveTo(const Vec2& framePoint, const Vec2& designPoint)
{
    m_previousLocation = m_location;
    m_location = designPoint;
    m_locationInView = framePoint;
}

}  // namespace engine
