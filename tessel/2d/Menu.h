// A full-window layer whose children are menu items: it follows one touch at a time, shows the item
// under the finger as selected and activates the item under the finger when it lifts. The menu's origin
// is the centre of the window, so an item at (0, 0) shows in the middle of the screen. Main thread.
#pragma once

#include <cstdarg>
#include <string>

#include "2d/Layer.h"
#include "base/RefVector.h"

namespace tessel {

class Camera;
class MenuItem;

class Menu : public Layer {
public:
    enum class State : int {
        WAITING = 0,
        TRACKING_TOUCH = 1,
    };

    /// A new autoreleased empty menu, or null.
    static Menu* create();
    /// The items of a list that ends with a null pointer (a null first item gives an empty menu); the
    /// items become children in that order. Null when init fails.
    static Menu* createWithItems(MenuItem* item, ...);
    /// The same with the rest of the list as an argument list.
    static Menu* createWithItem(MenuItem* item, va_list args);
    /// A new autoreleased menu holding the items in their order, or null when init fails.
    static Menu* createWithArray(const RefVector<MenuItem*>& items);

    ~Menu() override;

    /// "<Menu | Tag = %d>".
    std::string getDescription() const override;

    /// initWithArray with no item.
    bool init() override;
    /// The layer's init, enabled, the window's size centred on the window, the items as children with
    /// their index as z-order, colour and opacity cascading, and a swallowing one-by-one touch listener
    /// at the menu's scene-graph priority. False only when the layer's init fails.
    bool initWithArray(const RefVector<MenuItem*>& items);

    /// Stacks the children top to bottom, centred on the menu's origin at x 0, with `padding` points
    /// between neighbours' scaled heights. An empty menu is left as it is.
    void alignItemsVerticallyWithPadding(float padding);

    virtual bool isEnabled() const { return _enabled; }
    /// A disabled menu claims no touch.
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    /// The enabled, visible item under the touch seen through the camera, the last child first (the one
    /// drawn on top wins); null when none is hit.
    virtual MenuItem* getItemForTouch(Touch* touch, const Camera* camera);

    /// Claims the touch when the menu is waiting, visible with its ancestors, enabled, a camera is
    /// visiting and an item is hit; that item is selected.
    bool onTouchBegan(Touch* touch, Event* event) override;
    /// Moves the selection to the item now under the touch (none when it left every item).
    void onTouchMoved(Touch* touch, Event* event) override;
    /// Unselects and activates the selected item. The menu and the item are held for the call: the
    /// item's callback may remove either.
    void onTouchEnded(Touch* touch, Event* event) override;
    /// Unselects the selected item without activating it.
    void onTouchCancelled(Touch* touch, Event* event) override;

    /// Forgets the selected item when it is the child removed.
    void removeChild(Node* child, bool cleanup = true) override;
    /// Forgets the selected item, which goes with the children.
    void removeAllChildrenWithCleanup(bool cleanup) override;
    /// Drops a tracked touch's selection (no activation) before the node exits; the rest of that touch
    /// is ignored, also when the menu is back on the stage before it ends.
    void onExit() override;

    State getState() const { return _state; }
    MenuItem* getSelectedItem() const { return _selectedItem; }

protected:
    Menu() = default;

    bool _enabled = false;
    State _state = State::WAITING;
    // Children of this menu: the child list owns them.
    MenuItem* _selectedItem = nullptr;
    const Camera* _selectedWithCamera = nullptr;
};

} // namespace tessel
