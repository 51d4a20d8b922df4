/*
 * Scrolls a container of children behind a clipped view, by finger, by code or by timed glide.
 * Touches arrive either directly or through a child widget that forwards them, and both routes
 * meet in the press, move and release handlers. A release starts a bounce back or an inertia
 * glide, which update() then advances frame by frame. Each move of the container ends in
 * setInnerContainerPosition, which raises the events and marks the cached overshoot stale; code
 * that changes the container's size or the view's edges has to mark it too. Child and layout calls
 * are forwarded to the container, so it must exist before they are used.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

#include "2d/TweenFunction.h"
#include "base/Director.h"
#include "base/ObjectFactory.h"
#include "platform/GLView.h"
#include "platform/Touch.h"
#include "ui/Helper.h"
#include "ui/KeepAlive.h"
#include "ui/ScrollViewBar.h"
#include "ui/ScrollViewContainer.h"

namespace tessel::ui {

namespace {

// The container sits below the bars, so the scroll bars are drawn over the content.
constexpr int kContainerZOrder = 1;
constexpr int kContainerTag = 1;
constexpr int kScrollBarZOrder = 2;
// The drag samples that feed the inertia, and the span past which the finger counts as having rested.
constexpr size_t kTouchMoveSampleCount = 5;
constexpr float kInertiaSampleSpanSeconds = 0.1f;
// Glide distance per unit of release speed: 1000 points per second gives a glide of 700 points.
constexpr float kInertiaDistanceFactor = 0.7f;
constexpr float kBounceBackSeconds = 1.0f;
// While braking out of bounds the clock runs 20 times faster and only 5 % of the path is travelled.
constexpr float kBrakingFactor = 0.05f;

Ref* createScrollView() {
    return ScrollView::create();
}
const ObjectFactory::TypeEntry s_scrollViewType("ScrollView", &createScrollView);

// The steady clock never runs backwards, so a change of the system time cannot produce a negative
// interval between two drag samples.
int64_t steadyMilliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

// A function-local static is built on first use, so the clock can be set or read without depending
// on the initialisation order of other globals.
ScrollView::SampleClock& sampleClock() {
    static ScrollView::SampleClock clock;
    return clock;
}

} // namespace

ScrollView::ScrollView() = default;

// Allocation failure and a failed init() both end in null; deleting a null pointer does nothing,
// so one path serves both.
ScrollView* ScrollView::create() {
    auto* view = new (std::nothrow) ScrollView();
    if (view != nullptr && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

std::string ScrollView::getDescription() const {
    return "ScrollView";
}

// The clock is shared by all scroll views, not kept per instance. Passing an empty function brings
// back the steady clock.
void ScrollView::setSampleClock(const SampleClock& clock) {
    sampleClock() = clock;
}

int64_t ScrollView::sampleTimeMs() {
    const SampleClock& clock = sampleClock();
    return clock ? clock() : steadyMilliseconds();
}

// Layout::init() has to come first: the lines after it use _innerContainer, which is set in
// initRenderer().
bool ScrollView::init() {
    if (!Layout::init()) {
        return false;
    }
    setTouchEnabled(true);
    setPropagateTouchEvents(false);
    setClippingEnabled(true);
    _innerContainer->setTouchEnabled(false);
    // The flag may already be true from its default, and setScrollBarEnabled(true) would then
    // return early, so the first bars are added directly.
    if (_scrollBarEnabled) {
        addScrollBars();
    }
    return true;
}

void ScrollView::initRenderer() {
    Layout::initRenderer();
    _innerContainer = ScrollViewContainer::create(this);
    _innerContainer->setColor(ColorRGB{255, 255, 255});
    _innerContainer->setOpacity(255);
    _innerContainer->setCascadeColorEnabled(true);
    _innerContainer->setCascadeOpacityEnabled(true);
    // Added as a protected child because this class's addChild() forwards to the container, which
    // would make the container its own child.
    addProtectedChildWithTag(_innerContainer, kContainerZOrder, kContainerTag);
}

void ScrollView::onEnter() {
    Layout::onEnter();
    scheduleUpdate();
}

void ScrollView::update(float dt) {
    if (_autoScrolling) {
        processAutoScrolling(dt);
    }
}

// --- Set-up ----------------------------------------------------------------------------------------------

void ScrollView::setDirection(Direction direction) {
    // The direction decides which bars exist, and addScrollBars() only fills empty slots, so the
    // old bars are removed first. The bars are new objects: width and auto-hide settings made on
    // the old ones are not carried over.
    _direction = direction;
    if (_scrollBarEnabled) {
        removeScrollBars();
        addScrollBars();
    }
}

const Size& ScrollView::getInnerContainerSize() const {
    return _innerContainer->getContentSize();
}

const Vec2& ScrollView::getInnerContainerPosition() const {
    return _innerContainer->getPosition();
}

// Takes the new size as the right and top edges, grows the container to at least the view, and
// returns it to the top left. With a view 200 high and a container 500 high, y becomes 200 - 500 =
// -300, which puts the top of a container anchored at its lower left at 200.
void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    _topBoundary = _contentSize.height;
    _rightBoundary = _contentSize.width;
    const Size& inner = _innerContainer->getContentSize();
    _innerContainer->setContentSize(
        Size(std::max(inner.width, _contentSize.width), std::max(inner.height, _contentSize.height)));
    // Marked here as well because setInnerContainerPosition() returns early for an unchanged
    // position, while the edges may have changed all the same.
    _outOfBoundaryAmountDirty = true;
    setInnerContainerPosition(Vec2(0.0f, _contentSize.height - _innerContainer->getContentSize().height));
}

// Resizes around the top edge, then clamps. With a view 200 high and a container growing from 500
// to 800 at y = -300, the offset is 500 - 800 = -300, so y becomes -600 and the top stays at 200.
// A size smaller than the view is raised to the view's size.
void ScrollView::setInnerContainerSize(const Size& size) {
    const Size oldSize = _innerContainer->getContentSize();
    const Size newSize(std::max(size.width, _contentSize.width), std::max(size.height, _contentSize.height));
    _innerContainer->setContentSize(newSize);
    _outOfBoundaryAmountDirty = true;

    // Keep the top edge where it was; the right edge too when it now lies inside the view.
    Vec2 offset(0.0f, oldSize.height - newSize.height);
    // The right edge is read after the resize. In a view 100 wide, a container at x = -300
    // shrinking from 400 to 250 has its right edge at -50, so x moves by 400 - 250 = 150 and that
    // edge returns to 100.
    if (_innerContainer->getRightBoundary() <= _contentSize.width) {
        offset.x = oldSize.width - newSize.width;
    }
    if (offset.x != 0.0f || offset.y != 0.0f) {
        setInnerContainerPosition(_innerContainer->getPosition() + offset);
    }

    // Pull the container back to the view's edges; each test uses the edges before this step.
    Vec2 position = _innerContainer->getPosition();
    const Vec2& anchor = _innerContainer->getAnchorPoint();
    const float left = _innerContainer->getLeftBoundary();
    const float right = _innerContainer->getRightBoundary();
    const float bottom = _innerContainer->getBottomBoundary();
    const float top = _innerContainer->getTopBoundary();
    // These formulas put an edge exactly on the view's edge for whatever anchor the container has:
    // its left edge lies anchor.x * width to the left of its position.
    if (left > 0.0f) {
        position.x = anchor.x * newSize.width;
    }
    if (right < _contentSize.width) {
        position.x = _contentSize.width - (1.0f - anchor.x) * newSize.width;
    }
    if (bottom > 0.0f) {
        position.y = anchor.y * newSize.height;
    }
    if (top < _contentSize.height) {
        position.y = _contentSize.height - (1.0f - anchor.y) * newSize.height;
    }
    setInnerContainerPosition(position);

    // The bars depend on the container's size too, and setInnerContainerPosition() does not notify
    // them, so they are refreshed here even when the position did not change.
    for (ScrollViewBar* bar : {_verticalScrollBar, _horizontalScrollBar}) {
        if (bar != nullptr) {
            bar->onScrolled(Vec2::ZERO);
        }
    }
}

// Sets the position as given, without clamping, and raises the events. The scroll bars are not
// told; moveInnerContainerTo() does that. An unchanged position raises nothing.
void ScrollView::setInnerContainerPosition(const Vec2& position) {
    if (position == _innerContainer->getPosition()) {
        return;
    }
    _innerContainer->setPositionVec(position);
    // Must precede the edge tests below, which would otherwise read the overshoot of the previous
    // position.
    _outOfBoundaryAmountDirty = true;
    // A bounce event goes out for each move that leaves the container past an edge, not just for
    // the first one; past a corner, two go out.
    if (_bounceEnabled) {
        for (MoveDirection edge :
             {MoveDirection::TOP, MoveDirection::BOTTOM, MoveDirection::LEFT, MoveDirection::RIGHT}) {
            if (isOutOfBoundary(edge)) {
                processScrollEvent(edge, true);
            }
        }
    }
    // A handler may release this view or replace its callback. The guard spans both calls, and
    // each callback is copied to a local so that the running function outlives a replacement.
    const KeepAlive keep(this);
    if (ScrollViewCallback callback = _eventCallback) {
        callback(this, EventType::CONTAINER_MOVED);
    }
    if (EventCallback callback = Widget::_eventCallback) {
        callback(this, int(EventType::CONTAINER_MOVED));
    }
}

// --- Boundaries ------------------------------------------------------------------------------------------

Vec2 ScrollView::getHowMuchOutOfBoundary(const Vec2& addition) {
    const bool zeroAddition = addition.x == 0.0f && addition.y == 0.0f;
    // Only the answer for the present position is cached; a trial addition is computed afresh and
    // leaves the cache alone.
    if (zeroAddition && !_outOfBoundaryAmountDirty) {
        return _outOfBoundaryAmount;
    }
    const float left = _innerContainer->getLeftBoundary() + addition.x;
    const float right = _innerContainer->getRightBoundary() + addition.x;
    const float bottom = _innerContainer->getBottomBoundary() + addition.y;
    const float top = _innerContainer->getTopBoundary() + addition.y;
    Vec2 amount;
    if (left > _leftBoundary) {
        amount.x = _leftBoundary - left;
    } else if (right < _rightBoundary) {
        amount.x = _rightBoundary - right;
    }
    if (top < _topBoundary) {
        amount.y = _topBoundary - top;
    } else if (bottom > _bottomBoundary) {
        amount.y = _bottomBoundary - bottom;
    }
    if (zeroAddition) {
        _outOfBoundaryAmount = amount;
        _outOfBoundaryAmountDirty = false;
    }
    return amount;
}

// The sign names the edge because the amount points back to it: a container whose top has dropped
// below the view's top needs a positive y.
bool ScrollView::isOutOfBoundary(MoveDirection edge) {
    const Vec2 amount = getHowMuchOutOfBoundary();
    switch (edge) {
    case MoveDirection::TOP:
        return amount.y > 0.0f;
    case MoveDirection::BOTTOM:
        return amount.y < 0.0f;
    case MoveDirection::LEFT:
        return amount.x < 0.0f;
    case MoveDirection::RIGHT:
        return amount.x > 0.0f;
    }
    return false;
}

// --- Scroll bars -----------------------------------------------------------------------------------------

void ScrollView::setScrollBarEnabled(bool enabled) {
    // An unchanged value keeps the present bars together with their settings.
    if (enabled == _scrollBarEnabled) {
        return;
    }
    if (_scrollBarEnabled) {
        removeScrollBars();
    }
    _scrollBarEnabled = enabled;
    if (_scrollBarEnabled) {
        addScrollBars();
    }
}

// Each test excludes just the opposite axis, so BOTH and NONE get two bars. A bar that already
// exists is kept.
void ScrollView::addScrollBars() {
    if (_direction != Direction::HORIZONTAL && _verticalScrollBar == nullptr) {
        _verticalScrollBar = ScrollViewBar::create(this, Direction::VERTICAL);
        if (_verticalScrollBar != nullptr) {
            addProtectedChildWithZ(_verticalScrollBar, kScrollBarZOrder);
        }
    }
    if (_direction != Direction::VERTICAL && _horizontalScrollBar == nullptr) {
        _horizontalScrollBar = ScrollViewBar::create(this, Direction::HORIZONTAL);
        if (_horizontalScrollBar != nullptr) {
            addProtectedChildWithZ(_horizontalScrollBar, kScrollBarZOrder);
        }
    }
}

// The pointers are cleared because addScrollBars() takes null as "no bar here", and a removed bar
// may already be destroyed.
void ScrollView::removeScrollBars() {
    if (_verticalScrollBar != nullptr) {
        removeProtectedChild(_verticalScrollBar, true);
        _verticalScrollBar = nullptr;
    }
    if (_horizontalScrollBar != nullptr) {
        removeProtectedChild(_horizontalScrollBar, true);
        _horizontalScrollBar = nullptr;
    }
}

// The width goes to the bars that exist now and is not stored in the view, so a bar created later
// does not receive it.
void ScrollView::setScrollBarWidth(float width) {
    for (ScrollViewBar* bar : {_verticalScrollBar, _horizontalScrollBar}) {
        if (bar != nullptr) {
            bar->setWidth(width);
        }
    }
}

// The vertical bar answers first, as setScrollBarWidth() gives both the same width; without bars
// the result is 0.
float ScrollView::getScrollBarWidth() const {
    if (_verticalScrollBar != nullptr) {
        return _verticalScrollBar->getWidth();
    }
    return _horizontalScrollBar != nullptr ? _horizontalScrollBar->getWidth() : 0.0f;
}

void ScrollView::setScrollBarAutoHideEnabled(bool enabled) {
    for (ScrollViewBar* bar : {_verticalScrollBar, _horizontalScrollBar}) {
        if (bar != nullptr) {
            bar->setAutoHideEnabled(enabled);
        }
    }
}

// --- Moving the container --------------------------------------------------------------------------------

void ScrollView::moveInnerContainerTo(const Vec2& position) {
    // The move comes first so that the bars receive the overshoot of the new position. The move's
    // events are therefore raised before the bars have followed.
    setInnerContainerPosition(position);
    const Vec2 amount = getHowMuchOutOfBoundary();
    for (ScrollViewBar* bar : {_verticalScrollBar, _horizontalScrollBar}) {
        if (bar != nullptr) {
            bar->onScrolled(amount);
        }
    }
}

void ScrollView::moveInnerContainer(const Vec2& delta) {
    moveInnerContainerTo(_innerContainer->getPosition() + delta);
}

// Keeps a jump from passing the far end: with a view 200 high and a container 500 high, y = -400
// is raised to -300. The limit applies only to zero or negative coordinates on an axis the
// direction allows; other values go through as given.
void ScrollView::jumpToDestination(const Vec2& destination) {
    const Size& view = _contentSize;
    const Size& inner = _innerContainer->getContentSize();
    Vec2 target = destination;
    if (target.y <= 0.0f && _direction != Direction::HORIZONTAL) {
        target.y = std::max(target.y, view.height - inner.height);
    }
    if (target.x <= 0.0f && _direction != Direction::VERTICAL) {
        target.x = std::max(target.x, view.width - inner.width);
    }
    moveInnerContainerTo(target);
}

// The container's y runs from view height minus inner height at the top up to 0 at the bottom, so
// scrolling down means a rising y.
void ScrollView::jumpToBottom() {
    jumpToDestination(Vec2(_innerContainer->getPosition().x, 0.0f));
}

void ScrollView::jumpToTop() {
    jumpToDestination(Vec2(_innerContainer->getPosition().x,
                           _contentSize.height - _innerContainer->getContentSize().height));
}

void ScrollView::jumpToLeft() {
    jumpToDestination(Vec2(0.0f, _innerContainer->getPosition().y));
}

void ScrollView::jumpToRight() {
    jumpToDestination(
        Vec2(_contentSize.width - _innerContainer->getContentSize().width, _innerContainer->getPosition().y));
}

// The corner jumps do nothing unless both axes scroll.
void ScrollView::jumpToTopLeft() {
    if (_direction == Direction::BOTH) {
        jumpToDestination(Vec2(0.0f, _contentSize.height - _innerContainer->getContentSize().height));
    }
}

void ScrollView::jumpToTopRight() {
    if (_direction == Direction::BOTH) {
        const Size& inner = _innerContainer->getContentSize();
        jumpToDestination(Vec2(_contentSize.width - inner.width, _contentSize.height - inner.height));
    }
}

void ScrollView::jumpToBottomLeft() {
    if (_direction == Direction::BOTH) {
        jumpToDestination(Vec2::ZERO);
    }
}

void ScrollView::jumpToBottomRight() {
    if (_direction == Direction::BOTH) {
        jumpToDestination(Vec2(_contentSize.width - _innerContainer->getContentSize().width, 0.0f));
    }
}

// 0 is the top and 100 the bottom. With a view 200 high and a container 500 high, 25 percent gives
// -300 + 300 * 0.25 = -225.
void ScrollView::jumpToPercentVertical(float percent) {
    const float h = _contentSize.height;
    const float innerHeight = _innerContainer->getContentSize().height;
    jumpToDestination(
        Vec2(_innerContainer->getPosition().x, (h - innerHeight) + (innerHeight - h) * percent / 100.0f));
}

// 0 is the left end and 100 the right one. Unlike y, x falls as the view scrolls on: with widths
// 100 and 400, 50 percent gives -150.
void ScrollView::jumpToPercentHorizontal(float percent) {
    const float w = _contentSize.width;
    const float innerWidth = _innerContainer->getContentSize().width;
    jumpToDestination(Vec2(-(innerWidth - w) * percent / 100.0f, _innerContainer->getPosition().y));
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent) {
    if (_direction != Direction::BOTH) {
        return;
    }
    const Size& view = _contentSize;
    const Size& inner = _innerContainer->getContentSize();
    jumpToDestination(Vec2(-(inner.width - view.width) * percent.x / 100.0f,
                           (view.height - inner.height) + (inner.height - view.height) * percent.y / 100.0f));
}

// --- Auto-scroll -----------------------------------------------------------------------------------------

Vec2 ScrollView::flattenVectorByDirection(const Vec2& vector) const {
    Vec2 result = vector;
    if (_direction == Direction::VERTICAL) {
        result.x = 0.0f;
    } else if (_direction == Direction::HORIZONTAL) {
        result.y = 0.0f;
    }
    return result;
}

// The destination is an absolute container position; the scroll itself is stored as a start and a
// delta.
void ScrollView::startAutoScrollToDestination(const Vec2& destination, float seconds, bool attenuated) {
    startAutoScroll(destination - _innerContainer->getPosition(), seconds, attenuated);
}

// Replaces a scroll already running. The start position is recorded because each step is computed
// from it and not from the previous step, so rounding does not add up.
void ScrollView::startAutoScroll(const Vec2& delta, float seconds, bool attenuated) {
    const Vec2 flat = flattenVectorByDirection(delta);
    _autoScrolling = true;
    _autoScrollTargetDelta = flat;
    _autoScrollAttenuate = attenuated;
    _autoScrollStartPosition = _innerContainer->getPosition();
    _autoScrollTotalTime = seconds;
    _autoScrollAccumulatedTime = 0.0f;
    _autoScrollBraking = false;
    _autoScrollBrakingStartPosition = Vec2::ZERO;

    const Vec2 current = getHowMuchOutOfBoundary();
    if (current.x != 0.0f || current.y != 0.0f) {
        // Records that the scroll began outside, so that isNecessaryAutoScrollBrake() does not
        // take the first step for a fresh crossing. A bounce back thus runs at full speed.
        _autoScrollCurrentlyOutOfBoundary = true;
        const Vec2 after = getHowMuchOutOfBoundary(flat);
        // A positive product means the target lies past the same edge as the present position:
        // amounts of -30 now and -10 after give 300, and the scroll brakes from the start. A
        // bounce back targets an amount of 0 and does not brake.
        if (current.x * after.x > 0.0f || current.y * after.y > 0.0f) {
            _autoScrollBraking = true;
        }
    }
}

void ScrollView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) {
    // The fourth root makes the time grow slowly with speed: 80 points per second gives 16^0.25 =
    // 2 seconds, and 1280 gives 256^0.25 = 4 seconds.
    const float seconds = std::pow(initialVelocity.length() / 5.0f, 0.25f);
    startAutoScroll(deltaMove, seconds, true);
}

// The overshoot is itself the delta that leads back to the edge. The result tells the release
// handler whether a bounce has taken the place of inertia.
bool ScrollView::startBounceBackIfNeeded() {
    if (!_bounceEnabled) {
        return false;
    }
    const Vec2 amount = getHowMuchOutOfBoundary();
    if (amount.x == 0.0f && amount.y == 0.0f) {
        return false;
    }
    startAutoScroll(amount, kBounceBackSeconds, true);
    return true;
}

// Braking begins on the step that first finds the container outside after it was inside, and then
// lasts until the next startAutoScroll(). A scroll that began outside is not braked here.
bool ScrollView::isNecessaryAutoScrollBrake() {
    if (_autoScrollBraking) {
        return true;
    }
    const Vec2 amount = getHowMuchOutOfBoundary();
    if (amount.x != 0.0f || amount.y != 0.0f) {
        if (!_autoScrollCurrentlyOutOfBoundary) {
            _autoScrollCurrentlyOutOfBoundary = true;
            _autoScrollBraking = true;
            // The braked path is measured from this point, so the container slows down where it
            // crossed and does not jump.
            _autoScrollBrakingStartPosition = _innerContainer->getPosition();
            return true;
        }
        return false;
    }
    // Back inside, so that a later crossing counts as a new one.
    _autoScrollCurrentlyOutOfBoundary = false;
    return false;
}

void ScrollView::processAutoScrolling(float dt) {
    const float brakingFactor = isNecessaryAutoScrollBrake() ? kBrakingFactor : 1.0f;
    _autoScrollAccumulatedTime += dt / brakingFactor;

    // A scroll of no duration (or a negative one) is at its end at once rather than dividing by zero.
    float progress = _autoScrollTotalTime > 0.0f
                         ? std::min(_autoScrollAccumulatedTime / _autoScrollTotalTime, 1.0f)
                         : 1.0f;
    // Attenuation eases progress only, not the clock: the container covers most of the path early
    // and slows towards the end.
    if (_autoScrollAttenuate) {
        progress = TweenFunction::quintEaseOut(progress);
    }
    Vec2 position = _autoScrollStartPosition + _autoScrollTargetDelta * progress;
    // The exact comparison holds because min() caps progress at 1.0f and the tween maps 1 to 1. A
    // tween that stopped short of 1 would leave the scroll running for ever.
    bool reachedEnd = progress == 1.0f;

    // With a factor of 1 the formula gives the position back unchanged. While braking, a start at
    // 10 and a computed position of 110 give 10 + 100 * 0.05 = 15.
    if (_bounceEnabled) {
        position =
            _autoScrollBrakingStartPosition + (position - _autoScrollBrakingStartPosition) * brakingFactor;
    } else {
        // Without bounce, the overshoot of the intended position is added to it, which lands the
        // container on the edge. The scroll ends there, on both axes, even if just one of them
        // hit.
        const Vec2 amount = getHowMuchOutOfBoundary(position - _innerContainer->getPosition());
        if (amount.x != 0.0f || amount.y != 0.0f) {
            position += amount;
            reachedEnd = true;
        }
    }
    moveInnerContainerTo(position);
    if (reachedEnd) {
        // Cleared before the bounce check, since startBounceBackIfNeeded() sets the flag again
        // when it starts a new scroll.
        _autoScrolling = false;
        startBounceBackIfNeeded();
    }
}

// --- Events ----------------------------------------------------------------------------------------------

void ScrollView::dispatchEvent(int oldStyleCode, EventType type) {
    const KeepAlive keep(this);
    if (_scrollViewEventListener != nullptr && _scrollViewEventSelector != nullptr) {
        (_scrollViewEventListener->*_scrollViewEventSelector)(this, oldStyleCode);
    }
    if (ScrollViewCallback callback = _eventCallback) {
        callback(this, type);
    }
    if (EventCallback callback = Widget::_eventCallback) {
        callback(this, int(type));
    }
}

void ScrollView::processScrollEvent(MoveDirection edge, bool bounce) {
    // Relies on the numbering of the two enums: an edge reached has the MoveDirection value as its
    // code, and the bounce at that edge lies 5 higher. Renumbering either enum breaks the events.
    const int code = int(edge) + (bounce ? 5 : 0);
    dispatchEvent(code, EventType(code));
}

// --- Drags -----------------------------------------------------------------------------------------------

float ScrollView::distanceInInches(const Vec2& vector) {
    const GLView* view = Director::getInstance()->getOpenGLView();
    const float scaleX = view != nullptr ? view->getScaleX() : 1.0f;
    const float scaleY = view != nullptr ? view->getScaleY() : 1.0f;
    const float dpi = Helper::getScreenDpi();
    return Vec2(vector.x * scaleX / dpi, vector.y * scaleY / dpi).length();
}

// Needs the camera recorded for the touch, and both points must pass the hit test. On false the
// outputs may be unset, so callers must not use them.
bool ScrollView::calculateCurrAndPrevTouchPoints(Touch* touch, Vec3* outCurrent, Vec3* outPrevious) {
    if (_hittedByCamera == nullptr) {
        return false;
    }
    return hitTest(touch->getLocation(), _hittedByCamera, outCurrent) &&
           hitTest(touch->getPreviousLocation(), _hittedByCamera, outPrevious);
}

void ScrollView::gatherTouchMove(const Vec2& delta) {
    // Both queues are trimmed and filled in pairs, so that the summed distances and the summed
    // times cover the same samples.
    while (_touchMoveDisplacements.size() >= kTouchMoveSampleCount) {
        _touchMoveDisplacements.pop_front();
        _touchMoveTimeDeltas.pop_front();
    }
    _touchMoveDisplacements.push_back(delta);
    const int64_t now = sampleTimeMs();
    // Time since the previous sample, or since the press for the first one: 16 milliseconds are
    // stored as 0.016.
    _touchMoveTimeDeltas.push_back(float(now - _touchMovePreviousTimestamp) / 1000.0f);
    _touchMovePreviousTimestamp = now;
}

Vec2 ScrollView::calculateTouchMoveVelocity() const {
    float totalSeconds = 0.0f;
    for (float seconds : _touchMoveTimeDeltas) {
        totalSeconds += seconds;
    }
    // A total of 0, from no samples or from samples within one millisecond, would divide by zero.
    // Five moves of 10 points at 16 milliseconds each pass the test and give 50 / 0.08 = 625
    // points per second.
    if (totalSeconds <= 0.0f || totalSeconds >= kInertiaSampleSpanSeconds) {
        return Vec2::ZERO;
    }
    Vec2 total;
    for (const Vec2& displacement : _touchMoveDisplacements) {
        total += displacement;
    }
    return total / totalSeconds;
}

bool ScrollView::scrollChildren(const Vec2& delta) {
    Vec2 move = flattenVectorByDirection(delta);
    // With bounce, an axis already past its edge follows the finger at half speed. Without it, the
    // move is cut at the edge: a move of 50 with the bottom at -20 would overshoot by 30, so 20
    // remain.
    if (_bounceEnabled) {
        const Vec2 amount = getHowMuchOutOfBoundary();
        move.x *= amount.x != 0.0f ? 0.5f : 1.0f;
        move.y *= amount.y != 0.0f ? 0.5f : 1.0f;
    } else {
        move += getHowMuchOutOfBoundary(move);
    }

    // The edges are tested before the move because the tests add the move to the present
    // boundaries; afterwards it would count twice. The events wait until the container has moved,
    // so handlers see the new position.
    bool reachedBottom = false;
    bool reachedTop = false;
    bool reachedLeft = false;
    bool reachedRight = false;
    if (move.y > 0.0f && _innerContainer->getBottomBoundary() + move.y >= _bottomBoundary) {
        reachedBottom = true;
    } else if (move.y < 0.0f && _innerContainer->getTopBoundary() + move.y <= _topBoundary) {
        reachedTop = true;
    }
    if (move.x < 0.0f && _innerContainer->getRightBoundary() + move.x <= _rightBoundary) {
        reachedRight = true;
    } else if (move.x > 0.0f && _innerContainer->getLeftBoundary() + move.x >= _leftBoundary) {
        reachedLeft = true;
    }

    moveInnerContainer(move);

    if (move.x != 0.0f || move.y != 0.0f) {
        dispatchEvent(int(EventType::SCROLLING), EventType::SCROLLING);
    }
    if (reachedBottom) {
        processScrollEvent(MoveDirection::BOTTOM, false);
    }
    if (reachedTop) {
        processScrollEvent(MoveDirection::TOP, false);
    }
    if (reachedLeft) {
        processScrollEvent(MoveDirection::LEFT, false);
    }
    if (reachedRight) {
        processScrollEvent(MoveDirection::RIGHT, false);
    }
    // False only when a vertical and a horizontal edge are reached by the same move.
    return !((reachedTop || reachedBottom) && (reachedLeft || reachedRight));
}

// A press catches a moving container by stopping its scroll. Old samples are dropped and the
// timestamp restarted, so that neither an earlier drag nor the pause before this one counts
// towards the speed. If this interrupts a bounce, the release starts it again.
void ScrollView::handlePressLogic(Touch*) {
    _bePressed = true;
    _autoScrolling = false;
    _touchMovePreviousTimestamp = sampleTimeMs();
    _touchMoveDisplacements.clear();
    _touchMoveTimeDeltas.clear();
    for (ScrollViewBar* bar : {_verticalScrollBar, _horizontalScrollBar}) {
        if (bar != nullptr) {
            bar->onTouchBegan();
        }
    }
}

void ScrollView::handleMoveLogic(Touch* touch) {
    Vec3 current;
    Vec3 previous;
    if (!calculateCurrAndPrevTouchPoints(touch, &current, &previous)) {
        return;
    }
    const Vec2 delta(current.x - previous.x, current.y - previous.y);
    // The sample keeps the raw finger delta, not the halved or trimmed move, so inertia follows
    // the speed of the finger.
    scrollChildren(delta);
    gatherTouchMove(delta);
}

void ScrollView::handleReleaseLogic(Touch* touch) {
    Vec3 current;
    Vec3 previous;
    if (calculateCurrAndPrevTouchPoints(touch, &current, &previous)) {
        // This last sample also carries the time since the last move. A finger that rested before
        // lifting thus pushes the total past the limit and gets no inertia.
        gatherTouchMove(Vec2(current.x - previous.x, current.y - previous.y));
    }
    _bePressed = false;
    // Bouncing back goes before inertia: a container released outside returns to the edge whatever
    // its speed.
    if (!startBounceBackIfNeeded() && _inertiaScrollEnabled) {
        const Vec2 velocity = calculateTouchMoveVelocity();
        if (velocity.x != 0.0f || velocity.y != 0.0f) {
            startAttenuatingAutoScroll(velocity * kInertiaDistanceFactor, velocity);
        }
    }
    for (ScrollViewBar* bar : {_verticalScrollBar, _horizontalScrollBar}) {
        if (bar != nullptr) {
            bar->onTouchEnded();
        }
    }
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    // The base call runs first because the test below reads _hitted for this touch. A press
    // already taken over through interceptTouchEvent() is not handled again.
    const bool claimed = Layout::onTouchBegan(touch, event);
    if (!_isInterceptTouch && _hitted) {
        handlePressLogic(touch);
    }
    return claimed;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    // An intercepted touch already scrolls through interceptTouchEvent(); handling it here too
    // would move the container twice.
    if (!_isInterceptTouch) {
        handleMoveLogic(touch);
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    if (!_isInterceptTouch) {
        handleReleaseLogic(touch);
    }
    // Cleared after the test, so this touch is not released twice and the next one starts afresh.
    _isInterceptTouch = false;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    if (!_isInterceptTouch) {
        handleReleaseLogic(touch);
    }
    _isInterceptTouch = false;
}

// Receives touches that began on a child widget and lets a drag on it scroll the view. With touch
// disabled here, they go on to the base class.
void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(type, sender, touch);
        return;
    }
    const Vec2 location = touch->getLocation();
    switch (type) {
    case TouchEventType::BEGAN:
        _isInterceptTouch = true;
        _touchBeganPosition = location;
        handlePressLogic(touch);
        break;
    case TouchEventType::MOVED: {
        _touchMovePosition = location;
        // Measured from where the touch began, and along the scrolling axis only, so a sideways
        // drag in a vertical list leaves the child pressed. NONE keeps a zero offset.
        const Vec2 moved = location - sender->getTouchBeganPosition();
        Vec2 offset;
        switch (_direction) {
        case Direction::VERTICAL:
            offset = Vec2(0.0f, std::fabs(moved.y));
            break;
        case Direction::HORIZONTAL:
            offset = Vec2(std::fabs(moved.x), 0.0f);
            break;
        case Direction::BOTH:
            offset = moved;
            break;
        case Direction::NONE:
            break;
        }
        if (distanceInInches(offset) > _childFocusCancelOffsetInInch) {
            // Past the threshold the gesture counts as a scroll, so the child loses its highlight.
            // The container moves by the latest step only; the distance covered before the
            // threshold is not made up.
            sender->setHighlighted(false);
            handleMoveLogic(touch);
        }
        break;
    }
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        _touchEndPosition = location;
        handleReleaseLogic(touch);
        // A sender that swallows touches keeps them from this view's own listener, so
        // onTouchEnded() would not come to clear the flag. Otherwise the flag stays set, so that
        // onTouchEnded() skips a second release.
        if (sender->isTouchListenerSwallowing()) {
            _isInterceptTouch = false;
        }
        break;
    }
}

// --- Children --------------------------------------------------------------------------------------------

void ScrollView::addChild(Node* child) {
    // Children live in the container and so move with it. The container and the bars are protected
    // children of the view and do not show up in these child functions.
    _innerContainer->addChild(child);
}

void ScrollView::addChildWithZ(Node* child, int localZOrder) {
    _innerContainer->addChildWithZ(child, localZOrder);
}

void ScrollView::addChildWithTag(Node* child, int localZOrder, int tag) {
    _innerContainer->addChildWithTag(child, localZOrder, tag);
}

void ScrollView::addChildWithName(Node* child, int localZOrder, const std::string& name) {
    _innerContainer->addChildWithName(child, localZOrder, name);
}

Node* ScrollView::getChildByTag(int tag) const {
    return _innerContainer->getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const {
    return _innerContainer->getChildByName(name);
}

RefVector<Node*>& ScrollView::getChildren() {
    return _innerContainer->getChildren();
}

const RefVector<Node*>& ScrollView::getChildrenConst() const {
    return _innerContainer->getChildrenConst();
}

size_t ScrollView::getChildrenCount() const {
    return _innerContainer->getChildrenCount();
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    _innerContainer->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    _innerContainer->removeAllChildrenWithCleanup(cleanup);
}

void ScrollView::setLayoutType(Type type) {
    // The layout type belongs to the container, since that is what holds the children to arrange.
    _innerContainer->setLayoutType(type);
}

Layout::Type ScrollView::getLayoutType() const {
    return _innerContainer->getLayoutType();
}

void ScrollView::doLayout() {
    // The view arranges nothing itself; clearing the flag just marks the request as done.
    _doLayoutDirty = false;
}

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    const Type type = getLayoutType();
    // A linear container picks the next widget itself. For other types the call goes straight to
    // Widget's search, bypassing Layout's.
    if (type == Type::VERTICAL || type == Type::HORIZONTAL) {
        return _innerContainer->findNextFocusedWidget(direction, current);
    }
    return Widget::findNextFocusedWidget(direction, current);
}

// --- Cloning ---------------------------------------------------------------------------------------------

Widget* ScrollView::createCloneInstance() {
    return ScrollView::create();
}

void ScrollView::copyClonedWidgetChildren(Widget* model) {
    Layout::copyClonedWidgetChildren(model);
}

void ScrollView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<ScrollView*>(widget);
    // A widget of another class is left uncopied, base properties included.
    if (model == nullptr) {
        return;
    }
    Layout::copySpecialProperties(widget);
    setDirection(model->_direction);
    setInnerContainerPosition(model->getInnerContainerPosition());
    setInnerContainerSize(model->getInnerContainerSize());
    _topBoundary = model->_topBoundary;
    _bottomBoundary = model->_bottomBoundary;
    _leftBoundary = model->_leftBoundary;
    _rightBoundary = model->_rightBoundary;
    _bePressed = model->_bePressed;
    _childFocusCancelOffsetInInch = model->_childFocusCancelOffsetInInch;
    if (model != this) {
        _touchMoveDisplacements = model->_touchMoveDisplacements;
        _touchMoveTimeDeltas = model->_touchMoveTimeDeltas;
    }
    _touchMovePreviousTimestamp = model->_touchMovePreviousTimestamp;
    // The scroll fields are copied as a set, because each step computes its position from all of
    // them; a copy of a gliding view carries on from the same point of its curve.
    _autoScrolling = model->_autoScrolling;
    _autoScrollAttenuate = model->_autoScrollAttenuate;
    _autoScrollStartPosition = model->_autoScrollStartPosition;
    _autoScrollTargetDelta = model->_autoScrollTargetDelta;
    _autoScrollTotalTime = model->_autoScrollTotalTime;
    _autoScrollAccumulatedTime = model->_autoScrollAccumulatedTime;
    _autoScrollCurrentlyOutOfBoundary = model->_autoScrollCurrentlyOutOfBoundary;
    _autoScrollBraking = model->_autoScrollBraking;
    _autoScrollBrakingStartPosition = model->_autoScrollBrakingStartPosition;
    _inertiaScrollEnabled = model->_inertiaScrollEnabled;
    _bounceEnabled = model->_bounceEnabled;
    _scrollViewEventListener = model->_scrollViewEventListener;
    _scrollViewEventSelector = model->_scrollViewEventSelector;
    _eventCallback = model->_eventCallback;
    // The qualified name is needed: this class has its own _eventCallback, which hides the one in
    // Widget.
    Widget::_eventCallback = model->Widget::_eventCallback;

    // Creates or removes bars to match the model. The direction was copied earlier, so the bars
    // that exist here are the right ones for it.
    setScrollBarEnabled(model->_scrollBarEnabled);
    if (!_scrollBarEnabled) {
        return;
    }
    if (_direction != Direction::HORIZONTAL && _verticalScrollBar != nullptr) {
        // If the model has no such bar, the bar is given its own position again, which leaves it
        // where it was.
        _verticalScrollBar->setPositionFromCorner(model->_verticalScrollBar != nullptr
                                                      ? model->_verticalScrollBar->getPositionFromCorner()
                                                      : _verticalScrollBar->getPositionFromCorner());
    }
    if (_direction != Direction::VERTICAL && _horizontalScrollBar != nullptr) {
        _horizontalScrollBar->setPositionFromCorner(model->_horizontalScrollBar != nullptr
                                                        ? model->_horizontalScrollBar->getPositionFromCorner()
                                                        : _horizontalScrollBar->getPositionFromCorner());
    }
    // One bar serves as the model for both, the vertical one first. Without a model bar, width and
    // auto-hide stay as they are and the colour becomes white.
    ScrollViewBar* modelBar =
        model->_verticalScrollBar != nullptr ? model->_verticalScrollBar : model->_horizontalScrollBar;
    if (modelBar != nullptr) {
        setScrollBarWidth(modelBar->getWidth());
        setScrollBarAutoHideEnabled(modelBar->isAutoHideEnabled());
    }
    for (ScrollViewBar* bar : {_verticalScrollBar, _horizontalScrollBar}) {
        if (bar != nullptr) {
            bar->setColor(modelBar != nullptr ? modelBar->getColor() : ColorRGB{255, 255, 255});
            if (modelBar != nullptr) {
                bar->setAutoHideTime(modelBar->getAutoHideTime());
            }
        }
    }
}

} // namespace tessel::ui
