/*
 * Shows a long list with few cells by turning the data source's sizes into running offsets and, on
 * each scroll, finding which indexes fall inside the view. Cells that leave that range go to the
 * reuse queue before the data source is asked for the missing ones, so it can hand the same
 * objects back. reloadData() rebuilds the offsets and then sets the scroll position, which leads
 * to didScroll(). The offsets must match the data source's count and sizes, so a change there
 * calls for another reloadData().
 */
#include "engine/TableView.h"

#include "engine/Touch.h"

#include <algorithm>

namespace engine {

TableViewCell* TableViewCell::create() { return finishCreate(new TableViewCell()); }

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize)
{
    TableView* table = finishCreate(new TableView());
    if (!table || !table->initWithViewSize(viewSize, nullptr)) return nullptr;
    // Direction and data source have to be in place before reloadData(), which measures cells
    // along the scrolling axis.
    table->setDirection(ScrollViewDirection::Vertical);
    table->m_dataSource = dataSource;
    table->reloadData();
    return table;
}

TableView::~TableView()
{
    // Only queued cells carry a reference of the table's own; those in m_used belong to the
    // container.
    for (TableViewCell* cell : m_queue) cell->release();
}

void TableView::setDelegate(TableViewDelegate* delegate)
{
    // Keeps the table's own type for the cell hooks, while the base class gets the same object for
    // the scroll hooks.
    m_tableDelegate = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(TableViewVerticalFillOrder order)
{
    if (m_fillOrder == order) return;
    m_fillOrder = order;
    reloadData();
}

// Heights 40, 60 and 40 give offsets 0, 40, 100, 140. Without cells the single 0 remains, so
// back() stays valid.
void TableView::computeOffsets()
{
    m_offsets.assign(1, 0.0f);
    m_crossSizes.clear();
    const unsigned count = m_dataSource ? m_dataSource->numberOfCellsInTableView(this) : 0;
    for (unsigned i = 0; i < count; ++i) {
        const Size size = m_dataSource->tableCellSizeForIndex(this, i);
        // A negative size counts as 0, which keeps the offsets ascending as the binary search in
        // didScroll() requires.
        m_offsets.push_back(m_offsets.back() + std::max(0.0f, isVertical() ? size.height : size.width));
        m_crossSizes.push_back(isVertical() ? size.width : size.height);
    }
}

// The index must be below the cell count, since the next offset is read too. Filling top-down in a
// container 140 high, a cell starting at 40 with length 60 gets y = 140 - 40 - 60 = 40.
Rect TableView::cellRect(unsigned index) const
{
    const float start = m_offsets[index];
    const float length = m_offsets[index + 1] - start;
    const float cross = m_crossSizes[index];
    if (!isVertical()) return Rect(start, 0, length, cross);
    if (m_fillOrder == TableViewVerticalFillOrder::TopDown)
        return Rect(0, getContainerSize().height - start - length, cross, length);
    return Rect(0, start, cross, length);
}

// The delegate hears first, while the cell still has its index and parent. The retain precedes
// removeChild() because the container may hold the last reference. The caller must drop the entry
// from m_used.
void TableView::recycle(TableViewCell* cell)
{
    if (m_tableDelegate) m_tableDelegate->tableCellWillRecycle(this, cell);
    cell->retain();
    m_queue.push_back(cell);
    getContainer()->removeChild(cell, true);
    cell->reset();
}

void TableView::reloadData()
{
    for (auto& entry : m_used) recycle(entry.second);
    m_used.clear();
    computeOffsets();
    const Size view = getViewSize();
    const float total = m_offsets.back();
    float cross = 0;
    for (float size : m_crossSizes) cross = std::max(cross, size);
    // A short table still starts at the view's top (or left) edge. Cells are placed once, for
    // the final offset.
    m_updating = true;
    if (isVertical())
        setContainerSize(Size(std::max(cross, view.width), std::max(total, view.height)));
    else
        setContainerSize(Size(std::max(total, view.width), std::max(cross, view.height)));
    m_updating = false;
    const bool fromTop = isVertical() && m_fillOrder == TableViewVerticalFillOrder::TopDown;
    setContentOffset(fromTop ? Vec2(0, minContainerOffset().y) : Vec2(0, 0));
}

TableViewCell* TableView::dequeueCell()
{
    if (m_queue.empty()) return nullptr;
    TableViewCell* cell = m_queue.front();
    m_queue.pop_front();
    cell->autorelease();  // the queue's reference goes to the pool; the caller adds the cell
    return cell;
}

TableViewCell* TableView::cellAtIndex(unsigned index) const
{
    auto found = m_used.find(index);
    return found == m_used.end() ? nullptr : found->second;
}

void TableView::placeCell(unsigned index)
{
    TableViewCell* cell = m_dataSource->tableCellAtIndex(this, index);
    // With no cell the index stays out of m_used, so the next scroll that shows it asks again.
    if (!cell) return;
    cell->setIdx(index);
    cell->ignoreAnchorPointForPosition(false);
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setPosition(cellRect(index).origin);
    if (cell->getParent() != getContainer()) {
        if (cell->getParent()) cell->removeFromParent(false);
        getContainer()->addChild(cell);
    }
    m_used[index] = cell;
}

void TableView::updateCellAtIndex(unsigned index)
{
    if (index + 1 >= m_offsets.size() || !m_dataSource) return;
    if (TableViewCell* shown = cellAtIndex(index)) {
        recycle(shown);
        m_used.erase(index);
    }
    placeCell(index);
}

void TableView::didScroll()
{
    ScrollView::didScroll();
    // Offsets change inside reloadData before the cells are counted; and a data source may
    // scroll while asked for a cell.
    if (m_updating || !m_dataSource || m_offsets.size() < 2 || !getContainer()) return;
    m_updating = true;
    const Vec2 offset = getContentOffset();
    const Size view = getViewSize();
    const float length = isVertical() ? view.height : view.width;
    float low = isVertical() ? -offset.y : -offset.x;
    // Offsets count down from the top here but positions count up from the bottom. With a
    // container 1000 high, a view of 300 and offset y -700, low goes from 700 to 1000 - (700 +
    // 300) = 0.
    if (isVertical() && m_fillOrder == TableViewVerticalFillOrder::TopDown)
        low = getContainerSize().height - (low + length);
    const float high = low + length;

    const unsigned count = static_cast<unsigned>(m_offsets.size() - 1);
    // Finds the first offset beyond low; the cell before it covers low. With offsets 0, 40, 80,
    // 120 and a view from 50 to 110, this gives 2, so cells 1 to 2 are visible.
    const auto first =
        static_cast<unsigned>(std::upper_bound(m_offsets.begin(), m_offsets.end(), low) - m_offsets.begin());
    const unsigned firstVisible = first == 0 ? 0 : first - 1;
    unsigned lastVisible = firstVisible;
    while (lastVisible + 1 < count && m_offsets[lastVisible + 1] < high) ++lastVisible;

    for (auto it = m_used.begin(); it != m_used.end();) {
        if (it->first < firstVisible || it->first > lastVisible) {
            recycle(it->second);
            it = m_used.erase(it);
        } else {
            ++it;
        }
    }
    // The check against count matters when the view lies past the end: firstVisible then equals
    // count and nothing is placed.
    for (unsigned index = firstVisible; index <= lastVisible && index < count; ++index)
        if (!cellAtIndex(index)) placeCell(index);
    m_updating = false;
}

void TableView::onTouchEnded(Touch* touch)
{
    // Decided before the base class handles the touch, so its handling cannot alter the answer.
    const bool tapped = !isTouchMoved() && viewRectInWorld().containsPoint(touch->getLocation());
    ScrollView::onTouchEnded(touch);
    if (!tapped || !m_tableDelegate) return;
    const Vec2 point = getContainer()->convertToNodeSpace(touch->getLocation());
    for (auto& entry : m_used) {
        if (cellRect(entry.first).containsPoint(point)) {
            m_tableDelegate->tableCellTouched(this, entry.second);
            // Leaving at once is needed, as the delegate may reload the table and change the map
            // being walked.
            return;
        }
    }
}

}  // namespace engine
