#pragma once
// The input method: which text input owns the keyboard, and where typed text goes.
//
// One delegate at a time is attached. Typed text and deletions (from the window, the host's
// keyboard, or a test) go to the attached delegate only; keyboard notifications (with the
// keyboard's rectangle in design points) go to every delegate, so a layer can move its fields
// out of the keyboard's way.
//
// Opening and closing the keyboard goes through the host's keyboard handler. Without one (the
// offscreen engine) the dispatcher plays the keyboard itself: attaching shows a keyboard over
// the bottom of the design frame and detaching hides it, with the same notifications a phone
// would send.

#include "engine/EngineTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct IMEKeyboardNotificationInfo {
    Rect begin;  // where the keyboard starts its move
    Rect end;  // where it ends
    float duration = 0;
};

class IMEDelegate {
public:
    virtual ~IMEDelegate();

    // Take (give up) the keyboard; false when refused.
    virtual bool attachWithIME();
    virtual bool detachWithIME();
    bool isAttachedWithIME() const;

    virtual bool canAttachWithIME() { return true; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return true; }
    virtual void didDetachWithIME() {}
    virtual void insertText(const std::string&) {}
    virtual void deleteBackward() {}

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo&) {}
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo&) {}
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo&) {}
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo&) {}

protected:
    IMEDelegate();
    IMEDelegate(const IMEDelegate&) = delete;
    IMEDelegate& operator=(const IMEDelegate&) = delete;
};

class IMEDispatcher {
public:
    static IMEDispatcher& instance();

    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);
    IMEDelegate* attachedDelegate() const { return m_attached; }

    void dispatchInsertText(const std::string& text);
    void dispatchDeleteBackward();

    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

    // Called with true to open the on-screen keyboard, false to close it; null restores the
    // played keyboard.
    void setKeyboardHandler(std::function<void(bool open)> handler) { m_keyboardHandler = std::move(handler); }
    // The played keyboard's rectangle; an empty one means the lower 45 % of the design frame.
    void setPlayedKeyboardRect(const Rect& rect) { m_playedRect = rect; }
    bool isKeyboardShown() const { return m_keyboardShown; }

private:
    friend class IMEDelegate;
    IMEDispatcher() = default;
    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);
    void openKeyboard();
    void closeKeyboard();
    Rect playedKeyboardRect() const;
    // Notifies a copy of the list: a delegate may go away while it is told.
    void notifyAll(void (IMEDelegate::*notification)(IMEKeyboardNotificationInfo&), IMEKeyboardNotificationInfo& info);

    std::vector<IMEDelegate*> m_delegates;
    IMEDelegate* m_attached = nullptr;
    std::function<void(bool)> m_keyboardHandler;
    Rect m_playedRect;
    bool m_keyboardShown = false;
};

}  // namespace engine
