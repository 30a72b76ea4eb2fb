#pragma once
// A scroll view of equally handled rows (or columns) made on demand by a data source.
//
// Only the cells that can be seen exist as children; a cell scrolled out of sight goes to a
// reuse queue, from which the data source takes cells back with dequeueCell() instead of
// making new ones. Vertical tables fill top-down (cell 0 at the top) or bottom-up. A touch
// that ends without having dragged tells the delegate which cell it hit.

#include "engine/ScrollView.h"

#include <deque>
#include <map>
#include <vector>

namespace engine {

class TableView;

class TableViewCell : public Node {
public:
    static constexpr unsigned kInvalidIndex = static_cast<unsigned>(-1);

    static TableViewCell* create();
    unsigned getIdx() const { return m_index; }
    void setIdx(unsigned index) { m_index = index; }
    // Forgets the index; called when the cell goes to the reuse queue.
    virtual void reset() { m_index = kInvalidIndex; }

protected:
    TableViewCell() = default;

private:
    unsigned m_index = kInvalidIndex;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The size of every cell, unless tableCellSizeForIndex says otherwise.
    virtual Size cellSizeForTable(TableView*) { return Size(); }
    virtual Size tableCellSizeForIndex(TableView* table, unsigned /*index*/) { return cellSizeForTable(table); }
    // The cell to show at `index`, usually a dequeued one refilled; autoreleased.
    virtual TableViewCell* tableCellAtIndex(TableView* table, unsigned index) = 0;
    virtual unsigned numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView*, TableViewCell*) {}
    virtual void tableCellWillRecycle(TableView*, TableViewCell*) {}
};

enum class TableViewVerticalFillOrder { TopDown, BottomUp };

class TableView : public ScrollView {
public:
    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize);
    ~TableView() override;

    void setDataSource(TableViewDataSource* dataSource) { m_dataSource = dataSource; }
    TableViewDataSource* getDataSource() const { return m_dataSource; }
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const { return m_tableDelegate; }
    void setVerticalFillOrder(TableViewVerticalFillOrder order);
    TableViewVerticalFillOrder getVerticalFillOrder() const { return m_fillOrder; }

    // Asks the data source again for everything and shows the table from its start.
    void reloadData();
    // A cell from the reuse queue (autoreleased), or null when the queue is empty.
    TableViewCell* dequeueCell();
    // The cell shown at `index`, or null when it is not in sight.
    TableViewCell* cellAtIndex(unsigned index) const;
    // Asks the data source for the cell at `index` again, if it is in sight.
    void updateCellAtIndex(unsigned index);
    std::size_t numberOfCellsInUse() const { return m_used.size(); }
    std::size_t numberOfQueuedCells() const { return m_queue.size(); }

    void onTouchEnded(Touch* touch) override;

protected:
    TableView() = default;
    void didScroll() override;

private:
    bool isVertical() const { return getDirection() != ScrollViewDirection::Horizontal; }
    void computeOffsets();
    // Where cell `index` lies in the container.
    Rect cellRect(unsigned index) const;
    void recycle(TableViewCell* cell);
    void placeCell(unsigned index);

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_tableDelegate = nullptr;
    TableViewVerticalFillOrder m_fillOrder = TableViewVerticalFillOrder::BottomUp;
    // Start of each cell along the scrolling axis, from the fill order's start; one more entry
    // than cells, the last being the total length.
    std::vector<float> m_offsets;
    std::vector<float> m_crossSizes;
    std::map<unsigned, TableViewCell*> m_used;  // held by the container
    std::deque<TableViewCell*> m_queue;  // retained
    bool m_updating = false;
};

}  // namespace engine
