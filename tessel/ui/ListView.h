// A scroll view whose widget children are items placed one after another, top to bottom or left to
// right, by the inner container's linear manager: each item gets a linear parameter fitted to the list's
// gravity and item margin, the container is sized to the items, and the item pressed and released on is
// reported.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "base/RefVector.h"
#include "ui/ScrollView.h"

namespace tessel::ui {

class ListView : public ScrollView {
public:
    enum class Gravity {
        LEFT = 0,
        RIGHT = 1,
        CENTER_HORIZONTAL = 2,
        TOP = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
    };
    enum class EventType { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };

    using ListViewCallback = std::function<void(Ref* sender, EventType type)>;
    using SEL_ListViewEvent = void (Ref::*)(Ref* sender, int eventCode);

    /// A new autoreleased vertical list, or null when init fails.
    static ListView* create();

    ~ListView() override;

    /// "ListView".
    std::string getDescription() const override;

    /// Kept for cloning only (retained); null is ignored.
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return _model; }
    /// Fits the item's parameter, adds it and asks for a layout.
    void pushBackCustomItem(Widget* item);
    /// The item at the index, or null.
    Widget* getItem(std::ptrdiff_t index) const;
    const RefVector<Widget*>& getItems() const { return _items; }
    /// The item's index, or -1.
    std::ptrdiff_t getIndex(Widget* item) const;
    /// removeAllChildren.
    void removeAllItems();

    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    /// The index of the item touched last, -1 when none.
    std::ptrdiff_t getCurSelectedIndex() const { return _curSelectedIndex; }

    /// VERTICAL and HORIZONTAL also switch the layout type; a value above BOTH is ignored.
    void setDirection(Direction direction) override;
    /// Replaces the typed callback.
    void addEventListener(const ListViewCallback& callback) { _listViewEventCallback = callback; }
    using ScrollView::addEventListener;

    void addChild(Node* child) override;
    void addChildWithZ(Node* child, int localZOrder) override;
    void addChildWithTag(Node* child, int localZOrder, int tag) override;
    void addChildWithName(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    /// Sets the list's own refresh flag; the items are fitted at the next doLayout.
    void requestDoLayout() override;
    void doLayout() override;

    void jumpToBottom() override;
    void jumpToTop() override;
    void jumpToLeft() override;
    void jumpToRight() override;
    void jumpToTopLeft() override;
    void jumpToTopRight() override;
    void jumpToBottomLeft() override;
    void jumpToBottomRight() override;
    void jumpToPercentVertical(float percent) override;
    void jumpToPercentHorizontal(float percent) override;
    void jumpToPercentBothDirection(const Vec2& percent) override;

    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    bool init() override;

protected:
    ListView();

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void remedyLayoutParameter(Widget* item);
    void updateInnerContainerSize();
    void selectedItemEvent(TouchEventType type);
    /// Appends a widget child to the items; plain nodes are no items.
    void addItemIfWidget(Node* child);

    Widget* _model = nullptr;
    RefVector<Widget*> _items;
    Gravity _gravity = Gravity::CENTER_VERTICAL;
    float _itemsMargin = 0.0f;
    std::ptrdiff_t _curSelectedIndex = -1;
    bool _refreshViewDirty = true;
    Ref* _listViewEventListener = nullptr;
    SEL_ListViewEvent _listViewEventSelector = nullptr;
    ListViewCallback _listViewEventCallback;
};

} // namespace tessel::ui
