/*
 * Routes typed text to the one attached delegate and keyboard notifications to the registered
 * ones. Delegates register when constructed and leave when destroyed, which keeps the raw pointers
 * in the list valid. Attaching and detaching first ask for consent, then change m_attached and
 * call the matching hooks, and last open or close the keyboard. That request goes to the host's
 * handler if one is set; otherwise the notifications are played here, and m_keyboardShown stops
 * repeats.
 */
#include "engine/IMEDispatcher.h"

#include "engine/Director.h"

#include <algorithm>

namespace engine {

IMEDelegate::IMEDelegate() { IMEDispatcher::instance().addDelegate(this); }

IMEDelegate::~IMEDelegate() { IMEDispatcher::instance().removeDelegate(this); }

bool IMEDelegate::attachWithIME() { return IMEDispatcher::instance().attachDelegateWithIME(this); }

bool IMEDelegate::detachWithIME() { return IMEDispatcher::instance().detachDelegateWithIME(this); }

bool IMEDelegate::isAttachedWithIME() const { return IMEDispatcher::instance().attachedDelegate() == this; }

IMEDispatcher& IMEDispatcher::instance()
{
    static IMEDispatcher dispatcher;
    return dispatcher;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate)
{
    if (std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end())
        m_delegates.push_back(delegate);
}

// Reached from the delegate's base destructor, when its derived part is already gone, so its
// detach hooks are not called. It is off the list before the keyboard closes and gets no hide
// notification either.
void IMEDispatcher::removeDelegate(IMEDelegate* delegate)
{
    m_delegates.erase(std::remove(m_delegates.begin(), m_delegates.end(), delegate), m_delegates.end());
    if (m_attached == delegate) {
        m_attached = nullptr;
        closeKeyboard();
    }
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate)
{
    if (!delegate || std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end()) return false;
    // Attaching again asks for the keyboard once more, in case it was hidden while the delegate
    // stayed attached.
    if (m_attached == delegate) {
        openKeyboard();
        return true;
    }
    // Both sides are asked before anything changes, so a refusal leaves the current owner
    // attached.
    if (m_attached && !m_attached->canDetachWithIME()) return false;
    if (!delegate->canAttachWithIME()) return false;
    if (IMEDelegate* previous = m_attached) {
        // Cleared first, so isAttachedWithIME() is already false inside the callback. The keyboard
        // is not closed between owners: a played one that is up stays up, with no new
        // notifications.
        m_attached = nullptr;
        previous->didDetachWithIME();
    }
    m_attached = delegate;
    delegate->didAttachWithIME();
    openKeyboard();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate)
{
    if (!delegate || m_attached != delegate) return false;
    if (!delegate->canDetachWithIME()) return false;
    m_attached = nullptr;
    delegate->didDetachWithIME();
    closeKeyboard();
    return true;
}

void IMEDispatcher::dispatchInsertText(const std::string& text)
{
    if (m_attached && !text.empty()) m_attached->insertText(text);
}

void IMEDispatcher::dispatchDeleteBackward()
{
    if (m_attached) m_attached->deleteBackward();
}

void IMEDispatcher::notifyAll(void (IMEDelegate::*notification)(IMEKeyboardNotificationInfo&),
                              IMEKeyboardNotificationInfo& info)
{
    const std::vector<IMEDelegate*> delegates = m_delegates;
    // A delegate destroyed by an earlier callback is still in the copy, so each pointer is looked
    // up in the live list before it is used. One added meanwhile is not told.
    for (IMEDelegate* delegate : delegates)
        if (std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end())
            (delegate->*notification)(info);
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info)
{
    notifyAll(&IMEDelegate::keyboardWillShow, info);
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info)
{
    // Set before the delegates are told, so isKeyboardShown() is already true in their callbacks.
    m_keyboardShown = true;
    notifyAll(&IMEDelegate::keyboardDidShow, info);
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info)
{
    notifyAll(&IMEDelegate::keyboardWillHide, info);
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info)
{
    m_keyboardShown = false;
    notifyAll(&IMEDelegate::keyboardDidHide, info);
}

Rect IMEDispatcher::playedKeyboardRect() const
{
    if (m_playedRect.size.width > 0 && m_playedRect.size.height > 0) return m_playedRect;
    const Size& win = Director::instance().getWinSize();
    return Rect(0, 0, win.width, win.height * 0.45f);
}

void IMEDispatcher::openKeyboard()
{
    // With a handler, m_keyboardShown is left alone here; it changes when the did-show and
    // did-hide notifications are dispatched.
    if (m_keyboardHandler) {
        m_keyboardHandler(true);
        return;
    }
    if (m_keyboardShown) return;
    const Rect shown = playedKeyboardRect();
    // The move starts one keyboard height below its end. In a design frame 640 high the default
    // keyboard is 288 high and goes from y = -288 to y = 0; closing runs the same move backwards.
    IMEKeyboardNotificationInfo info{
        Rect(shown.origin.x, shown.origin.y - shown.size.height, shown.size.width, shown.size.height), shown, 0.25f};
    dispatchKeyboardWillShow(info);
    dispatchKeyboardDidShow(info);
}

void IMEDispatcher::closeKeyboard()
{
    if (m_keyboardHandler) {
        m_keyboardHandler(false);
        return;
    }
    if (!m_keyboardShown) return;
    const Rect shown = playedKeyboardRect();
    IMEKeyboardNotificationInfo info{
        shown, Rect(shown.origin.x, shown.origin.y - shown.size.height, shown.size.width, shown.size.height), 0.25f};
    dispatchKeyboardWillHide(info);
    dispatchKeyboardDidHide(info);
}

}  // namespace engine
