/*
 * Keeps the widget children in _items, in the order they were added, beside the node tree, and
 * fits them for linear placement. Calls such as pushBackCustomItem, setGravity and setItemsMargin
 * only raise _refreshViewDirty; doLayout then fits each item's parameter, has the inner container
 * arrange the items and sizes it to them. Adding and removing must keep _items in step with the
 * tree, because indexes, layout and cloning read that list. Touches coming from the items set
 * _curSelectedIndex, which removals correct, and selectedItemEvent tells the listeners.
 */
#include "ui/ListView.h"

#include <new>

#include "base/ObjectFactory.h"
#include "ui/KeepAlive.h"
#include "ui/LayoutParameter.h"

namespace tessel::ui {

namespace {

Ref* createListView() {
    return ListView::create();
}
const ObjectFactory::TypeEntry s_listViewType("ListView", &createListView);

using LinearGravity = LinearLayoutParameter::LinearGravity;

} // namespace

ListView::ListView() = default;

ListView::~ListView() {
    if (_model != nullptr) {
        _model->release();
    }
}

ListView* ListView::create() {
    auto* view = new (std::nothrow) ListView();
    if (view != nullptr && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

std::string ListView::getDescription() const {
    return "ListView";
}

bool ListView::init() {
    if (!ScrollView::init()) {
        return false;
    }
    setTouchEnabled(true);
    setLayoutType(Type::VERTICAL);
    return true;
}

void ListView::setItemModel(Widget* model) {
    if (model == nullptr) {
        return;
    }
    // Retained before the old one is released, so setting the same model again cannot destroy it
    // in between.
    model->retain();
    if (_model != nullptr) {
        _model->release();
    }
    _model = model;
}

// A new item is not in _items when its parameter is fitted, so getIndex gives -1 and even the
// first item gets the margin here. The requested doLayout fits it again with its real index.
void ListView::pushBackCustomItem(Widget* item) {
    if (item == nullptr) {
        return;
    }
    remedyLayoutParameter(item);
    addChild(item);
    requestDoLayout();
}

Widget* ListView::getItem(std::ptrdiff_t index) const {
    if (index < 0 || size_t(index) >= _items.size()) {
        return nullptr;
    }
    return _items.at(size_t(index));
}

std::ptrdiff_t ListView::getIndex(Widget* item) const {
    return item != nullptr ? _items.getIndex(item) : -1;
}

void ListView::removeAllItems() {
    removeAllChildren();
}

void ListView::setGravity(Gravity gravity) {
    if (gravity == _gravity) {
        return;
    }
    _gravity = gravity;
    requestDoLayout();
}

void ListView::setItemsMargin(float margin) {
    if (margin == _itemsMargin) {
        return;
    }
    _itemsMargin = margin;
    requestDoLayout();
}

void ListView::setDirection(Direction direction) {
    switch (direction) {
    case Direction::VERTICAL:
        setLayoutType(Type::VERTICAL);
        break;
    case Direction::HORIZONTAL:
        setLayoutType(Type::HORIZONTAL);
        break;
    // Neither value names a single axis, so the layout type stays while the scroll view still
    // takes the direction.
    case Direction::NONE:
    case Direction::BOTH:
        break;
    default:
        return;
    }
    ScrollView::setDirection(direction);
}

// --- Children --------------------------------------------------------------------------------------------

void ListView::addItemIfWidget(Node* child) {
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        _items.pushBack(widget);
        _outOfBoundaryAmountDirty = true;
    }
}

void ListView::addChild(Node* child) {
    if (child == nullptr) {
        return;
    }
    // The override in this class also makes the entry in _items; calling addItemIfWidget here as
    // well would list the child twice.
    addChildWithName(child, child->getLocalZOrder(), child->getName());
}

void ListView::addChildWithZ(Node* child, int localZOrder) {
    if (child == nullptr) {
        return;
    }
    addChildWithName(child, localZOrder, child->getName());
}

void ListView::addChildWithTag(Node* child, int localZOrder, int tag) {
    if (child == nullptr) {
        return;
    }
    ScrollView::addChildWithTag(child, localZOrder, tag);
    addItemIfWidget(child);
}

void ListView::addChildWithName(Node* child, int localZOrder, const std::string& name) {
    if (child == nullptr) {
        return;
    }
    ScrollView::addChildWithName(child, localZOrder, name);
    addItemIfWidget(child);
}

void ListView::removeChild(Node* child, bool cleanup) {
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        const std::ptrdiff_t index = _items.getIndex(widget);
        if (index >= 0) {
            // The selection follows its item: with 3 selected, removing item 1 makes it 2,
            // removing item 3 makes it -1, and removing item 5 changes nothing.
            if (_curSelectedIndex > index) {
                --_curSelectedIndex;
            } else if (_curSelectedIndex == index) {
                _curSelectedIndex = -1;
            }
            _items.eraseObject(widget);
            _outOfBoundaryAmountDirty = true;
        }
    }
    ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    _items.clear();
    _curSelectedIndex = -1;
    _outOfBoundaryAmountDirty = true;
}

// --- Layout ----------------------------------------------------------------------------------------------

void ListView::requestDoLayout() {
    _refreshViewDirty = true;
}

// Parameters are fitted before the container arranges by them, and its size is set last. The flag
// drops at the very end, so a request raised during the pass is absorbed instead of starting
// another.
void ListView::doLayout() {
    if (!_refreshViewDirty) {
        return;
    }
    for (size_t i = 0; i < _items.size(); ++i) {
        Widget* item = _items.at(i);
        item->setLocalZOrder(int(i));
        remedyLayoutParameter(item);
    }
    _innerContainer->forceDoLayout();
    updateInnerContainerSize();
    _refreshViewDirty = false;
}

// Brings the item's linear parameter in line with the list's gravity and margin. An existing one
// is changed in place, losing the margin it came with; a missing one, or one of another kind, is
// replaced. If none can be created, the item stays as it is.
void ListView::remedyLayoutParameter(Widget* item) {
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter());
    const bool made = parameter == nullptr;
    if (made) {
        parameter = LinearLayoutParameter::create();
        if (parameter == nullptr) {
            return;
        }
    }
    const std::ptrdiff_t index = getIndex(item);
    const Direction direction = getDirection();
    if (direction == Direction::VERTICAL) {
        switch (_gravity) {
        case Gravity::LEFT:
            parameter->setGravity(LinearGravity::LEFT);
            break;
        case Gravity::RIGHT:
            parameter->setGravity(LinearGravity::RIGHT);
            break;
        case Gravity::CENTER_HORIZONTAL:
            parameter->setGravity(LinearGravity::CENTER_HORIZONTAL);
            break;
        // A gravity of the other axis leaves the parameter's own gravity alone, as with the
        // initial CENTER_VERTICAL in a vertical list.
        default:
            break;
        }
        // The gap goes before an item, so item 0 has none and n items carry n - 1 gaps, the count
        // updateInnerContainerSize uses.
        parameter->setMargin(index == 0 ? Margin() : Margin(0.0f, _itemsMargin, 0.0f, 0.0f));
    } else if (direction == Direction::HORIZONTAL) {
        switch (_gravity) {
        case Gravity::TOP:
            parameter->setGravity(LinearGravity::TOP);
            break;
        case Gravity::BOTTOM:
            parameter->setGravity(LinearGravity::BOTTOM);
            break;
        case Gravity::CENTER_VERTICAL:
            parameter->setGravity(LinearGravity::CENTER_VERTICAL);
            break;
        default:
            break;
        }
        parameter->setMargin(index == 0 ? Margin() : Margin(_itemsMargin, 0.0f, 0.0f, 0.0f));
    }
    if (made) {
        item->setLayoutParameter(parameter);
    }
}

// Adds up the item lengths along the scroll direction and the gaps between them: three items 40
// high with a margin of 10 give 120 + 20 = 140. Across it, the container takes the list's own
// size.
void ListView::updateInnerContainerSize() {
    const Direction direction = getDirection();
    if (direction != Direction::VERTICAL && direction != Direction::HORIZONTAL) {
        return;
    }
    const bool vertical = direction == Direction::VERTICAL;
    float length = 0.0f;
    for (Widget* item : _items) {
        length += vertical ? item->getContentSize().height : item->getContentSize().width;
    }
    // With no items, the unsigned count minus one would wrap to a huge number.
    if (!_items.empty()) {
        length += float(_items.size() - 1) * _itemsMargin;
    }
    setInnerContainerSize(vertical ? Size(_contentSize.width, length) : Size(length, _contentSize.height));
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    requestDoLayout();
}

// --- Jumps lay the pending items out first --------------------------------------------------------------

void ListView::jumpToBottom() {
    // doLayout sizes the container, so without it a jump right after pushBackCustomItem would run
    // against the size from the previous pass.
    doLayout();
    ScrollView::jumpToBottom();
}

void ListView::jumpToTop() {
    doLayout();
    ScrollView::jumpToTop();
}

void ListView::jumpToLeft() {
    doLayout();
    ScrollView::jumpToLeft();
}

void ListView::jumpToRight() {
    doLayout();
    ScrollView::jumpToRight();
}

void ListView::jumpToTopLeft() {
    doLayout();
    ScrollView::jumpToTopLeft();
}

void ListView::jumpToTopRight() {
    doLayout();
    ScrollView::jumpToTopRight();
}

void ListView::jumpToBottomLeft() {
    doLayout();
    ScrollView::jumpToBottomLeft();
}

void ListView::jumpToBottomRight() {
    doLayout();
    ScrollView::jumpToBottomRight();
}

void ListView::jumpToPercentVertical(float percent) {
    doLayout();
    ScrollView::jumpToPercentVertical(percent);
}

void ListView::jumpToPercentHorizontal(float percent) {
    doLayout();
    ScrollView::jumpToPercentHorizontal(percent);
}

void ListView::jumpToPercentBothDirection(const Vec2& percent) {
    doLayout();
    ScrollView::jumpToPercentBothDirection(percent);
}

// --- Selection -------------------------------------------------------------------------------------------

void ListView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    ScrollView::interceptTouchEvent(type, sender, touch);
    if (type == TouchEventType::MOVED || !_touchEnabled) {
        return;
    }
    // Climbs from the touched widget to the item holding it, the one directly under the inner
    // container: a button inside the panel at index 2 selects 2. If the chain ends or meets a node
    // that is no widget, the previous selection stays.
    for (Widget* widget = sender; widget != nullptr;) {
        Node* parent = widget->getParent();
        if (parent == _innerContainer) {
            _curSelectedIndex = getIndex(widget);
            break;
        }
        widget = dynamic_cast<Widget*>(parent);
    }
    if (sender->isHighlighted()) {
        selectedItemEvent(type);
    }
}

// BEGAN reports the start and the other types the end, so a cancelled touch counts as an end too.
void ListView::selectedItemEvent(TouchEventType type) {
    const EventType event =
        type == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START : EventType::ON_SELECTED_ITEM_END;
    // A handler may drop the last reference to the list; this one lasts until all of them have
    // run.
    const KeepAlive keep(this);
    if (_listViewEventListener != nullptr && _listViewEventSelector != nullptr) {
        (_listViewEventListener->*_listViewEventSelector)(this, int(event));
    }
    // Called through a local copy, so a handler that replaces the callback does not destroy the
    // function it is running in.
    if (ListViewCallback callback = _listViewEventCallback) {
        callback(this, event);
    }
    if (EventCallback callback = Widget::_eventCallback) {
        callback(this, int(event));
    }
}

// --- Cloning ---------------------------------------------------------------------------------------------

Widget* ListView::createCloneInstance() {
    return ListView::create();
}

// Walks the model's items, not its children, so plain nodes are not copied here. An item whose
// clone is null is left out.
void ListView::copyClonedWidgetChildren(Widget* widget) {
    auto* model = dynamic_cast<ListView*>(widget);
    if (model == nullptr) {
        return;
    }
    for (Widget* item : model->_items) {
        if (Widget* copy = item->clone()) {
            remedyLayoutParameter(copy);
            addChild(copy);
            requestDoLayout();
        }
    }
}

void ListView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<ListView*>(widget);
    if (model == nullptr) {
        return;
    }
    ScrollView::copySpecialProperties(widget);
    setItemModel(model->_model);
    setItemsMargin(model->_itemsMargin);
    setGravity(model->_gravity);
    // Copied as a plain pointer without a retain, so the listener has to outlive the clone as well
    // as the model.
    _listViewEventListener = model->_listViewEventListener;
    _listViewEventSelector = model->_listViewEventSelector;
    _listViewEventCallback = model->_listViewEventCallback;
}

} // namespace tessel::ui
