#pragma once
// The frame both shop popups share: a modal layer with page tabs, a close button and one
// layer per page, of which one is shown at a time.
//
// Modal: while visible the popup claims and swallows every touch at kTouchPriority, so
// nothing under it reacts; its own controls sit at more urgent priorities (tabs and page
// tables, then the pages' buttons, then the close button). Touch handling follows
// visibility, so a closed (hidden) popup that stays in the lobby blocks nothing.
//
// A page's table view, when it has one, is the page's child with kTableViewTag; it is shown
// and hidden with its page.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Layer.h"
#include "ui/LobbyPopups.h"

namespace engine {
class Menu;
class TableView;
class TableViewDataSource;
class TableViewDelegate;
}  // namespace engine

class TabbedPopup : public engine::Layer, public virtual LobbyTouchPopup {
public:
    static constexpr int kTouchPriority = -200;
    static constexpr int kTabPriority = -201;
    static constexpr int kTablePriority = -201;
    static constexpr int kButtonPriority = -202;
    static constexpr int kClosePriority = -203;
    // Tab menu of page p: tag kTabTag + p.
    static constexpr int kTabTag = 100;
    static constexpr int kTableViewTag = 1;

    // Shows page `page` and marks its tab as the current one (its disabled look).
    void changePage(int page);
    // Tab callback: the page is the tag of the tapped item's menu minus kTabTag.
    void openPage(engine::Ref* sender);
    // Close-button callback: shrinks the popup away and hides it; the lobby's marker goes
    // back to none. The popup stays under the lobby until the lobby replaces it.
    void closeUI(engine::Ref* sender);
    // Registers each page's table view again, at kTablePriority and swallowing. Openers call
    // it once the popup is in the scene.
    void ResetTouchLel() override;

    int currentPage() const { return m_cbCurrentPage; }
    bool hasCurrentPage() const { return m_cbCurrentPage < m_pageLimit; }
    engine::Layer* page(int index) const;
    std::size_t pageCount() const { return m_pages.size(); }
    engine::Menu* tabMenu(int page) const;

    void setVisible(bool visible) override;
    void registerWithTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch) override;

    // The table view of a page: vertical, filled from the top, its bottom-left corner at
    // `origin`, added to `page` with kTableViewTag and hidden until its page is shown. `page`
    // is its data source and delegate. Null when it cannot be made.
    template <class Page>
    static engine::TableView* addPageTable(Page* page, const engine::Size& size, const engine::Vec2& origin)
    {
        return addTable(page, page, page, size, origin);
    }
    // A hidden picture at `position` of `page` that only lends the page its frame: its size.
    static engine::Size addPageFrame(engine::Node* page, const std::string& name, const engine::Vec2& position);

protected:
    explicit TabbedPopup(std::size_t pageCount);

    // Starts the build: the layer, the window size, and the background dialog frame.
    bool initFrame(const std::string& background);
    // A one-item tab menu for `page`: the normal look (also when pressed) and the disabled
    // look, which marks the current tab.
    bool addTab(int page, engine::Node* normal, engine::Node* disabled, float x, float y);
    bool addCloseButton(float x, float y);
    // `page` becomes page number pageCount() (hidden until chosen); false for a null page.
    bool addPage(engine::Layer* page);
    // After the page became current.
    virtual void pageChanged(int) {}
    void markLobby(int marker) const;

    float m_fWidth = 0;
    float m_fHeight = 0;

private:
    static engine::TableView* addTable(engine::Node* page, engine::TableViewDataSource* source,
                                       engine::TableViewDelegate* delegate, const engine::Size& size,
                                       const engine::Vec2& origin);
    void showPage(int page, bool shown);

    // The page shown; the page count while none is.
    std::uint8_t m_cbCurrentPage;
    const std::size_t m_pageLimit;
    std::vector<engine::Layer*> m_pages;  // children of the popup
};
