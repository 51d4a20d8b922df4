/*
 * Shows one page out of a row placed side by side, moving the pages themselves instead of a
 * container. doLayout places them around _curPageIndex; a drag shifts them through handleMoveLogic
 * and scrollPages, and the release picks a page, which scrollToPage turns into an animation played
 * by update. When that ends, pageTurningEvent tells the listeners. Touches arrive on the view
 * itself or from a child through interceptTouchEvent, and _isInterceptTouch keeps a drag from
 * being applied by both.
 */
#include "ui/PageView.h"

#include <cmath>
#include <new>

#include "base/ObjectFactory.h"
#include "platform/Touch.h"
#include "ui/KeepAlive.h"

namespace tessel::ui {

namespace {

// Every page animation lasts this long, whatever the distance.
constexpr float kPageTurnSeconds = 0.2f;

Ref* createPageView() {
    return PageView::create();
}
const ObjectFactory::TypeEntry s_pageViewType("PageView", &createPageView);

} // namespace

PageView::PageView() = default;

PageView::~PageView() = default;

PageView* PageView::create() {
    auto* view = new (std::nothrow) PageView();
    if (view != nullptr && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

std::string PageView::getDescription() const {
    return "PageView";
}

bool PageView::init() {
    if (!Layout::init()) {
        return false;
    }
    setTouchEnabled(true);
    setClippingEnabled(true);
    return true;
}

void PageView::onEnter() {
    Layout::onEnter();
    scheduleUpdate();
}

void PageView::update(float dt) {
    if (_isAutoScrolling) {
        autoScroll(dt);
    }
}

// --- Pages -----------------------------------------------------------------------------------------------

void PageView::addPage(Widget* page) {
    if (page == nullptr || _pages.contains(page)) {
        return;
    }
    addChild(page);
    _pages.pushBack(page);
    if (_curPageIndex == -1) {
        _curPageIndex = 0;
    }
    _doLayoutDirty = true;
}

Widget* PageView::getPage(std::ptrdiff_t index) const {
    if (index < 0 || size_t(index) >= _pages.size()) {
        return nullptr;
    }
    return _pages.at(size_t(index));
}

// Switches without animation or turning event: the next doLayout puts the page at 0 and stops a
// running scroll.
void PageView::setCurPageIndex(std::ptrdiff_t index) {
    if (index < 0 || size_t(index) >= _pages.size()) {
        return;
    }
    _curPageIndex = index;
    _doLayoutDirty = true;
}

void PageView::setCustomScrollThreshold(float threshold) {
    _customScrollThreshold = threshold;
    // From now on handleReleaseLogic keeps this value instead of setting half the width at each
    // release.
    _usingCustomScrollThreshold = true;
}

void PageView::removeChild(Node* child, bool cleanup) {
    auto* page = dynamic_cast<Widget*>(child);
    if (page != nullptr && _pages.contains(page)) {
        // Keep the page alive until the node removal below is done with it.
        const KeepAlive keep(page);
        _pages.eraseObject(page);
        // Done before the node goes, so neither boundary pointer is left on a page that may be
        // destroyed.
        updateBoundaryPages();
        Layout::removeChild(child, cleanup);
        return;
    }
    Layout::removeChild(child, cleanup);
}

void PageView::removeAllChildrenWithCleanup(bool cleanup) {
    _pages.clear();
    updateBoundaryPages();
    Layout::removeAllChildrenWithCleanup(cleanup);
}

void PageView::setLayoutType(Type) {}

// --- Layout ----------------------------------------------------------------------------------------------

void PageView::onSizeChanged() {
    Layout::onSizeChanged();
    _rightBoundary = _contentSize.width;
    _doLayoutDirty = true;
}

void PageView::updateBoundaryPages() {
    _leftBoundaryChild = _pages.empty() ? nullptr : _pages.front();
    _rightBoundaryChild = _pages.empty() ? nullptr : _pages.back();
}

void PageView::updateAllPagesPosition() {
    if (_pages.empty()) {
        _curPageIndex = -1;
        return;
    }
    // Removals can leave the index past the end; the last page then becomes the current one.
    if (_curPageIndex >= std::ptrdiff_t(_pages.size())) {
        _curPageIndex = std::ptrdiff_t(_pages.size()) - 1;
    }
    // The pages are put in their final places below, and a running animation would push them off
    // again.
    _isAutoScrolling = false;
    const float width = _contentSize.width;
    for (size_t i = 0; i < _pages.size(); ++i) {
        // At width 320 with page 1 current, pages 0 to 2 get -320, 0 and 320. The cast keeps the
        // subtraction signed for pages to the left.
        _pages.at(i)->setPositionXY(width * float(std::ptrdiff_t(i) - _curPageIndex), 0.0f);
    }
}

void PageView::updateAllPagesSize() {
    for (Widget* page : _pages) {
        page->setContentSize(_contentSize);
    }
}

void PageView::doLayout() {
    if (!_doLayoutDirty) {
        return;
    }
    updateAllPagesPosition();
    updateAllPagesSize();
    updateBoundaryPages();
    _doLayoutDirty = false;
}

// --- Moving the pages ------------------------------------------------------------------------------------

void PageView::movePages(const Vec2& offset) {
    for (Widget* page : _pages) {
        page->setPositionVec(page->getPosition() + offset);
    }
}

// Shifts the pages, stops at the ends of the row and returns false there. With the right limit at
// 320, the last page's right edge at 330 and an offset of -25, the edge would land at 305, so the
// move is cut to -10. The last swipe direction, not the offset's sign, picks the end to check.
bool PageView::scrollPages(const Vec2& offset) {
    if (_pages.empty() || _leftBoundaryChild == nullptr || _rightBoundaryChild == nullptr) {
        return false;
    }
    if (_touchMoveDirection == Way::LEFT) {
        const float rightEdge = _rightBoundaryChild->getRightBoundary();
        if (rightEdge + offset.x <= _rightBoundary) {
            movePages(Vec2(_rightBoundary - rightEdge, 0.0f));
            return false;
        }
    } else {
        const float leftEdge = _leftBoundaryChild->getLeftBoundary();
        if (leftEdge + offset.x >= _leftBoundary) {
            movePages(Vec2(_leftBoundary - leftEdge, 0.0f));
            return false;
        }
    }
    movePages(offset);
    return true;
}

// Sets up the move that brings the page to x = 0: a page at 320 gives distance -320, direction
// LEFT and speed 320 / 0.2 = 1600. The index changes at once, before the pages move. A page
// already at 0 still gets a scroll, which ends at the next update and sends a turning event.
void PageView::scrollToPage(std::ptrdiff_t index) {
    Widget* page = getPage(index);
    if (page == nullptr) {
        return;
    }
    _curPageIndex = index;
    const float x = page->getPositionX();
    _autoScrollDistance = -x;
    _autoScrollDirection = x < 0.0f ? Way::RIGHT : Way::LEFT;
    _autoScrollSpeed = std::fabs(_autoScrollDistance) / kPageTurnSeconds;
    _isAutoScrolling = true;
}

// _autoScrollDistance is the signed rest of the way and runs to 0: from -320 at speed 1600, a dt
// of 0.05 moves by -80 and leaves -240. The last step takes just what is left, so a long frame
// does not overshoot.
void PageView::autoScroll(float dt) {
    const float step = _autoScrollSpeed * dt;
    float move = 0.0f;
    bool ended = false;
    if (_autoScrollDirection == Way::LEFT) {
        if (_autoScrollDistance + step >= 0.0f) {
            move = _autoScrollDistance;
            _autoScrollDistance = 0.0f;
            ended = true;
        } else {
            _autoScrollDistance += step;
            move = -step;
        }
    } else {
        if (_autoScrollDistance - step <= 0.0f) {
            move = _autoScrollDistance;
            _autoScrollDistance = 0.0f;
            ended = true;
        } else {
            _autoScrollDistance -= step;
            move = step;
        }
    }
    // Cleared before the event goes out, so a scroll that a handler starts with scrollToPage is
    // not switched off again.
    if (ended) {
        _isAutoScrolling = false;
    }
    scrollPages(Vec2(move, 0.0f));
    if (ended) {
        pageTurningEvent();
    }
}

void PageView::pageTurningEvent() {
    // A handler may release the view or replace a callback, so the view is held and the callbacks
    // are called through local copies.
    const KeepAlive keep(this);
    if (_pageViewEventListener != nullptr && _pageViewEventSelector != nullptr) {
        (_pageViewEventListener->*_pageViewEventSelector)(this, int(EventType::TURNING));
    }
    // This is the view's own _eventCallback, which hides the one in Widget called after it.
    if (PageViewCallback callback = _eventCallback) {
        callback(this, EventType::TURNING);
    }
    if (EventCallback callback = Widget::_eventCallback) {
        callback(this, int(EventType::TURNING));
    }
}

// --- Touches ---------------------------------------------------------------------------------------------

void PageView::handleMoveLogic(Touch* touch) {
    const float offset = touch->getLocation().x - touch->getPreviousLocation().x;
    // A step without horizontal change keeps the last direction, which scrollPages still reads.
    if (offset < 0.0f) {
        _touchMoveDirection = Way::LEFT;
    } else if (offset > 0.0f) {
        _touchMoveDirection = Way::RIGHT;
    }
    scrollPages(Vec2(offset, 0.0f));
}

// Decides by how far the current page was dragged. At width 320 without a custom threshold the
// limit is 160: at -170 the next page follows, at 170 the previous one, and at -100 the current
// page slides back.
void PageView::handleReleaseLogic(Touch*) {
    Widget* current = getPage(_curPageIndex);
    if (current == nullptr) {
        return;
    }
    const float x = current->getPositionX();
    if (!_usingCustomScrollThreshold) {
        _customScrollThreshold = _contentSize.width / 2.0f;
    }
    const float threshold = _customScrollThreshold;
    const std::ptrdiff_t last = std::ptrdiff_t(_pages.size()) - 1;
    if (x <= -threshold) {
        if (_curPageIndex >= last) {
            scrollPages(Vec2(x, 0.0f));
        } else {
            scrollToPage(_curPageIndex + 1);
        }
    } else if (x >= threshold) {
        if (_curPageIndex <= 0) {
            scrollPages(Vec2(x, 0.0f));
        } else {
            scrollToPage(_curPageIndex - 1);
        }
    } else {
        scrollToPage(_curPageIndex);
    }
}

bool PageView::onTouchBegan(Touch* touch, Event* event) {
    return Layout::onTouchBegan(touch, event);
}

void PageView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    if (!_isInterceptTouch) {
        handleMoveLogic(touch);
    }
}

void PageView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    if (!_isInterceptTouch) {
        handleReleaseLogic(touch);
    }
    _isInterceptTouch = false;
}

void PageView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    if (!_isInterceptTouch) {
        handleReleaseLogic(touch);
    }
    _isInterceptTouch = false;
}

void PageView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(type, sender, touch);
        return;
    }
    const Vec2 location = touch->getLocation();
    switch (type) {
    case TouchEventType::BEGAN:
        _touchBeganPosition = location;
        _isInterceptTouch = true;
        break;
    case TouchEventType::MOVED:
        _touchMovePosition = location;
        // The total travel decides whether the drag takes over from the child, but handleMoveLogic
        // shifts by the latest step alone, so the pages do not jump when the limit is crossed.
        if (std::fabs(sender->getTouchBeganPosition().x - location.x) > _childFocusCancelOffset) {
            sender->setHighlighted(false);
            handleMoveLogic(touch);
        }
        break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        _touchEndPosition = location;
        handleReleaseLogic(touch);
        // When the child's listener does not swallow the touch, the flag stays up, so an
        // onTouchEnded following on this view skips a second release and then clears it.
        if (sender->isTouchListenerSwallowing()) {
            _isInterceptTouch = false;
        }
        break;
    }
}

// --- Cloning ---------------------------------------------------------------------------------------------

Widget* PageView::createCloneInstance() {
    return PageView::create();
}

void PageView::copyClonedWidgetChildren(Widget* widget) {
    auto* model = dynamic_cast<PageView*>(widget);
    if (model == nullptr) {
        return;
    }
    for (Widget* page : model->_pages) {
        // addPage ignores null, so a page that cannot be cloned is left out.
        addPage(page->clone());
    }
}

void PageView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<PageView*>(widget);
    if (model == nullptr) {
        return;
    }
    Layout::copySpecialProperties(widget);
    _eventCallback = model->_eventCallback;
    Widget::_eventCallback = model->Widget::_eventCallback;
    _pageViewEventListener = model->_pageViewEventListener;
    _pageViewEventSelector = model->_pageViewEventSelector;
    _usingCustomScrollThreshold = model->_usingCustomScrollThreshold;
    _customScrollThreshold = model->_customScrollThreshold;
}

} // namespace tessel::ui
