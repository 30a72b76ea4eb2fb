/*
 * Turns taps into keyboard attach and detach calls on the tracked fields, and shifts the layer's
 * children as the keyboard comes and goes. The start point kept by onTouchBegan lets onTouchEnded
 * tell a tap from a drag. Both keyboard callbacks work through moveContent, whose running total
 * lets the hide undo what earlier shows added. Slot 0 must be filled for taps and lifting to work
 * at all; slot 1 is optional.
 */
#include "ui/KeyboardNotificationLayer.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/TextFieldTTF.h"
#include "engine/Touch.h"

namespace {

// A node's rectangle in design space.
engine::Rect worldRect(const engine::Node* node)
{
    // Converting two opposite corners, not just the origin, carries the ancestors' scale into the
    // width and height.
    const engine::Size size = node->getContentSize();
    const engine::Vec2 low = node->convertToWorldSpace(engine::Vec2(0, 0));
    const engine::Vec2 high = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    return engine::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
}

}  // namespace

engine::TextFieldTTF* KeyboardNotificationLayer::trackedField(int index) const
{
    return index >= 0 && index < kTrackedFields ? m_pTrackNode[index] : nullptr;
}

void KeyboardNotificationLayer::track(int index, engine::TextFieldTTF* field)
{
    // The field is stored without a retain, so it has to stay alive for as long as it is tracked.
    // An index out of range is ignored.
    if (index >= 0 && index < kTrackedFields) m_pTrackNode[index] = field;
}

void KeyboardNotificationLayer::onClickTrackNode(bool attach, int index)
{
    engine::TextFieldTTF* field = trackedField(index);
    if (!field) return;
    if (attach) {
        field->attachWithIME();
    } else {
        field->detachWithIME();
    }
}

void KeyboardNotificationLayer::releaseKeyboard()
{
    for (engine::TextFieldTTF* field : m_pTrackNode)
        if (field) field->detachWithIME();
}

void KeyboardNotificationLayer::registerWithTouchDispatcher()
{
    engine::Director::instance().getTouchDispatcher().addTargetedHandler(this, kTouchPriority, true);
}

bool KeyboardNotificationLayer::onTouchBegan(engine::Touch* touch)
{
    m_beginPos = touch->getLocation();
    return true;
}

void KeyboardNotificationLayer::onTouchEnded(engine::Touch* touch)
{
    if (!m_pTrackNode[0]) return;
    const engine::Vec2 end = touch->getLocation();
    // The limit itself still counts as a tap: with a slop of 5, a move of 5 is a tap and a move of
    // 6 in x alone is a drag.
    if (std::fabs(end.x - m_beginPos.x) > kTapSlop || std::fabs(end.y - m_beginPos.y) > kTapSlop) {
        m_beginPos = engine::Vec2(-1, -1);
        return;
    }
    // Both hits are taken before either field acts: the keyboard the first one opens may move
    // the fields under the finger.
    bool hit[kTrackedFields] = {};
    for (int i = 0; i < kTrackedFields; ++i) hit[i] = m_pTrackNode[i] && worldRect(m_pTrackNode[i]).containsPoint(end);
    for (int i = 0; i < kTrackedFields; ++i)
        if (m_pTrackNode[i]) onClickTrackNode(hit[i], i);
}

void KeyboardNotificationLayer::keyboardWillShow(engine::IMEKeyboardNotificationInfo& info)
{
    if (!m_pTrackNode[0] || !isVisible()) return;
    // The lowest field is the one the keyboard reaches first; clearing it clears both.
    engine::Rect lowest = worldRect(m_pTrackNode[0]);
    for (engine::TextFieldTTF* field : m_pTrackNode)
        if (field && worldRect(field).getMinY() < lowest.getMinY()) lowest = worldRect(field);
    // With the keyboard's top at 300 and the field's bottom at 120 the lift is 180. If the
    // keyboard then grows to 350, the field is measured at its lifted place, 300, so just 50 more
    // is added and the total is 230.
    if (info.end.intersectsRect(lowest)) moveContent(info.end.getMaxY() - lowest.getMinY());
}

void KeyboardNotificationLayer::keyboardWillHide(engine::IMEKeyboardNotificationInfo&)
{
    // Moving by the negated total brings m_fLifted back to 0, so a repeated hide moves nothing.
    if (m_fLifted != 0) moveContent(-m_fLifted);
}

void KeyboardNotificationLayer::moveContent(float dy)
{
    m_fLifted += dy;
    for (engine::Node* child : getChildren()) child->setPosition(child->getPosition() + engine::Vec2(0, dy));
}
