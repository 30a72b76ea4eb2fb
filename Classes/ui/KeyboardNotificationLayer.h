#pragma once
// A layer with up to two text fields that the player taps into: a tap on a field gives it
// the keyboard (and takes it from the other), a tap beside both closes the keyboard, and a
// drag is no tap at all. While the on-screen keyboard is up, the layer's content moves up so
// that the fields stay clear of it, and moves back when it goes.
//
// The layer claims and swallows every touch at kTouchPriority.

#include "engine/IMEDispatcher.h"
#include "engine/Layer.h"

namespace engine {
class TextFieldTTF;
}

class KeyboardNotificationLayer : public engine::Layer, public engine::IMEDelegate {
public:
    static constexpr int kTouchPriority = -500;
    static constexpr int kTrackedFields = 2;
    // A touch that travelled further than this (points, in x or in y) was a drag.
    static constexpr float kTapSlop = 5;

    engine::TextFieldTTF* trackedField(int index) const;
    // Gives field `index` the keyboard, or takes it away.
    virtual void onClickTrackNode(bool attach, int index);

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;

    void keyboardWillShow(engine::IMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(engine::IMEKeyboardNotificationInfo& info) override;

protected:
    KeyboardNotificationLayer() = default;
    void track(int index, engine::TextFieldTTF* field);
    // Takes the keyboard from whichever tracked field holds it.
    void releaseKeyboard();

private:
    void moveContent(float dy);

    engine::TextFieldTTF* m_pTrackNode[kTrackedFields] = {};
    engine::Vec2 m_beginPos;
    float m_fLifted = 0;  // how far the content is moved up for the keyboard
};
