// Table views: cell offsets and the index search, both fill orders, a 1,000-row table scrolled top to
// bottom holding only its visible cells and reusing recycled ones, touches on cells through the view's
// touch path, and a data source that gives no cell, cells of no size or no cells at all.
#include "extensions/TableView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "LeafWidgetTest.h"
#include "base/TextJoin.h"
#include "support/LogCapture.h"
#include "ui/Helper.h"

namespace tessel::test {
namespace {

using extension::TableView;
using extension::TableViewCell;

// Rows of a fixed height; records what the table asked and told.
class Rows : public extension::TableViewDataSource, public extension::TableViewDelegate {
public:
    // The table keeps asking this object for sizes, counts and cells while it scrolls, so it must
    // outlive the table's use in a test.
    Rows(int64_t count, float height) : count(count), height(height) {}

    Size cellSizeForTable(TableView*) override { return Size(40, height); }
    // Tries a recycled cell first and makes one only when none is free, which lets made and reused
    // add up to the number of cells handed out. The cell goes back without an index; the table
    // sets that itself.
    TableViewCell* tableCellAtIndex(TableView* table, int64_t index) override {
        if (index == nullAt) {
            return nullptr;
        }
        TableViewCell* cell = table->dequeueCell();
        if (cell != nullptr) {
            EXPECT_EQ(cell->getIdx(), -1) << "a dequeued cell is free";
            // The set is never emptied, so this proves that the cell was recycled at some time
            // before, not that it was recycled just now.
            EXPECT_TRUE(recycled.count(cell) == 1) << "and was recycled first";
            ++reused;
        } else {
            cell = TableViewCell::create();
            ++made;
        }
        return cell;
    }
    int64_t numberOfCellsInTableView(TableView*) override { return count; }

    // The three touch callbacks write to one list, so a test checks their order as well as their
    // number.
    void tableCellTouched(TableView*, TableViewCell* cell) override {
        calls.push_back(tessel::joinText("touched ", idx(cell)));
    }
    void tableCellHighlight(TableView*, TableViewCell* cell) override {
        calls.push_back(tessel::joinText("highlight ", idx(cell)));
    }
    void tableCellUnhighlight(TableView*, TableViewCell* cell) override {
        calls.push_back(tessel::joinText("unhighlight ", idx(cell)));
    }
    void tableCellWillRecycle(TableView*, TableViewCell* cell) override { recycled.insert(cell); }

    static std::string idx(TableViewCell* cell) { return std::to_string(cell->getIdx()); }

    int64_t count;
    float height;
    // Matches no index by default. -1 is avoided because it is the index of a free cell.
    int64_t nullAt = -2;
    int made = 0;
    int reused = 0;
    std::set<TableViewCell*> recycled;
    std::vector<std::string> calls;
};

class TableViewTest : public LeafWidgetTest {
protected:
    // Sets the delegate and the fill order before reloadData(), so the first fill already uses
    // both and its callbacks are recorded. The table covers 10 .. 50 on both axes.
    TableView* table(Rows* rows,
                     TableView::VerticalFillOrder order = TableView::VerticalFillOrder::TOP_DOWN) {
        TableView* t = TableView::create(rows, Size(40, 40));
        EXPECT_NE(t, nullptr);
        t->setTableViewDelegate(rows);
        t->setVerticalFillOrder(order);
        t->setPositionXY(10, 10);
        scene()->addChild(t);
        t->reloadData();
        return t;
    }
    // A set loses order and duplicates, so it tells which rows are shown but not how many cells
    // show them. Tests that care about the number compare getCellsUsed().size() as well.
    static std::set<int64_t> usedIndices(TableView* t) {
        std::set<int64_t> indices;
        for (TableViewCell* cell : t->getCellsUsed()) {
            indices.insert(cell->getIdx());
        }
        return indices;
    }
};

// Ten rows of 10 make a container of 100, and row i lies at 100 - 10 * (i + 1), so row 0 is at 90
// and row 9 at 0. The view shows 60 .. 100, which is rows 0 to 3; row 4 at 50 .. 60 only touches
// the edge and is kept too.
TEST_F(TableViewTest, TopDownPutsCellZeroAtTheTopAndShowsItFirst) {
    Rows rows(10, 10);
    TableView* t = table(&rows);
    EXPECT_TRUE(sizeIs(t->getContentSize(), 40, 100));
    EXPECT_FLOAT_EQ(t->getContentOffset().y, 40 - 100) << "the top of the container is shown";
    EXPECT_FLOAT_EQ(t->offsetFromIndex(0).y, 90);
    EXPECT_FLOAT_EQ(t->offsetFromIndex(9).y, 0);
    EXPECT_EQ(usedIndices(t), (std::set<int64_t>{0, 1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(t->cellAtIndex(0)->getPositionY(), 90);
}

TEST_F(TableViewTest, TheIndexSearchMapsOffsetsToCells) {
    Rows rows(10, 10);
    TableView* t = table(&rows, TableView::VerticalFillOrder::BOTTOM_UP);
    struct Row {
        float y;
        int64_t expected;
    };
    // Row i covers 10 * i to 10 * (i + 1), so 15 falls in row 1. Offsets below 0 are held at row
    // 0, the exact end at 100 still belongs to row 9, and anything above it gives -1.
    const Row rowsTable[] = {{-5, 0}, {0, 0}, {5, 0}, {15, 1}, {95, 9}, {100, 9}, {105, -1}, {1e6f, -1}};
    for (const Row& row : rowsTable) {
        SCOPED_TRACE(row.y);
        EXPECT_EQ(t->indexFromOffset(Vec2(0, row.y)), row.expected);
    }
    EXPECT_FLOAT_EQ(t->offsetFromIndex(3).y, 30);
}

TEST_F(TableViewTest, ChangingTheFillOrderWithCellsShownReloadsThem) {
    Rows rows(10, 10);
    TableView* t = table(&rows, TableView::VerticalFillOrder::BOTTOM_UP);
    ASSERT_FALSE(t->getCellsUsed().empty());
    // The test calls no reloadData() afterwards, so cell 0 can move from 0 to 90 only if the
    // setter lays the cells out again.
    t->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    EXPECT_FLOAT_EQ(t->cellAtIndex(0)->getPositionY(), 90);
}

TEST_F(TableViewTest, AThousandRowsScrolledTopToBottomHoldOnlyTheVisibleCellsAndReuseRecycledOnes) {
    Rows rows(1000, 10);
    TableView* t = table(&rows);
    const float top = t->getContentOffset().y; // 40 - 10000
    // A step of 7 is no multiple of the row height, so the edges cut the rows at changing places,
    // and it is less than a row, so no row is jumped over. The last offset visited is -6, not 0,
    // which still shows the final row.
    for (float offset = top; offset <= 0.0f; offset += 7.0f) {
        t->setContentOffset(Vec2(0, offset));
        // The view's top lies (10000 + offset - 40) below the container's top, its bottom (10000 + offset);
        // a row on either edge may be kept.
        const int64_t firstRow = int64_t(std::floor((10000 + offset - 40) / 10)) - 1;
        // At the first offset of -9960 the bounds come to -1 and 5, one row wider at each end than
        // the visible rows 0 to 4 need.
        const int64_t lastRow = int64_t(std::floor((10000 + offset) / 10)) + 1;
        for (int64_t index : usedIndices(t)) {
            ASSERT_GE(index, firstRow) << "offset " << offset;
            ASSERT_LE(index, lastRow) << "offset " << offset;
        }
        // When the offset lines up with the rows, four fill the view and one more may touch it at
        // each edge, which makes six.
        ASSERT_LE(t->getCellsUsed().size(), 6u) << "offset " << offset;
        // A recycled cell that stayed a child of the container would be drawn still, and the child
        // count would exceed the used cells.
        ASSERT_EQ(t->getCellsUsed().size(), t->getContainer()->getChildrenCount())
            << "only used cells are shown";
    }
    EXPECT_EQ(usedIndices(t).count(999), 1u) << "the last row is shown at the bottom";
    EXPECT_LE(rows.made, 7) << "cells are made for one screen and then recycled";
    // Each of the 1,000 rows comes into view once or more, and at most 7 of those requests made a
    // new cell.
    EXPECT_GT(rows.reused, 900);
}

TEST_F(TableViewTest, ADragThroughTheTouchPathRecyclesCells) {
    Rows rows(100, 10);
    TableView* t = table(&rows);
    const float step = std::ceil(0.04375f * ui::Helper::getScreenDpi()) + 1;
    view.down(30, 12);
    float y = 12;
    for (int i = 0; i < 4; ++i) {
        // The first step only starts the drag, so the three steps of 8 give the 24 points of
        // scroll checked below.
        y += i == 0 ? step : 8;
        view.move(30, y);
    }
    // Cancelled and not lifted, so no glide moves the table before the checks.
    view.cancel(30, y);
    EXPECT_FLOAT_EQ(t->getContentOffset().y, 40 - 1000 + 24);
    // At -936 the view shows 936 .. 976 of the container. Row 2 starts at 970 and row 6 ends at
    // 940, so both are partly visible and rows 0 and 1 are gone.
    EXPECT_EQ(usedIndices(t), (std::set<int64_t>{2, 3, 4, 5, 6}));
    EXPECT_FALSE(rows.recycled.empty());
}

TEST_F(TableViewTest, ATapOnACellHighlightsAndTouchesItAndADragOnlyUnhighlights) {
    Rows rows(10, 10);
    table(&rows);
    // The table's top edge is at 50, so 45 is 5 points below it and in row 0, while 25 is 25
    // points below it and in row 2.
    view.down(30, 45); // the top row, cell 0
    view.up(30, 45);
    EXPECT_EQ(rows.calls, (std::vector<std::string>{"highlight 0", "unhighlight 0", "touched 0"}));

    rows.calls.clear();
    view.down(30, 25); // cell 2
    // Passing the scroll threshold takes the highlight away, and the later release reports no
    // touch.
    view.move(30, 25 + std::ceil(0.04375f * ui::Helper::getScreenDpi()) + 1);
    view.up(30, 40);
    EXPECT_EQ(rows.calls, (std::vector<std::string>{"highlight 2", "unhighlight 2"}));
}

TEST_F(TableViewTest, ANullCellFromTheDataSourceIsSkippedWithALogLine) {
    Rows rows(10, 10);
    rows.nullAt = 1;
    // Must exist before table() is called, because the reload in there already asks for cell 1 and
    // writes the line.
    LogCapture log;
    TableView* t = table(&rows);
    EXPECT_EQ(usedIndices(t), (std::set<int64_t>{0, 2, 3, 4}));
    EXPECT_TRUE(log.sawLineContaining("table view: the data source gave no cell for index 1"));
}

TEST_F(TableViewTest, EmptyTablesAndCellsOfNoSizeMakeNoCellsOrFinitePositions) {
    Rows none(0, 10);
    TableView* empty = table(&none);
    EXPECT_TRUE(sizeIs(empty->getContentSize(), 0, 0));
    EXPECT_TRUE(empty->getCellsUsed().empty());
    EXPECT_EQ(empty->indexFromOffset(Vec2(0, 5)), -1);

    // A height of 0 puts all 50 cells at one offset, and a negative one runs the offsets
    // backwards. Neither may give an offset that is not finite or more cells than there are rows.
    for (float height : {0.0f, -10.0f}) {
        SCOPED_TRACE(height);
        Rows flat(50, height);
        TableView* t = table(&flat);
        EXPECT_TRUE(std::isfinite(t->getContentOffset().y));
        EXPECT_LE(t->getCellsUsed().size(), 50u);
        // Scrolls once more, so the cells are also worked out again after the first fill.
        t->setContentOffset(Vec2(0, -30));
        EXPECT_EQ(t->getCellsUsed().size(), t->getContainer()->getChildrenCount());
        // Takes the table out of the scene before its data source flat goes out of scope at the
        // end of the pass.
        scene()->removeAllChildren();
    }
}

} // namespace
} // namespace tessel::test
