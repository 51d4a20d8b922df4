/*
 * Lays out a long row or column of cells and keeps just those near the view as nodes. The data
 * source's sizes are summed into start offsets, which are searched to turn the view's edges into a
 * first and a last index. The table is its own scroll delegate, so a scroll leads to
 * scrollViewDidScroll, which recycles cells outside that range and asks the data source for
 * missing ones. Recycled cells wait in _cellsFreed for dequeueCell. _cellsUsed and _indices
 * describe the same shown cells and have to change together.
 */
#include "extensions/TableView.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "platform/Touch.h"

namespace tessel::extension {

// The data source is stored before the two measuring calls, which read counts and lengths from it.
// The content size is taken from the positions, so they are computed first.
TableView* TableView::create(TableViewDataSource* dataSource, const Size& size, Node* container) {
    auto* table = new (std::nothrow) TableView();
    if (table == nullptr || !table->initWithViewSize(size, container)) {
        delete table;
        return nullptr;
    }
    table->autorelease();
    table->_dataSource = dataSource;
    table->updateCellPositions();
    table->updateContentSize();
    return table;
}

TableView::~TableView() = default;

bool TableView::initWithViewSize(const Size& size, Node* container) {
    if (!ScrollView::initWithViewSize(size, container)) {
        return false;
    }
    // The base init resets the delegate and the direction, so these settings have to follow it.
    // With the table as scroll delegate, moves made through setContentOffset arrive in
    // scrollViewDidScroll.
    _indices.clear();
    _vordering = VerticalFillOrder::BOTTOM_UP;
    setDirection(Direction::VERTICAL);
    ScrollView::setDelegate(this);
    return true;
}

int64_t TableView::cellCount() const {
    if (_dataSource == nullptr) {
        return 0;
    }
    // A negative count becomes 0; a count of -1 would otherwise leave _cellsPositions without even
    // its first entry.
    return std::max<int64_t>(_dataSource->numberOfCellsInTableView(const_cast<TableView*>(this)), 0);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (order == _vordering) {
        return;
    }
    _vordering = order;
    if (!_cellsUsed.empty()) {
        reloadData();
    }
}

void TableView::reloadData() {
    // No direction has the value -1, so updateContentSize sees a change and returns the offset to
    // the start.
    _oldDirection = -1;
    for (TableViewCell* cell : _cellsUsed) {
        if (_tableViewDelegate != nullptr) {
            _tableViewDelegate->tableCellWillRecycle(this, cell);
        }
        _cellsFreed.pushBack(cell);
        cell->reset();
        if (cell->getParent() == _container) {
            _container->removeChild(cell, true);
        }
    }
    _touchedCell = nullptr;
    // Cleared before measuring again, because updateContentSize can scroll and so fill these lists
    // with new cells.
    _indices.clear();
    _cellsUsed.clear();
    updateCellPositions();
    updateContentSize();
    if (cellCount() > 0) {
        scrollViewDidScroll(this);
    }
}

// --- Measures --------------------------------------------------------------------------------------------

void TableView::updateCellPositions() {
    const int64_t n = cellCount();
    // Entry i is where cell i starts, and the extra last entry is the total: lengths 40, 60 and 50
    // give 0, 40, 100, 150.
    _cellsPositions.assign(size_t(n) + 1, 0.0f);
    for (int64_t i = 0; i < n; ++i) {
        const Size size = _dataSource->tableCellSizeForIndex(this, i);
        const float length = _direction == Direction::HORIZONTAL ? size.width : size.height;
        // A negative size would make the offsets run backwards and the index search meaningless.
        _cellsPositions[size_t(i) + 1] = _cellsPositions[size_t(i)] + std::max(length, 0.0f);
    }
}

void TableView::updateContentSize() {
    const int64_t n = cellCount();
    Size size = Size::ZERO;
    if (n > 0) {
        const float total = _cellsPositions[size_t(n)];
        size = _direction == Direction::HORIZONTAL ? Size(total, _viewSize.height)
                                                   : Size(_viewSize.width, total);
    }
    setContentSize(size);
    // A plain change of size keeps the offset; a change of direction resets it. A vertical table
    // starts at its top edge: content 1000 high in a view of 200 starts at -800.
    if (int(_direction) != _oldDirection) {
        if (_direction == Direction::HORIZONTAL) {
            setContentOffset(Vec2::ZERO);
        } else {
            setContentOffset(Vec2(0.0f, minContainerOffset().y));
        }
        _oldDirection = int(_direction);
    }
}

Vec2 TableView::rawOffsetFromIndex(int64_t index) const {
    if (index < 0 || size_t(index) >= _cellsPositions.size()) {
        return Vec2::ZERO;
    }
    const float position = _cellsPositions[size_t(index)];
    return _direction == Direction::HORIZONTAL ? Vec2(position, 0.0f) : Vec2(0.0f, position);
}

Vec2 TableView::offsetFromIndex(int64_t index) {
    Vec2 offset = rawOffsetFromIndex(index);
    if (_vordering == VerticalFillOrder::TOP_DOWN && _dataSource != nullptr) {
        const Size cellSize = _dataSource->tableCellSizeForIndex(this, index);
        // Top-down order measures from the upper edge, while nodes are placed by their lower one.
        // With lengths 40, 60 and 50, cell 1 lands at 150 - 40 - 60 = 50, and cell 0 at 110.
        offset.y = _container->getContentSize().height - offset.y - cellSize.height;
    }
    return offset;
}

// Binary search over the start offsets. With 0, 40, 100, 150 the value 70 gives 1, -5 ends with
// low at 0 and gives 0, and 170 lies past the end and gives -1. Both edges count as inside, so a
// value on a shared edge goes to whichever cell is probed first.
int64_t TableView::rawIndexFromOffset(const Vec2& offset) const {
    const int64_t n = int64_t(_cellsPositions.size()) - 1;
    if (n <= 0) {
        return 0;
    }
    const float value = _direction == Direction::HORIZONTAL ? offset.x : offset.y;
    int64_t low = 0;
    int64_t high = n - 1;
    while (high >= low) {
        const int64_t index = low + (high - low) / 2;
        const float start = _cellsPositions[size_t(index)];
        const float end = _cellsPositions[size_t(index) + 1];
        if (value >= start && value <= end) {
            return index;
        }
        if (value < start) {
            high = index - 1;
        } else {
            low = index + 1;
        }
    }
    return low <= 0 ? 0 : -1;
}

int64_t TableView::indexFromOffset(Vec2 offset) {
    const int64_t maxIndex = cellCount() - 1;
    if (_vordering == VerticalFillOrder::TOP_DOWN) {
        offset.y = _container->getContentSize().height - offset.y;
    }
    int64_t index = rawIndexFromOffset(offset);
    if (index != -1) {
        index = std::max<int64_t>(0, index);
        // An empty table gets 0 from the search, and this turns it into -1; so does an index
        // beyond a count that has dropped since the positions were computed.
        if (index > maxIndex) {
            index = -1;
        }
    }
    return index;
}

// --- Cells -----------------------------------------------------------------------------------------------

TableViewCell* TableView::cellAtIndex(int64_t index) {
    if (_indices.find(index) == _indices.end()) {
        return nullptr;
    }
    for (TableViewCell* cell : _cellsUsed) {
        if (cell->getIdx() == index) {
            return cell;
        }
    }
    return nullptr;
}

// Has to run before addCellIfNecessary, which files the cell under the index set here. The zero
// anchor matches offsetFromIndex, which gives a cell's lower left corner.
void TableView::setIndexForCell(int64_t index, TableViewCell* cell) {
    cell->setAnchorPoint(Vec2::ZERO);
    cell->setPositionVec(offsetFromIndex(index));
    cell->setIdx(index);
}

void TableView::addCellIfNecessary(TableViewCell* cell) {
    if (cell->getParent() != _container) {
        if (cell->getParent() != nullptr) {
            cell->removeFromParentAndCleanup(true);
        }
        _container->addChild(cell);
    }
    _cellsUsed.pushBack(cell);
    _indices.insert(cell->getIdx());
    // The cell was appended regardless of its index, so the list needs sorting before its ends are
    // trusted again.
    _isUsedCellsDirty = true;
}

void TableView::moveCellOutOfSight(TableViewCell* cell) {
    if (_tableViewDelegate != nullptr) {
        _tableViewDelegate->tableCellWillRecycle(this, cell);
    }
    if (cell == _touchedCell) {
        _touchedCell = nullptr;
    }
    // The cell joins the free list before it leaves the used one, so a list holds it throughout.
    // Its index is taken out of _indices before reset, which may change it.
    _cellsFreed.pushBack(cell);
    _cellsUsed.eraseObject(cell);
    _isUsedCellsDirty = true;
    _indices.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == _container) {
        _container->removeChild(cell, true);
    }
}

void TableView::updateCellAtIndex(int64_t index) {
    if (index == -1 || index < 0) {
        return;
    }
    const int64_t n = cellCount();
    if (n == 0 || index >= n) {
        return;
    }
    // The old cell is recycled first, so the data source can get it back through dequeueCell when
    // it builds the replacement.
    if (TableViewCell* shown = cellAtIndex(index)) {
        moveCellOutOfSight(shown);
    }
    TableViewCell* cell = _dataSource->tableCellAtIndex(this, index);
    // The index stays out of _indices, so the next scroll that covers it asks the data source
    // again.
    if (cell == nullptr) {
        log("table view: the data source gave no cell for index %lld", static_cast<long long>(index));
        return;
    }
    setIndexForCell(index, cell);
    addCellIfNecessary(cell);
}

TableViewCell* TableView::dequeueCell() {
    if (_cellsFreed.empty()) {
        return nullptr;
    }
    TableViewCell* cell = _cellsFreed.front();
    // Erasing drops the list's reference, so the cell is retained across it; the autorelease then
    // balances that retain and hands the caller a cell it does not own.
    cell->retain();
    _cellsFreed.erase(0);
    cell->autorelease();
    return cell;
}

// --- Scrolling -------------------------------------------------------------------------------------------

void TableView::scrollViewDidZoom(ScrollView*) {}

void TableView::scrollViewDidScroll(ScrollView*) {
    const int64_t n = cellCount();
    if (n == 0) {
        return;
    }
    // Cells are appended as they appear, for instance 3, 4, 2 after scrolling back. Sorting by
    // index lets the trimming below look at just the front and the back.
    if (_isUsedCellsDirty) {
        _isUsedCellsDirty = false;
        std::sort(_cellsUsed.begin(), _cellsUsed.end(),
                  [](TableViewCell* a, TableViewCell* b) { return a->getIdx() < b->getIdx(); });
    }
    if (_tableViewDelegate != nullptr) {
        _tableViewDelegate->scrollViewDidScroll(this);
    }
    const int64_t maxIndex = std::max<int64_t>(n - 1, 0);
    const float scaleX = _container->getScaleX() != 0.0f ? _container->getScaleX() : 1.0f;
    const float scaleY = _container->getScaleY() != 0.0f ? _container->getScaleY() : 1.0f;
    Vec2 offset = getContentOffset() * -1.0f;

    if (_vordering == VerticalFillOrder::TOP_DOWN) {
        // Top-down indices grow downwards, so the first one is looked up at the view's upper edge.
        // With ten cells of 50, a view 100 high and offset -400, this gives 500, which flips to 0
        // and index 0; the lower edge gives 400, which flips to 100 and index 1.
        offset.y += _viewSize.height / scaleY;
    }
    int64_t startIndex = indexFromOffset(offset);
    // A view edge past the last cell falls back on the last index, here and for endIndex.
    if (startIndex == -1) {
        startIndex = n - 1;
    }
    if (_vordering == VerticalFillOrder::TOP_DOWN) {
        offset.y -= _viewSize.height / scaleY;
    } else {
        offset.y += _viewSize.height / scaleY;
    }
    offset.x += _viewSize.width / scaleX;
    int64_t endIndex = indexFromOffset(offset);
    if (endIndex == -1) {
        endIndex = n - 1;
    }

    // Recycling comes before filling, so cells that have left the range can serve the indices that
    // have entered it.
    while (!_cellsUsed.empty() && _cellsUsed.front()->getIdx() < startIndex) {
        moveCellOutOfSight(_cellsUsed.front());
    }
    while (!_cellsUsed.empty()) {
        const int64_t index = _cellsUsed.back()->getIdx();
        if (index > maxIndex || index <= endIndex) {
            break;
        }
        moveCellOutOfSight(_cellsUsed.back());
    }
    for (int64_t index = startIndex; index <= endIndex; ++index) {
        if (_indices.find(index) == _indices.end()) {
            updateCellAtIndex(index);
        }
    }
}

// --- Touches ---------------------------------------------------------------------------------------------

void TableView::forgetTouchedCell() {
    if (_touchedCell != nullptr && _tableViewDelegate != nullptr) {
        _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
    }
    _touchedCell = nullptr;
}

bool TableView::onTouchBegan(Touch* touch, Event* event) {
    if (!isVisible() || !hasVisibleParents()) {
        return false;
    }
    const bool claimed = ScrollView::onTouchBegan(touch, event);
    // The base call has already listed this finger, so a count of 1 means a possible tap. A second
    // finger makes it a pinch, and the cell is let go.
    if (_touchIds.size() == 1) {
        const int64_t index = indexFromOffset(touchInContainer(touch));
        _touchedCell = index == -1 ? nullptr : cellAtIndex(index);
        if (_touchedCell != nullptr && _tableViewDelegate != nullptr) {
            _tableViewDelegate->tableCellHighlight(this, _touchedCell);
        }
    } else {
        forgetTouchedCell();
    }
    return claimed;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
    ScrollView::onTouchMoved(touch, event);
    // Tested after the base call, so the very step that starts a drag also cancels the tap.
    if (_touchedCell != nullptr && isTouchMoved()) {
        forgetTouchedCell();
    }
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    // A hidden table reports no tap, but the base still has to drop the finger from its list.
    if (!isVisible()) {
        ScrollView::onTouchEnded(touch, event);
        return;
    }
    if (_touchedCell != nullptr) {
        const Rect box = getBoundingBox();
        const Vec2 origin = _parent != nullptr ? _parent->convertToWorldSpace(box.origin) : box.origin;
        const Rect worldBox(origin.x, origin.y, box.size.width, box.size.height);
        if (worldBox.containsPoint(touch->getLocation()) && _tableViewDelegate != nullptr) {
            // The highlight is taken off before the tap is reported, so the handler of the tap
            // sees the cell in its normal state.
            _tableViewDelegate->tableCellUnhighlight(this, _touchedCell);
            _tableViewDelegate->tableCellTouched(this, _touchedCell);
        }
        _touchedCell = nullptr;
    }
    ScrollView::onTouchEnded(touch, event);
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
    ScrollView::onTouchCancelled(touch, event);
    forgetTouchedCell();
}

} // namespace tessel::extension
