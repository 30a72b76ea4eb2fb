/*
 * Assembles a modal popup from tabs, pages and tables, and switches between the pages. A tab tap
 * goes to openPage, which turns the menu's tag into a page number, and on to changePage, which
 * hides the old page, records the new index and shows the new page. Pages are known by their place
 * in m_pages but tabs by tag, so tab p belongs to the page added as number p. A subclass builds
 * first, then picks a page; ResetTouchLel is for a popup already in the scene.
 */
#include "ui/TabbedPopup.h"

#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/TableView.h"
#include "ui/HallLayer.h"
#include "ui/LobbyPopups.h"
#include "ui/Widgets.h"

// The page count doubles as the index for no page. With two pages, 0 and 1 are real and 2 makes
// hasCurrentPage() false until the first changePage. The index is kept in one byte, so the count
// has to stay below 256.
TabbedPopup::TabbedPopup(std::size_t pageCount)
    : m_cbCurrentPage(static_cast<std::uint8_t>(pageCount)), m_pageLimit(pageCount)
{
}

bool TabbedPopup::initFrame(const std::string& background)
{
    if (!engine::Layer::init()) return false;
    const engine::Size window = engine::Director::instance().getWinSize();
    m_fWidth = window.width;
    m_fHeight = window.height;
    engine::Sprite* frame = ui::pictureNamed(background);
    if (!frame) return false;
    frame->setPosition(m_fWidth * 0.5f, m_fHeight * 0.5f);
    addChild(frame, 0);
    setTouchMode(engine::TouchMode::OneByOne);
    return true;
}

// Each tab gets its own menu because the menu's tag carries the page number: page 1 is tagged 101.
bool TabbedPopup::addTab(int page, engine::Node* normal, engine::Node* disabled, float x, float y)
{
    if (!normal || !disabled) return false;
    auto* item =
        engine::MenuItemSprite::create(normal, nullptr, disabled, [this](engine::Ref* sender) { openPage(sender); });
    engine::Menu* menu = engine::Menu::create({item});
    if (!item || !menu) return false;
    menu->setPosition(x, y);
    menu->setTouchPriority(kTabPriority);
    addChild(menu, 2, kTabTag + page);
    return true;
}

bool TabbedPopup::addCloseButton(float x, float y)
{
    engine::MenuItemSprite* close = ui::buttonNamed("Exchange_CloseNormal.png", "Exchange_CloseSelected.png",
                                                    [this](engine::Ref* sender) { closeUI(sender); });
    engine::Menu* menu = engine::Menu::create({close});
    if (!close || !menu) return false;
    menu->setPosition(x, y);
    menu->setTouchPriority(kClosePriority);
    addChild(menu, 2);
    return true;
}

bool TabbedPopup::addPage(engine::Layer* page)
{
    // An index equal to m_pageLimit means no page, so a page may never be stored there.
    if (!page || m_pages.size() == m_pageLimit) return false;
    page->setVisible(false);
    addChild(page, 0);
    m_pages.push_back(page);
    return true;
}

engine::TableView* TabbedPopup::addTable(engine::Node* page, engine::TableViewDataSource* source,
                                         engine::TableViewDelegate* delegate, const engine::Size& size,
                                         const engine::Vec2& origin)
{
    engine::TableView* table = engine::TableView::create(source, size);
    if (!table) return nullptr;
    table->setDirection(engine::ScrollViewDirection::Vertical);
    table->setPosition(origin);
    table->setDelegate(delegate);
    table->setVerticalFillOrder(engine::TableViewVerticalFillOrder::TopDown);
    page->addChild(table, 1, kTableViewTag);
    table->reloadData();
    table->setVisible(false);
    return table;
}

engine::Size TabbedPopup::addPageFrame(engine::Node* page, const std::string& name, const engine::Vec2& position)
{
    engine::Sprite* frame = ui::pictureNamed(name);
    if (!frame) return engine::Size();
    frame->setPosition(position);
    frame->setVisible(false);
    page->addChild(frame);
    return frame->getContentSize();
}

engine::Layer* TabbedPopup::page(int index) const
{
    // Negative and too large indices give null, which changePage relies on to ignore unknown
    // pages.
    return index >= 0 && static_cast<std::size_t>(index) < m_pages.size() ? m_pages[index] : nullptr;
}

engine::Menu* TabbedPopup::tabMenu(int page) const
{
    return dynamic_cast<engine::Menu*>(getChildByTag(kTabTag + page));
}

void TabbedPopup::showPage(int index, bool shown)
{
    if (engine::Menu* tab = tabMenu(index)) {
        // The current tab is disabled, which shows its disabled look.
        tab->setEnabled(!shown);
        // The disabled picture belongs to the item, so disabling the menu alone would not change
        // the look.
        for (engine::Node* child : tab->getChildren())
            if (auto* item = dynamic_cast<engine::MenuItem*>(child)) item->setEnabled(!shown);
    }
    // No null check: changePage passes either an index it has just checked or the current one,
    // which was checked when it was chosen.
    engine::Layer* layer = page(index);
    layer->setVisible(shown);
    if (engine::Node* table = layer->getChildByTag(kTableViewTag)) table->setVisible(shown);
}

void TabbedPopup::changePage(int index)
{
    // Choosing the current page again does nothing, so pageChanged runs only on a real switch.
    if (index == m_cbCurrentPage || !page(index)) return;
    if (hasCurrentPage()) showPage(m_cbCurrentPage, false);
    m_cbCurrentPage = static_cast<std::uint8_t>(index);
    showPage(index, true);
    pageChanged(index);
}

void TabbedPopup::openPage(engine::Ref* sender)
{
    auto* item = dynamic_cast<engine::Node*>(sender);
    // The tag 102 opens page 2; a sender without a parent is ignored.
    if (item && item->getParent()) changePage(item->getParent()->getTag() - kTabTag);
}

void TabbedPopup::closeUI(engine::Ref*)
{
    ui::popOut(this, nullptr);
    markLobby(HallLayer::kNoPopup);
}

void TabbedPopup::ResetTouchLel()
{
    for (engine::Layer* layer : m_pages) {
        auto* table = dynamic_cast<engine::Layer*>(layer->getChildByTag(kTableViewTag));
        if (!table) continue;
        // Kept on the table itself, so that it registers the same way whenever it enters again.
        table->setTouchPriority(kTablePriority);
        table->setSwallowsTouches(true);
        // A table outside the running scene, or with touch off, has no registration to renew; it
        // uses the stored priority when it enters.
        if (!table->isRunning() || !table->isTouchEnabled()) continue;
        // The dispatcher keeps the priority given at registration, so the old entry has to go
        // before the table registers with the new one.
        table->unregisterWithTouchDispatcher();
        table->registerWithTouchDispatcher();
    }
}

void TabbedPopup::setVisible(bool visible)
{
    engine::Layer::setVisible(visible);
    setTouchEnabled(visible);
}

void TabbedPopup::registerWithTouchDispatcher()
{
    engine::Director::instance().getTouchDispatcher().addTargetedHandler(this, kTouchPriority, true);
}

bool TabbedPopup::onTouchBegan(engine::Touch*) { return true; }

void TabbedPopup::markLobby(int marker) const
{
    if (LobbyPopupHost* host = LobbyPopupHost::of(this)) host->setOpenPopup(marker);
}
