/*
 * Builds a menu as a layer of child items and leads one touch at a time through them. The
 * factories all end in createWithArray, and initWithArray sets the menu up and switches its touch
 * listener on last. onTouchBegan moves the state from WAITING to TRACKING_TOUCH; the later phases
 * return at once in any other state, and an end, a cancel or leaving the stage goes back to
 * WAITING. The selected item is a bare pointer, so both removal methods clear it before the
 * children go.
 */
#include "2d/Menu.h"

#include <cstdio>
#include <new>

#include "2d/Camera.h"
#include "2d/MenuItem.h"
#include "base/Director.h"
#include "platform/Touch.h"

namespace tessel {

Menu* Menu::create() {
    // The null is the named first item, so createWithItem's loop ends before it reads from the
    // empty argument list.
    return createWithItems(nullptr);
}

Menu* Menu::createWithItems(MenuItem* item, ...) {
    va_list args;
    va_start(args, item);
    Menu* menu = createWithItem(item, args);
    va_end(args);
    return menu;
}

Menu* Menu::createWithItem(MenuItem* item, va_list args) {
    RefVector<MenuItem*> items;
    // The terminator must be a null of pointer type: va_arg reads a pointer here, which a plain
    // integer 0 need not fill.
    for (MenuItem* next = item; next != nullptr; next = va_arg(args, MenuItem*)) {
        items.pushBack(next);
    }
    return createWithArray(items);
}

Menu* Menu::createWithArray(const RefVector<MenuItem*>& items) {
    auto* menu = new (std::nothrow) Menu();
    if (menu && menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

// The Node destructor removes the touch listener and releases the items.
Menu::~Menu() = default;

std::string Menu::getDescription() const {
    char text[48];
    std::snprintf(text, sizeof(text), "<Menu | Tag = %d>", _tag);
    return text;
}

bool Menu::init() {
    return initWithArray(RefVector<MenuItem*>());
}

bool Menu::initWithArray(const RefVector<MenuItem*>& items) {
    if (!Layer::init()) {
        return false;
    }
    _enabled = true;
    const Size& winSize = _director->getWinSize();
    // With the anchor ignored, the position names the place of the menu's own origin: in a 960 x
    // 640 window it lies at (480, 320).
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(winSize);
    setPositionXY(winSize.width / 2, winSize.height / 2);
    int z = 0;
    for (MenuItem* item : items) {
        addChildWithZ(item, z++);
    }
    _selectedItem = nullptr;
    _state = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    // Mode and swallowing are set before touch is enabled; changed afterwards, each would make the
    // listener again.
    setTouchMode(TouchMode::ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    if (_children.empty()) {
        return;
    }
    // Starting at -padding cancels the one gap too many. Two items 40 high with padding 10 give
    // -10 + 50 + 50 = 90, so y starts at 45 and the items are placed at 25 and -25.
    float height = -padding;
    for (const Node* child : _children) {
        height += child->getContentSize().height * child->getScaleY() + padding;
    }
    float y = height / 2;
    for (Node* child : _children) {
        const float scaledHeight = child->getContentSize().height * child->getScaleY();
        child->setPositionXY(0, y - scaledHeight / 2);
        y -= scaledHeight + padding;
    }
}

MenuItem* Menu::getItemForTouch(Touch* touch, const Camera* camera) {
    const Vec2 location = touch->getLocation();
    // The backward walk relies on the order sortAllChildren gave the list; a changed z-order
    // counts once the list is sorted again.
    for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item == nullptr || !item->isVisible() || !item->isEnabled()) {
            continue;
        }
        // The rectangle is in the item's own space, so the inverse transform takes care of its
        // scale and rotation.
        const Rect bounds(Vec2::ZERO, item->getContentSize());
        if (isScreenPointInRect(location, camera, item->getWorldToNodeTransform(), bounds, nullptr)) {
            return item;
        }
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    const Camera* camera = Camera::getVisitingCamera();
    // A second finger is refused here, since the first one has already moved the state on.
    if (_state != State::WAITING || !_visible || !_enabled || camera == nullptr) {
        return false;
    }
    // Hiding an ancestor leaves this menu's own flag set, so the whole chain is checked.
    for (Node* ancestor = _parent; ancestor != nullptr; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) {
            return false;
        }
    }
    _selectedItem = getItemForTouch(touch, camera);
    if (_selectedItem == nullptr) {
        return false;
    }
    _state = State::TRACKING_TOUCH;
    // Kept so that later moves are tested through the camera the touch began under, whichever
    // camera is visiting by then.
    _selectedWithCamera = camera;
    _selectedItem->selected();
    return true;
}

// The later phases act only on a touch still tracked: onExit drops it, and its phases may go on reaching
// the listener once the menu is back on the stage.
void Menu::onTouchMoved(Touch* touch, Event*) {
    if (_state != State::TRACKING_TOUCH) {
        return;
    }
    MenuItem* current = getItemForTouch(touch, _selectedWithCamera);
    if (current == _selectedItem) {
        return;
    }
    if (_selectedItem != nullptr) {
        _selectedItem->unselected();
    }
    _selectedItem = current;
    if (_selectedItem != nullptr) {
        _selectedItem->selected();
    }
}

void Menu::onTouchEnded(Touch*, Event*) {
    if (_state != State::TRACKING_TOUCH) {
        return;
    }
    // The item's callback may remove this menu from the scene, or the item from this menu.
    retain();
    // The local pointer outlives the member, which removeChild clears if the callback takes the
    // item out.
    if (MenuItem* item = _selectedItem) {
        item->retain();
        item->unselected();
        item->activate();
        item->release();
    }
    _state = State::WAITING;
    _selectedWithCamera = nullptr;
    release();
}

void Menu::onTouchCancelled(Touch*, Event*) {
    if (_state != State::TRACKING_TOUCH) {
        return;
    }
    retain();
    if (_selectedItem != nullptr) {
        _selectedItem->unselected();
    }
    _state = State::WAITING;
    release();
}

void Menu::removeChild(Node* child, bool cleanup) {
    // Cleared before the base call, which may release the last reference to the item. Tracking
    // goes on, so a later move can select another item.
    if (_selectedItem != nullptr && dynamic_cast<MenuItem*>(child) == _selectedItem) {
        _selectedItem = nullptr;
    }
    Layer::removeChild(child, cleanup);
}

void Menu::removeAllChildrenWithCleanup(bool cleanup) {
    _selectedItem = nullptr;
    Layer::removeAllChildrenWithCleanup(cleanup);
}

void Menu::onExit() {
    if (_state == State::TRACKING_TOUCH) {
        if (_selectedItem != nullptr) {
            _selectedItem->unselected();
            _selectedItem = nullptr;
        }
        _state = State::WAITING;
        _selectedWithCamera = nullptr;
    }
    Layer::onExit();
}

} // namespace tessel
