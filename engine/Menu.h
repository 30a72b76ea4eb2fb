#pragma once
// A layer of menu items that takes touches.
//
// The menu claims a touch that begins on an enabled, visible item (the topmost one when items
// overlap) and swallows it; it registers at priority -128 unless told otherwise (modal popups
// give their menus more urgent priorities). The item shows its selected look while the finger
// is on it and its normal look when the finger is dragged off; it fires only when the touch
// ends on it. A menu that is disabled or hidden (or inside a hidden node) claims nothing.
//
// Like every layer its position is its bottom-left corner, at the window's centre by default,
// so items placed at (0, 0) sit in the middle of the screen.

#include "engine/Layer.h"

#include <initializer_list>
#include <vector>

namespace engine {

class MenuItem;

class Menu : public Layer {
public:
    static constexpr int kDefaultTouchPriority = -128;

    static Menu* create();
    // Null entries are skipped.
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    ~Menu() override;
    bool init() override;

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // In a row (column), centred on the menu's origin, in drawing order.
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(float padding);

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;

    // The enabled, visible item under a touch, or null.
    MenuItem* itemForTouch(const Touch* touch) const;
    MenuItem* trackedItem() const { return m_tracked; }

protected:
    Menu() = default;

private:
    std::vector<MenuItem*> items() const;
    bool isShownInTree() const;
    bool holdsTrackedItemAt(const Touch* touch) const;
    void stopTracking();

    bool m_enabled = true;
    MenuItem* m_tracked = nullptr;  // retained while a touch is on it
};

}  // namespace engine
