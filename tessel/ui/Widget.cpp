/*
 * Gives scene nodes the behaviour shared by UI controls: touch handling, press looks, sizes and
 * positions relative to a parent, focus and cloning. A touch passes from the listener through a
 * hit test to the highlight, the widget ancestors and the callbacks, and the highlight at release
 * decides between a click and a cancel. Size is held both as _contentSize, which is in effect, and
 * _customSize, which was asked for; percentages are kept in step with the absolute values while
 * the widget is running. Subclasses supply the renderer, its size and the press looks through
 * overridden hooks.
 */
#include "ui/Widget.h"

#include <new>

#include "2d/Camera.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventFocus.h"
#include "base/EventListenerTouchOneByOne.h"
#include "platform/Touch.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "ui/KeepAlive.h"
#include "ui/Layout.h"
#include "ui/LayoutComponent.h"

namespace tessel::ui {

// Shared by all widgets and not retained; the destructor clears it when the focused widget goes
// away.
Widget* Widget::s_focusedWidget = nullptr;

namespace {

/// x / extent, or 0 when the extent is not positive (a parent of no size gives no fraction).
float fractionOf(float value, float extent) {
    return extent > 0.0f ? value / extent : 0.0f;
}

} // namespace

Widget* Widget::create() {
    auto* widget = new (std::nothrow) Widget();
    if (widget != nullptr && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Widget::Widget() = default;

Widget::~Widget() {
    if (_touchListener != nullptr) {
        // The listener's lambdas capture this widget, so it must leave the dispatcher before the
        // widget is gone. The release matches the retain in setTouchEnabled.
        _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
    if (s_focusedWidget == this) {
        s_focusedWidget = nullptr;
    }
    for (auto& [type, parameter] : _layoutParameterDictionary) {
        // Each entry holds one reference, taken by setLayoutParameter.
        parameter->release();
    }
    _layoutParameterDictionary.clear();
}

std::string Widget::getDescription() const {
    return "Widget";
}

// The hooks are called here and not in the constructor, where a subclass's overrides would not yet
// be reached. initRenderer comes first because the press hooks and the size taken by setIgnoreSize
// can depend on the renderer.
bool Widget::init() {
    if (!ProtectedNode::init()) {
        return false;
    }
    initRenderer();
    setBright(true);
    // This default handler is what moves _focused and s_focusedWidget when dispatchFocusEvent
    // runs.
    onFocusChanged = [this](Widget* lost, Widget* gained) { onFocusChange(lost, gained); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreSize(true);
    return true;
}

// --- Looks -------------------------------------------------------------------------------------------

void Widget::setBrightStyle(BrightStyle style) {
    _brightStyle = style;
    switch (style) {
    case BrightStyle::NORMAL:
        onPressStateChangedToNormal();
        break;
    case BrightStyle::HIGHLIGHT:
        onPressStateChangedToPressed();
        break;
    default:
        break;
    }
}

// Also resets the look: enabling returns to the normal style, disabling shows the disabled one.
void Widget::setEnabled(bool enabled) {
    _enabled = enabled;
    setBright(enabled);
}

void Widget::setBright(bool bright) {
    _bright = bright;
    if (_bright) {
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setHighlighted(bool highlighted) {
    // Recorded before the brightness check, because onTouchEnded reads it to choose between click
    // and cancel even when the widget shows its disabled look.
    _highlight = highlighted;
    if (!_bright) {
        onPressStateChangedToDisabled();
        return;
    }
    const BrightStyle wanted = highlighted ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL;
    // Skips the press hooks when the style is unchanged, since onTouchMoved calls this for every
    // move.
    if (_brightStyle != wanted) {
        setBrightStyle(wanted);
    }
}

// --- Touch -------------------------------------------------------------------------------------------

void Widget::setTouchEnabled(bool enabled) {
    // A repeated call must not add a second listener, nor release one that is already gone.
    if (enabled == _touchEnabled) {
        return;
    }
    _touchEnabled = enabled;
    if (enabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        if (_touchListener == nullptr) {
            // Put back to false so that a later disable returns early and does not use the null
            // listener.
            _touchEnabled = false;
            return;
        }
        // The widget's own reference keeps the pointer valid for removal here or in the
        // destructor, whatever the dispatcher does with its own.
        _touchListener->retain();
        _touchListener->setSwallowTouches(true);
        _touchListener->onTouchBegan = [this](Touch* touch, Event* event) {
            return onTouchBegan(touch, event);
        };
        _touchListener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        _touchListener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        _touchListener->onTouchCancelled = [this](Touch* touch, Event* event) {
            onTouchCancelled(touch, event);
        };
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    } else {
        _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
}

bool Widget::isTouchListenerSwallowing() const {
    return _touchListener != nullptr && _touchListener->isSwallowTouches();
}

bool Widget::hitTest(const Vec2& point, const Camera* camera, Vec3* outHitPoint) const {
    const Rect bounds(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return isScreenPointInRect(point, camera, getWorldToNodeTransform(), bounds, outHitPoint);
}

// Finds the nearest clipping layout above, tests the point against it, then goes on from that
// layout to the next. For a button in a clipping list inside a clipping panel, the point must lie
// in the list and in the panel; with no clipping layout above the answer is true.
bool Widget::isClippingParentContainsPoint(const Vec2& point) {
    for (Widget* from = this;;) {
        Layout* clipping = nullptr;
        for (Widget* parent = from->getWidgetParent(); parent != nullptr;
             parent = parent->getWidgetParent()) {
            auto* layout = dynamic_cast<Layout*>(parent);
            if (layout != nullptr && layout->isClippingEnabled()) {
                clipping = layout;
                break;
            }
        }
        if (clipping == nullptr) {
            return true;
        }
        // Outside a camera's visit there is no visiting camera, so the one remembered from the
        // touch's start is used.
        const Camera* camera = Camera::getVisitingCamera();
        if (camera == nullptr) {
            camera = _hittedByCamera;
        }
        if (!clipping->hitTest(point, camera, nullptr)) {
            return false;
        }
        from = clipping;
    }
}

// Looks at the direct parent only and gives null when that is a plain node; findAncestorWidget
// passes over plain nodes to the next widget.
Widget* Widget::getWidgetParent() const {
    return dynamic_cast<Widget*>(_parent);
}

Widget* Widget::findAncestorWidget(Node* node) {
    for (Node* parent = node != nullptr ? node->getParent() : nullptr; parent != nullptr;
         parent = parent->getParent()) {
        if (auto* widget = dynamic_cast<Widget*>(parent)) {
            return widget;
        }
    }
    return nullptr;
}

// Claims the touch when the widget can be reached and the point is inside both it and its clipping
// layouts. Enabled is checked on widget ancestors, visible on every ancestor node, so one hidden
// plain node above is enough to refuse.
bool Widget::onTouchBegan(Touch* touch, Event*) {
    // Callbacks further down may remove the widget; this keeps it alive until the method ends.
    const KeepAlive keep(this);
    // Cleared first, so that a subclass reading it after this call sees the result for this touch
    // and not for the last one.
    _hitted = false;
    bool reachable = isVisible() && isEnabled();
    for (Widget* ancestor = findAncestorWidget(this); reachable && ancestor != nullptr;
         ancestor = findAncestorWidget(ancestor)) {
        reachable = ancestor->isEnabled();
    }
    for (Node* ancestor = _parent; reachable && ancestor != nullptr; ancestor = ancestor->getParent()) {
        reachable = ancestor->isVisible();
    }
    if (reachable) {
        _touchBeganPosition = touch->getLocation();
        const Camera* camera = Camera::getVisitingCamera();
        if (hitTest(_touchBeganPosition, camera, nullptr) &&
            isClippingParentContainsPoint(_touchBeganPosition)) {
            // Remembered so that later moves are tested through the camera that was hit at the
            // start.
            _hittedByCamera = camera;
            _hitted = true;
        }
    }
    if (!_hitted) {
        return false;
    }
    setHighlighted(true);
    if (_propagateTouchEvents) {
        propagateTouchEvent(TouchEventType::BEGAN, this, touch);
    }
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    const KeepAlive keep(this);
    _touchMovePosition = touch->getLocation();
    // The highlight follows the finger: it goes off when the touch leaves the widget and comes
    // back when it returns.
    setHighlighted(hitTest(_touchMovePosition, _hittedByCamera, nullptr));
    if (_propagateTouchEvents) {
        propagateTouchEvent(TouchEventType::MOVED, this, touch);
    }
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    const KeepAlive keep(this);
    _touchEndPosition = touch->getLocation();
    if (_propagateTouchEvents) {
        propagateTouchEvent(TouchEventType::ENDED, this, touch);
    }
    // Read before the next line clears it. Releasing after sliding off gives CANCELED and no
    // click; sliding back in before release gives ENDED and then the click.
    const bool highlighted = _highlight;
    setHighlighted(false);
    if (highlighted) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

// Ends the press without a click, wherever the finger was.
void Widget::onTouchCancelled(Touch*, Event*) {
    const KeepAlive keep(this);
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    Widget* parent = getWidgetParent();
    if (parent == nullptr) {
        return;
    }
    // The parent was not hit itself, so it borrows this widget's camera for the length of the
    // call, for any hit test it makes while handling the event.
    parent->_hittedByCamera = _hittedByCamera;
    parent->interceptTouchEvent(type, sender, touch);
    parent->_hittedByCamera = nullptr;
}

// By default it just passes the event on, so the two methods together climb the chain of widget
// parents. An override that does not call propagateTouchEvent ends the climb.
void Widget::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    propagateTouchEvent(type, sender, touch);
}

// Each copies the callback before calling it: a callback may replace itself.
void Widget::pushDownEvent() {
    const KeepAlive keep(this);
    if (TouchCallback callback = _touchEventCallback) {
        callback(this, TouchEventType::BEGAN);
    }
}

void Widget::moveEvent() {
    const KeepAlive keep(this);
    if (TouchCallback callback = _touchEventCallback) {
        callback(this, TouchEventType::MOVED);
    }
}

void Widget::releaseUpEvent() {
    const KeepAlive keep(this);
    if (TouchCallback callback = _touchEventCallback) {
        callback(this, TouchEventType::ENDED);
    }
    // The click listener is read after the touch callback has run, so one installed or cleared
    // during ENDED takes effect at once.
    if (ClickCallback callback = _clickEventListener) {
        callback(this);
    }
}

void Widget::cancelUpEvent() {
    const KeepAlive keep(this);
    if (TouchCallback callback = _touchEventCallback) {
        callback(this, TouchEventType::CANCELED);
    }
}

// --- Mirroring and scale -----------------------------------------------------------------------------

void Widget::setFlippedX(bool flippedX) {
    // The scale is read under the old flag and written under the new one. At scale 2, flipping
    // stores -2 in the node while getScaleX still returns 2; with the flag changed first, it would
    // read -2, store 2 again and the mirroring would be lost.
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Widget::setFlippedY(bool flippedY) {
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

void Widget::setScaleX(float scaleX) {
    ProtectedNode::setScaleX(_flippedX ? -scaleX : scaleX);
}

float Widget::getScaleX() const {
    const float scale = ProtectedNode::getScaleX();
    return _flippedX ? -scale : scale;
}

void Widget::setScaleY(float scaleY) {
    ProtectedNode::setScaleY(_flippedY ? -scaleY : scaleY);
}

float Widget::getScaleY() const {
    const float scale = ProtectedNode::getScaleY();
    return _flippedY ? -scale : scale;
}

void Widget::setScale(float scale) {
    // Goes through the setters of this class so that a mirrored axis stays mirrored.
    setScaleX(scale);
    setScaleY(scale);
    ProtectedNode::setScaleZ(scale);
}

// Reports the X scale only; Y may differ after setScaleXY.
float Widget::getScale() const {
    return getScaleX();
}

void Widget::setScaleXY(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

// --- Size ----------------------------------------------------------------------------------------------

Size Widget::parentSize() const {
    if (const Widget* parent = getWidgetParent()) {
        return parent->getContentSize();
    }
    return _parent != nullptr ? _parent->getContentSize() : Size::ZERO;
}

// Stores the wanted size and applies either it or the renderer's. With ignore size on, a request
// for 200 x 50 and a renderer of 120 x 24 leave _customSize at 200 x 50 and _contentSize at 120 x
// 24, so the request can be restored later.
void Widget::setContentSize(const Size& contentSize) {
    // An unchanged size stops here, which keeps resizes from repeating down the tree. _customSize
    // is then not touched, so callers that need a certain value there write it themselves.
    if (contentSize.width == _contentSize.width && contentSize.height == _contentSize.height) {
        return;
    }
    ProtectedNode::setContentSize(contentSize);
    _customSize = contentSize;
    if (!_unifySize && _ignoreSize) {
        ProtectedNode::setContentSize(getVirtualRendererSize());
    }
    if (!_usingLayoutComponent && _running) {
        const Size parent = parentSize();
        // Taken from the wanted size: a _customSize 200 wide in a parent 400 wide gives 0.5, even
        // if the renderer's size is in effect.
        _sizePercent.set(fractionOf(_customSize.width, parent.width),
                         fractionOf(_customSize.height, parent.height));
    }
    onSizeChanged();
}

// Before the widget is running the parent's size is not consulted; the fraction is stored, and
// updateSizeAndPosition applies it on entry for the PERCENT size type.
void Widget::setSizePercent(const Vec2& percent) {
    if (_usingLayoutComponent) {
        LayoutComponent* component = getOrCreateLayoutComponent();
        if (component != nullptr) {
            component->setUsingPercentContentSize(true);
            component->setPercentContentSize(percent);
            component->refreshLayout();
        }
        return;
    }
    _sizePercent = percent;
    Size custom = _customSize;
    if (_running) {
        const Size parent = parentSize();
        custom = Size(parent.width * percent.x, parent.height * percent.y);
    }
    setContentSize(_ignoreSize ? getVirtualRendererSize() : custom);
    // Written after setContentSize, which with ignore size on would leave the renderer's size
    // here.
    _customSize = custom;
}

void Widget::setSizeType(SizeType type) {
    _sizeType = type;
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = getOrCreateLayoutComponent()) {
            component->setUsingPercentContentSize(type == SizeType::PERCENT);
        }
    }
}

void Widget::setIgnoreSize(bool ignore) {
    if (_unifySize) {
        setContentSize(_customSize);
        return;
    }
    if (ignore == _ignoreSize) {
        return;
    }
    _ignoreSize = ignore;
    // Turning it off returns to the size last asked for, turning it on takes the renderer's
    // present size.
    setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
}

// Refuses to turn ignore size on while scale 9 is enabled and then leaves the remembered value
// alone; other requests are applied and remembered.
void Widget::setIgnoreSizeUnlessScale9(bool ignore, bool scale9Enabled, bool* previousIgnoreSize) {
    if (scale9Enabled && ignore) {
        return;
    }
    // The qualified name selects this class's version, so an override that forwards to this helper
    // does not end up calling itself.
    Widget::setIgnoreSize(ignore);
    *previousIgnoreSize = ignore;
}

void Widget::applyScale9IgnoreSize(bool scale9Enabled, bool* previousIgnoreSize) {
    if (scale9Enabled) {
        // Read first and stored last, because setIgnoreSize may itself write the same flag through
        // setIgnoreSizeUnlessScale9. Turning scale 9 off later brings this value back.
        const bool ignoreBefore = _ignoreSize;
        setIgnoreSize(false);
        *previousIgnoreSize = ignoreBefore;
    } else {
        setIgnoreSize(*previousIgnoreSize);
    }
}

// For subclasses whose renderer changed: the widget follows the renderer's size when it is unified
// or ignores its own, and otherwise keeps the wanted size.
void Widget::applyContentSize(const Size& rendererSize) {
    setContentSize(_unifySize || _ignoreSize ? rendererSize : _customSize);
}

void Widget::updateSizeAndPosition() {
    updateSizeAndPosition(parentSize());
}

// Brings absolute values and fractions into agreement for a given parent size. ABSOLUTE keeps the
// value and recomputes the fraction, PERCENT the reverse: in a parent of 400 x 300, a size
// fraction of (0.5, 0.1) gives 200 x 30 and a position fraction of (0.25, 0.5) gives (100, 150).
void Widget::updateSizeAndPosition(const Size& parentSize) {
    switch (_sizeType) {
    case SizeType::ABSOLUTE:
        setContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
        _sizePercent.set(fractionOf(_customSize.width, parentSize.width),
                         fractionOf(_customSize.height, parentSize.height));
        break;
    case SizeType::PERCENT: {
        const Size size(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
        setContentSize(_ignoreSize ? getVirtualRendererSize() : size);
        // Set last, since setContentSize may have stored the renderer's size or returned early.
        _customSize = size;
        break;
    }
    }

    Vec2 position = getPosition();
    switch (_positionType) {
    case PositionType::ABSOLUTE:
        if (parentSize.width <= 0.0f || parentSize.height <= 0.0f) {
            _positionPercent.set(0.0f, 0.0f);
        } else {
            _positionPercent.set(position.x / parentSize.width, position.y / parentSize.height);
        }
        break;
    case PositionType::PERCENT:
        position.set(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
        break;
    }
    setPositionXY(position.x, position.y);
}

// Passes the new size down to child widgets, whose own resize calls this again for theirs. With
// the layout component in use this pass is skipped.
void Widget::onSizeChanged() {
    if (_usingLayoutComponent) {
        return;
    }
    // A copy: a child's resize may run code that changes this widget's children.
    const RefVector<Node*> children(_children);
    for (Node* child : children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            widget->updateSizeAndPosition(_contentSize);
        }
    }
}

// --- Position ------------------------------------------------------------------------------------------

void Widget::setPositionXY(float x, float y) {
    // Fractions are recomputed only while running and under a widget parent; for a widget not yet
    // running, onEnter works them out.
    if (!_usingLayoutComponent && _running) {
        if (const Widget* parent = getWidgetParent()) {
            const Size size = parent->getContentSize();
            if (size.width > 0.0f && size.height > 0.0f) {
                _positionPercent.set(x / size.width, y / size.height);
            } else {
                _positionPercent.set(0.0f, 0.0f);
            }
        }
    }
    ProtectedNode::setPositionXY(x, y);
}

void Widget::setPositionPercent(const Vec2& percent) {
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = getOrCreateLayoutComponent()) {
            component->setPositionPercentX(percent.x);
            component->setPositionPercentY(percent.y);
            component->refreshLayout();
        }
        return;
    }
    _positionPercent = percent;
    if (_running) {
        if (const Widget* parent = getWidgetParent()) {
            const Size size = parent->getContentSize();
            // Ends in setPositionXY, which derives the fraction again from the resulting point.
            setPositionXY(size.width * percent.x, size.height * percent.y);
        }
    }
}

// With the layout component in use, the component holds the true value; the member is refreshed
// from it so that a reference can be returned.
const Vec2& Widget::getPositionPercent() {
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = getOrCreateLayoutComponent()) {
            _positionPercent.set(component->getPositionPercentX(), component->getPositionPercentY());
        }
    }
    return _positionPercent;
}

void Widget::setPositionType(PositionType type) {
    _positionType = type;
    if (_usingLayoutComponent) {
        if (LayoutComponent* component = getOrCreateLayoutComponent()) {
            const bool percent = type == PositionType::PERCENT;
            component->setPositionPercentXEnabled(percent);
            component->setPositionPercentYEnabled(percent);
        }
    }
}

float Widget::getLeftBoundary() const {
    // At x 100 with anchor 0.5 and width 80 the left edge is 60 and the right edge 140, in the
    // parent's coordinates. Scale and rotation are not taken into account.
    return getPosition().x - getAnchorPoint().x * _contentSize.width;
}

float Widget::getBottomBoundary() const {
    return getPosition().y - getAnchorPoint().y * _contentSize.height;
}

float Widget::getRightBoundary() const {
    return getLeftBoundary() + _contentSize.width;
}

float Widget::getTopBoundary() const {
    return getBottomBoundary() + _contentSize.height;
}

// --- Layout parameters and component --------------------------------------------------------------------

void Widget::setLayoutParameter(LayoutParameter* parameter) {
    if (parameter == nullptr) {
        return;
    }
    const int key = int(parameter->getLayoutType());
    // Retained before the old one is released, because both may be the same object.
    parameter->retain();
    auto it = _layoutParameterDictionary.find(key);
    if (it != _layoutParameterDictionary.end()) {
        it->second->release();
        it->second = parameter;
    } else {
        _layoutParameterDictionary.emplace(key, parameter);
    }
    _layoutParameterType = parameter->getLayoutType();
}

LayoutParameter* Widget::getLayoutParameter() const {
    return getLayoutParameter(_layoutParameterType);
}

LayoutParameter* Widget::getLayoutParameter(LayoutParameter::Type type) const {
    auto it = _layoutParameterDictionary.find(int(type));
    return it != _layoutParameterDictionary.end() ? it->second : nullptr;
}

LayoutComponent* Widget::getOrCreateLayoutComponent() {
    return LayoutComponent::bindLayoutComponent(this);
}

// --- Focus
// ---------------------------------------------------------------------------------------------------

void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus) {
    if (widgetLostFocus != nullptr) {
        widgetLostFocus->_focused = false;
    }
    if (widgetGetFocus != nullptr) {
        widgetGetFocus->_focused = true;
        s_focusedWidget = widgetGetFocus;
    }
}

// Tells the gaining widget first, then the losing one, then listeners of the focus event. If the
// named loser does not have focus, the widget that really holds it is used, so giving focus to the
// present holder sends nothing.
void Widget::dispatchFocusEvent(Widget* widgetLostFocus, Widget* widgetGetFocus) {
    if (widgetLostFocus != nullptr && !widgetLostFocus->isFocused()) {
        widgetLostFocus = s_focusedWidget;
    }
    if (widgetGetFocus == widgetLostFocus) {
        return;
    }
    if (widgetGetFocus != nullptr) {
        if (FocusChangedCallback callback = widgetGetFocus->onFocusChanged) {
            callback(widgetLostFocus, widgetGetFocus);
        }
    }
    if (widgetLostFocus != nullptr) {
        if (FocusChangedCallback callback = widgetLostFocus->onFocusChanged) {
            callback(widgetLostFocus, widgetGetFocus);
        }
    }
    EventFocus event(widgetLostFocus, widgetGetFocus);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

// The widget's own hook has the first say. Otherwise a focused widget or a layout asks the parent
// layout; a layout without one searches its own children's side, and if none of this applies focus
// stays at the current widget.
Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (onNextFocusedWidget && onNextFocusedWidget(direction) != nullptr) {
        Widget* next = onNextFocusedWidget(direction);
        dispatchFocusEvent(this, next);
        return next;
    }
    auto* currentLayout = dynamic_cast<Layout*>(current);
    if (_focused || currentLayout != nullptr) {
        if (auto* parentLayout = dynamic_cast<Layout*>(_parent)) {
            return parentLayout->findNextFocusedWidget(direction, current);
        }
        if (currentLayout != nullptr) {
            return currentLayout->findNextFocusedWidget(direction, current);
        }
    }
    return current;
}

// --- Cloning
// -----------------------------------------------------------------------------------------------------

Widget* Widget::cloneOf(Widget* model) {
    Widget* copy = model->createCloneInstance();
    if (copy == nullptr) {
        return nullptr;
    }
    copy->copyProperties(model);
    copy->copyClonedWidgetChildren(model);
    return copy;
}

Widget* Widget::clone() {
    return cloneOf(this);
}

Widget* Widget::createCloneInstance() {
    return Widget::create();
}

void Widget::copySpecialProperties(Widget*) {}

void Widget::copyClonedWidgetChildren(Widget* model) {
    // A copied list, so the loop does not depend on the model's list staying unchanged. Children
    // that are not widgets are left out of the clone.
    const RefVector<Node*> children(model->getChildren());
    for (Node* child : children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            if (Widget* copy = cloneOf(widget)) {
                addChild(copy);
            }
        }
    }
}

void Widget::copyProperties(Widget* model) {
    if (model == nullptr) {
        return;
    }
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    // Must follow setEnabled, which sets brightness to the enabled state; a widget that is enabled
    // but not bright would otherwise come out bright.
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    _actionTag = model->_actionTag;
    // Assigned directly, because setIgnoreSize would resize the clone at once. The size set next
    // depends on this flag.
    _ignoreSize = model->_ignoreSize;
    setContentSize(model->getContentSize());
    // Restored after setContentSize, which has just stored the model's actual size as the wanted
    // one.
    _customSize = model->_customSize;
    _sizeType = model->_sizeType;
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    setPositionXY(model->getPosition().x, model->getPosition().y);
    setAnchorPoint(model->getAnchorPoint());
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    // The scales above were read without mirroring; setFlippedX now negates the stored value and
    // leaves the reported scale equal to the model's.
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    _touchEventCallback = model->_touchEventCallback;
    _clickEventListener = model->_clickEventListener;
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    _propagateTouchEvents = model->_propagateTouchEvents;

    // The subclass's copy runs when size, scale and callbacks are already in place, but before the
    // layout parameters are cloned.
    copySpecialProperties(model);

    // The source's current kind goes last, so that it is the clone's current kind too.
    for (const auto& [type, parameter] : model->_layoutParameterDictionary) {
        if (parameter->getLayoutType() != model->_layoutParameterType) {
            setLayoutParameter(parameter->clone());
        }
    }
    if (LayoutParameter* current = model->getLayoutParameter()) {
        setLayoutParameter(current->clone());
    }
}

// --- Lifecycle and drawing
// -----------------------------------------------------------------------------------

void Widget::onEnter() {
    if (!_usingLayoutComponent) {
        // Resolves fractions against the parent the widget now has, before the base class's entry
        // work runs.
        updateSizeAndPosition();
    }
    ProtectedNode::onEnter();
}

void Widget::onExit() {
    // Subclasses that need update must schedule it again in onEnter.
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    // Pending renderer layout is settled just before drawing; a hidden widget keeps its changes
    // pending until it is shown.
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

// Sets both to their present values, so that the setters' work on the displayed values is done
// again.
void Widget::refreshDisplayedColorAndOpacity() {
    setColor(getColor());
    setOpacity(getOpacity());
}

GLProgramState* Widget::getNormalGLProgramState() {
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionTextureColorNoMVP);
}

GLProgramState* Widget::getGrayGLProgramState() {
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNameUIGrayScale);
}

} // namespace tessel::ui
