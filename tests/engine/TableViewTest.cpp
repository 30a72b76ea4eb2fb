/*
 * Checks how a table view makes, places, reuses and clips its cells while it is filled, dragged,
 * tapped and reloaded. A data source counts the cells made and reused and marks each one with its
 * row, and the scene fixture's touch calls play the finger. Positions count y upwards, so in a
 * top-down table row 0 has the highest position and showing the top takes a negative offset. For a
 * vertical table the offset runs from the view's height minus the content's height up to 0.
 */
#include "RenderRecorder.h"
#include "SceneFixture.h"

#include "engine/LabelTTF.h"
#include "engine/TableView.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Rows of 100 x 40, each cell carrying a child tagged 7 with the row it was last filled for.
struct Rows : TableViewDataSource, TableViewDelegate {
    unsigned count = 3;
    int made = 0;
    int reused = 0;
    std::vector<unsigned> touched;

    Size cellSizeForTable(TableView*) override { return Size(100, 40); }
    unsigned numberOfCellsInTableView(TableView*) override { return count; }
    TableViewCell* tableCellAtIndex(TableView* table, unsigned index) override
    {
        // Asks for a spare cell first and makes one only when there is none, so the two counters
        // show how well the table recycles.
        TableViewCell* cell = table->dequeueCell();
        if (cell) {
            ++reused;
            // A spare cell still carries the marker of its former row. Left in place, it would be
            // a second child with tag 7 and the lookup by tag could return the old row.
            cell->removeChildByTag(7);
        } else {
            ++made;
            cell = TableViewCell::create();
        }
        Node* marker = Node::create();
        marker->setTag(7);
        // The row number itself is stored as the pointer's value. It is never dereferenced, only
        // turned back by filledFor.
        marker->setUserData(reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)));
        cell->addChild(marker);
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
};

// Expects a cell filled by Rows, since the child tagged 7 is used without a null check.
unsigned filledFor(TableViewCell* cell)
{
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(cell->getChildByTag(7)->getUserData()));
}

class TableViewTest : public enginetest::SceneFixture {
protected:
    // A view of 100 x 60 at (50, 100): a row and a half can be seen.
    TableView* makeTable(unsigned rows)
    {
        source.count = rows;
        TableView* table = TableView::create(&source, Size(100, 60));
        table->setDelegate(&source);
        table->setVerticalFillOrder(TableViewVerticalFillOrder::TopDown);
        table->setPosition(50, 100);
        // Fills the table again now that the fill order is set.
        table->reloadData();
        scene->addChild(table);
        return table;
    }
    // Moves the finger in four equal steps, for example 110, 140, 170, 200, 230. Only the start
    // has to lie inside the view, which spans y from 100 to 160; a larger toY moves the content
    // up.
    void drag(float fromY, float toY)
    {
        touchBegan(100, fromY);
        for (int step = 1; step <= 4; ++step) touchMoved(100, fromY + (toY - fromY) * step / 4);
        touchEnded(100, toY);
    }

    Rows source;
};

TEST_F(TableViewTest, ThreeRowsFillTopDownAndOnlyVisibleCellsExist)
{
    TableView* table = makeTable(3);
    EXPECT_EQ(table->getContainerSize(), Size(100, 120));
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -60)) << "the top of the table is in view";
    ASSERT_EQ(table->numberOfCellsInUse(), 2u);
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 2u);
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    // Row i starts at 120 - 40 * (i + 1), which gives 80, 40 and 0. The view shows 60 to 120 of
    // the container, so row 1 is cut in half and row 2, ending at 40, gets no cell.
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 80));
    EXPECT_EQ(table->cellAtIndex(1)->getPosition(), Vec2(0, 40));
    EXPECT_EQ(table->cellAtIndex(2), nullptr);
    // Row 0 sits at the top of the view in design space: view top is 160, row 0 spans 120..160.
    EXPECT_EQ(table->cellAtIndex(0)->convertToWorldSpace(Vec2(0, 40)), Vec2(50, 160));
}

TEST_F(TableViewTest, DraggingScrollsWithinBoundsAndReusesCells)
{
    TableView* table = makeTable(6);  // 240 high in a view of 60: offsets -180..0
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -180));
    EXPECT_EQ(source.made, 2);

    drag(110, 230);  // finger moves up 120: three rows further down
    // -180 + 120 = -60, so the view shows 60 to 120 of the container. Row 3 covers 80 to 120
    // there, and row 0, at 200 to 240, has given its cell back.
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -60));
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    ASSERT_NE(table->cellAtIndex(3), nullptr);
    EXPECT_EQ(filledFor(table->cellAtIndex(3)), 3u);

    drag(110, 300);  // far past the end: clamped at the bottom rows
    // -60 + 190 would be 130; the offset stops at 0.
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    ASSERT_NE(table->cellAtIndex(5), nullptr);
    EXPECT_EQ(filledFor(table->cellAtIndex(5)), 5u);
    // A window of 60 over rows of 40 never shows more than three rows at once.
    EXPECT_LE(source.made, 3);
    EXPECT_GT(source.reused, 0);
    for (Node* cell : table->getContainer()->getChildren())
        EXPECT_EQ(cell->getChildrenCount(), 1u) << "a refilled cell holds one filling, not two";

    // One drag of 150 only reaches -150, so a second is needed to run into the limit of -180.
    drag(150, 0);
    drag(150, 0);  // back past the top: clamped
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -180));
    EXPECT_EQ(filledFor(table->cellAtIndex(0)), 0u);
    EXPECT_LE(source.made, 3);
    EXPECT_EQ(table->numberOfCellsInUse(), 2u);
}

TEST_F(TableViewTest, TapTouchesTheCellButADragDoesNot)
{
    TableView* table = makeTable(3);
    tap(100, 150);  // row 0
    tap(100, 110);  // row 1
    // Row 1 covers y from 80 to 120, so this point lies on its cell but under the view's lower
    // edge at 100. The hidden part of a cell must not take touches.
    tap(100, 90);  // below the view: not claimed
    EXPECT_EQ(source.touched, (std::vector<unsigned>{0, 1}));
    drag(150, 130);
    EXPECT_EQ(source.touched.size(), 2u);
    // The flag still tells of the last drag after the finger has been lifted.
    EXPECT_TRUE(table->isTouchMoved());

    // A small jitter below the drag threshold is still a tap.
    touchBegan(100, 150);
    touchMoved(102, 152);
    touchEnded(102, 152);
    EXPECT_EQ(source.touched.size(), 3u);
}

TEST_F(TableViewTest, ReloadAfterTheCountChangesAndEmptyTables)
{
    TableView* table = makeTable(3);
    source.count = 1;
    table->reloadData();
    EXPECT_EQ(table->numberOfCellsInUse(), 1u);
    EXPECT_EQ(table->getContainerSize(), Size(100, 60)) << "a short table keeps the view's height";
    // The container is 60 high, so the only row starts at 60 - 40 = 20 instead of lying on the
    // bottom.
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 20)) << "its first row at the top";
    drag(110, 170);
    // Content as high as the view leaves no room to scroll, so the drag has no lasting effect.
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));

    source.count = 0;
    table->reloadData();
    EXPECT_EQ(table->numberOfCellsInUse(), 0u);
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 0u);
    tap(100, 150);
    EXPECT_TRUE(source.touched.empty());
}

TEST_F(TableViewTest, HorizontalTablesRunLeftToRightAndBottomUpTablesFromTheBottom)
{
    // Only the cell size differs; counting, filling and touches come from Rows.
    struct Columns : Rows {
        Size cellSizeForTable(TableView*) override { return Size(40, 100); }
    } columns;
    columns.count = 4;
    TableView* wide = TableView::create(&columns, Size(60, 100));
    wide->setDirection(ScrollViewDirection::Horizontal);
    wide->reloadData();
    scene->addChild(wide);
    EXPECT_EQ(wide->getContainerSize(), Size(160, 100));
    EXPECT_EQ(wide->cellAtIndex(1)->getPosition(), Vec2(40, 0));
    // The view shows x from 0 to 60, and column 2 starts at 80.
    EXPECT_EQ(wide->cellAtIndex(2), nullptr);
    // 60 - 160 = -100 is the far end. The view then shows 100 to 160, which holds column 3 and
    // part of column 2.
    wide->setContentOffset(Vec2(-100, 0));
    EXPECT_EQ(wide->cellAtIndex(0), nullptr);
    EXPECT_NE(wide->cellAtIndex(3), nullptr);

    source.count = 3;
    TableView* table = TableView::create(&source, Size(100, 60));
    EXPECT_EQ(table->getVerticalFillOrder(), TableViewVerticalFillOrder::BottomUp);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 0));
    EXPECT_EQ(table->cellAtIndex(1)->getPosition(), Vec2(0, 40));
}

TEST_F(TableViewTest, DrawingClipsToTheView)
{
    TableView* table = makeTable(3);
    // Gives the scene something to draw, as the cells and their markers record no quads of their
    // own.
    LabelTTF* label = LabelTTF::create("x", "HelveticaNeue-Bold", 12);
    table->cellAtIndex(0)->addChild(label);
    enginetest::RenderRecorder recorder;
    scene->visit(recorder);
    ASSERT_EQ(recorder.clips.size(), 2u);
    EXPECT_TRUE(recorder.clips[0].push);
    // The clip is in scene coordinates: the table's position with the view's size, not the
    // container's. The second record takes it off again.
    EXPECT_EQ(recorder.clips[0].rect, Rect(50, 100, 100, 60));
    EXPECT_FALSE(recorder.clips[1].push);
    EXPECT_EQ(recorder.quads.size(), 1u);
}

}  // namespace
