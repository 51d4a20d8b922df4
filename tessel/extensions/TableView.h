// A long list of rows over the extension scroll view that makes only the visible cells: a data source
// gives the count, the sizes and each cell, cells that scroll out of view wait in a free list for the data
// source to take again (dequeueCell), and touches on cells go to a delegate.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "base/RefVector.h"
#include "extensions/ScrollView.h"
#include "extensions/TableViewCell.h"

namespace tessel::extension {

class TableView;

/// Supplies the table's cells. Not retained: it must outlive the table.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    /// The size of one cell; by default cellSizeForTable.
    virtual Size tableCellSizeForIndex(TableView* table, int64_t index) {
        (void)index;
        return cellSizeForTable(table);
    }
    virtual Size cellSizeForTable(TableView*) { return Size::ZERO; }
    /// The cell to show at the index (a dequeued one or a new one); null shows nothing there.
    virtual TableViewCell* tableCellAtIndex(TableView* table, int64_t index) = 0;
    virtual int64_t numberOfCellsInTableView(TableView* table) = 0;
};

/// Told of scrolls, touches and recycling. Not retained: it must outlive the table.
class TableViewDelegate : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView*) override {}
    void scrollViewDidZoom(ScrollView*) override {}
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView*, TableViewCell*) {}
    virtual void tableCellUnhighlight(TableView*, TableViewCell*) {}
    virtual void tableCellWillRecycle(TableView*, TableViewCell*) {}
};

class TableView : public ScrollView, public ScrollViewDelegate {
public:
    enum class VerticalFillOrder { TOP_DOWN = 0, BOTTOM_UP = 1 };

    /// A vertical table of the size, filled bottom up, or null when init fails. The data source is not
    /// retained.
    static TableView* create(TableViewDataSource* dataSource, const Size& size, Node* container = nullptr);

    ~TableView() override;

    bool initWithViewSize(const Size& size, Node* container = nullptr) override;

    void setDataSource(TableViewDataSource* source) { _dataSource = source; }
    TableViewDataSource* getDataSource() const { return _dataSource; }
    void setTableViewDelegate(TableViewDelegate* delegate) { _tableViewDelegate = delegate; }
    TableViewDelegate* getTableViewDelegate() const { return _tableViewDelegate; }
    /// Reloads the cells shown when the order changes.
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return _vordering; }

    /// Recycles every cell, measures the data source again and shows the start of the table.
    void reloadData();
    /// The cell showing the index, or null.
    TableViewCell* cellAtIndex(int64_t index);
    /// Asks the data source again for the cell of the index; out of range is ignored.
    void updateCellAtIndex(int64_t index);
    /// A recycled cell (autoreleased, index -1), or null.
    TableViewCell* dequeueCell();
    const RefVector<TableViewCell*>& getCellsUsed() const { return _cellsUsed; }
    const RefVector<TableViewCell*>& getCellsFreed() const { return _cellsFreed; }

    /// The container offset of the index's cell.
    Vec2 offsetFromIndex(int64_t index);
    /// The index of the cell at the container offset; -1 beyond the last cell.
    int64_t indexFromOffset(Vec2 offset);

    void scrollViewDidScroll(ScrollView* view) override;
    void scrollViewDidZoom(ScrollView* view) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    TableView() = default;

    int64_t cellCount() const;
    void updateCellPositions();
    void updateContentSize();
    Vec2 rawOffsetFromIndex(int64_t index) const;
    int64_t rawIndexFromOffset(const Vec2& offset) const;
    void setIndexForCell(int64_t index, TableViewCell* cell);
    void addCellIfNecessary(TableViewCell* cell);
    void moveCellOutOfSight(TableViewCell* cell);
    void forgetTouchedCell();

    // Not retained: a used cell, valid while the touch lasts.
    TableViewCell* _touchedCell = nullptr;
    VerticalFillOrder _vordering = VerticalFillOrder::BOTTOM_UP;
    std::set<int64_t> _indices;
    std::vector<float> _cellsPositions;
    RefVector<TableViewCell*> _cellsUsed;
    RefVector<TableViewCell*> _cellsFreed;
    TableViewDataSource* _dataSource = nullptr;
    TableViewDelegate* _tableViewDelegate = nullptr;
    int _oldDirection = -1;
    bool _isUsedCellsDirty = false;
};

} // namespace tessel::extension
