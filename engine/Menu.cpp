/*
 * Builds a layer that turns touches into presses on its child items. A touch that begins on an
 * item makes it the tracked one, moves switch its selected look on and off, and the end fires it
 * if the finger is still over it. All of this hangs on one retained pointer, which doubles as the
 * busy flag: while it is set, further touches are refused. The same child list also feeds the row
 * and column layouts.
 */
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/Touch.h"

namespace engine {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) { return createWithArray(std::vector<MenuItem*>(items)); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items)
{
    Menu* menu = finishCreate(new Menu());
    if (!menu) return nullptr;
    for (MenuItem* item : items)
        if (item) menu->addChild(item);
    return menu;
}

Menu::~Menu()
{
    if (m_tracked) m_tracked->release();
}

bool Menu::init()
{
    if (!Layer::init()) return false;
    const Size& win = Director::instance().getWinSize();
    setPosition(win.width / 2, win.height / 2);
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(kDefaultTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

std::vector<MenuItem*> Menu::items() const
{
    std::vector<MenuItem*> found;
    for (Node* child : getChildren())
        if (auto* item = dynamic_cast<MenuItem*>(child)) found.push_back(item);
    return found;
}

void Menu::alignItemsHorizontallyWithPadding(float padding)
{
    const std::vector<MenuItem*> row = items();
    // Starting at minus one padding makes n items count n - 1 gaps. Widths 40 and 60 with padding
    // 5 give 105, so x starts at -52.5 and the centres land at -32.5 and 22.5.
    float width = -padding;
    for (MenuItem* item : row) width += item->getContentSize().width * item->getScaleX() + padding;
    float x = -width / 2;
    for (MenuItem* item : row) {
        const float itemWidth = item->getContentSize().width * item->getScaleX();
        item->setPosition(x + itemWidth / 2, 0);
        x += itemWidth + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding)
{
    const std::vector<MenuItem*> column = items();
    float height = -padding;
    for (MenuItem* item : column) height += item->getContentSize().height * item->getScaleY() + padding;
    // Runs from the top edge downwards, so the first item in drawing order ends up highest.
    float y = height / 2;
    for (MenuItem* item : column) {
        const float itemHeight = item->getContentSize().height * item->getScaleY();
        item->setPosition(0, y - itemHeight / 2);
        y -= itemHeight + padding;
    }
}

bool Menu::isShownInTree() const
{
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const
{
    const Vec2 point = convertTouchToNodeSpace(touch);
    const std::vector<MenuItem*> candidates = items();
    // Topmost first: the last drawn is the one the finger sees.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        MenuItem* item = *it;
        if (item->isVisible() && item->isEnabled() && item->rect().containsPoint(point)) return item;
    }
    return nullptr;
}

bool Menu::holdsTrackedItemAt(const Touch* touch) const
{
    // The item may have left this menu, been hidden or been disabled while the finger was down;
    // the reference keeps the pointer valid, but such an item no longer counts as hit.
    return m_tracked && m_tracked->getParent() == this && m_tracked->isVisible() && m_tracked->isEnabled() &&
        m_tracked->rect().containsPoint(convertTouchToNodeSpace(touch));
}

bool Menu::onTouchBegan(Touch* touch)
{
    if (!m_enabled || m_tracked || !isShownInTree()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    assignRetained(m_tracked, item);
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch)
{
    if (!m_tracked) return;
    const bool inside = holdsTrackedItemAt(touch);
    if (inside && !m_tracked->isSelected()) m_tracked->selected();
    if (!inside && m_tracked->isSelected()) m_tracked->unselected();
}

void Menu::onTouchEnded(Touch* touch)
{
    if (!m_tracked) return;
    MenuItem* item = m_tracked;
    // stopTracking drops the menu's reference, so this one keeps the item alive through activate.
    item->retain();
    // Must be asked before stopTracking, which clears the pointer the test reads.
    const bool fire = holdsTrackedItemAt(touch);
    stopTracking();
    if (fire) item->activate();
    item->release();
}

void Menu::onTouchCancelled(Touch*) { stopTracking(); }

void Menu::stopTracking()
{
    if (!m_tracked) return;
    if (m_tracked->isSelected()) m_tracked->unselected();
    assignRetained(m_tracked, static_cast<MenuItem*>(nullptr));
}

void Menu::onExit()
{
    // A touch cut short by leaving the scene would otherwise leave the pointer set, and
    // onTouchBegan would refuse touches after the menu came back.
    stopTracking();
    Layer::onExit();
}

}  // namespace engine
