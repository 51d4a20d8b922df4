/*
 * Scrolls one container node behind a fixed view rectangle. Finger moves become container
 * positions, and setContentOffset is the common path by which drags, glide steps, zooms and
 * instant relocations tell the delegate; an animated move runs as an action with a per-frame
 * report beside it. The ids and locations of the fingers sit in two parallel vectors, and their
 * count selects drag or pinch. Lifting a dragging finger hands its last step to the glide, which
 * ends by springing the container back inside its offsets. Drawing brackets the children with two
 * render commands that set and undo the scissor.
 */
#include "extensions/ScrollView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "platform/GLCheck.h"
#include "platform/GLView.h"
#include "platform/Touch.h"
#include "renderer/Renderer.h"
#include "ui/Helper.h"

namespace tessel::extension {

namespace {

// A finger must move this far before the container follows it.
constexpr float kMoveStartInches = 0.04375f;
// Beyond its edges the container follows the finger at this fraction of its speed.
constexpr float kRubberBandFactor = 0.35f;
// The glide keeps this fraction of its step each frame and stops at this step (points).
constexpr float kGlideFactor = 0.95f;
constexpr float kGlideStopDistance = 1.0f;
// The glide may carry the container this fraction of the view beyond its limits before springing back.
constexpr float kInsetFraction = 0.2f;
// Length of an animated setContentOffset, and so of the spring back that ends a glide.
constexpr float kRelocateSeconds = 0.15f;
// Fingers listed at once; a touch past the limit is refused.
constexpr size_t kMaxListedTouches = 3;
// Two keys, so that ending the glide leaves the reports of an animated scroll running, and the
// other way round.
constexpr const char* kGlideKey = "ts_scroll_view_glide";
constexpr const char* kAnimatedScrollKey = "ts_scroll_view_animated_scroll";

} // namespace

// Until autorelease is called the view belongs to this function, so a failed init has to delete it
// here; deleting null is harmless when the allocation itself failed.
ScrollView* ScrollView::create() {
    auto* view = new (std::nothrow) ScrollView();
    if (view != nullptr && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* view = new (std::nothrow) ScrollView();
    if (view != nullptr && view->initWithViewSize(viewSize, container)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

// The listener's callbacks capture this, so it has to leave the dispatcher before the object goes.
ScrollView::~ScrollView() {
    setTouchEnabled(false);
}

bool ScrollView::init() {
    return initWithViewSize(Size(200, 200), nullptr);
}

// A false return can leave the view half built, without a container; both create functions delete
// it then. The scale limits start at 1, so setZoomScale clamps its requests to 1 until a subclass
// widens them.
bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) {
        return false;
    }
    _container = container;
    if (_container == nullptr) {
        _container = Layer::create();
        if (_container == nullptr) {
            return false;
        }
        // With the anchor at zero and honoured, the container's position is its lower left corner,
        // so the offsets run from view size minus scaled content size up to 0.
        _container->setIgnoreAnchorPointForPosition(false);
        _container->setAnchorPoint(Vec2::ZERO);
    }
    setViewSize(viewSize);
    setTouchEnabled(true);
    _touchIds.reserve(15);
    _touchLocations.reserve(15);
    _delegate = nullptr;
    _direction = Direction::BOTH;
    _container->setPositionXY(0, 0);
    _touchLength = 0.0f;
    // _container must be set before this call: the child overrides below recognise the container
    // by comparing with it, and send other nodes into it.
    addChild(_container);
    _minScale = _maxScale = 1.0f;
    return true;
}

// An existing listener is removed first, so enabling twice leaves one registered and not two.
// Turning touches off also forgets the listed fingers: their end events no longer arrive here, and
// stale ids would count towards the limit.
void ScrollView::setTouchEnabled(bool enabled) {
    if (_scrollTouchListener != nullptr) {
        _director->getEventDispatcher()->removeEventListener(_scrollTouchListener);
        _scrollTouchListener = nullptr;
    }
    if (enabled) {
        _scrollTouchListener = EventListenerTouchOneByOne::create();
        _scrollTouchListener->onTouchBegan = [this](Touch* touch, Event* event) {
            return onTouchBegan(touch, event);
        };
        _scrollTouchListener->onTouchMoved = [this](Touch* touch, Event* event) {
            onTouchMoved(touch, event);
        };
        _scrollTouchListener->onTouchEnded = [this](Touch* touch, Event* event) {
            onTouchEnded(touch, event);
        };
        _scrollTouchListener->onTouchCancelled = [this](Touch* touch, Event* event) {
            onTouchCancelled(touch, event);
        };
        _director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_scrollTouchListener, this);
    } else {
        _dragging = false;
        _touchMoved = false;
        _touchIds.clear();
        _touchLocations.clear();
    }
}

// --- Offsets ---------------------------------------------------------------------------------------------

Vec2 ScrollView::getContentOffset() const {
    return _container->getPosition();
}

// The instant path tells the delegate before it returns, so a delegate that sets the offset from
// its callback re-enters this method.
void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kRelocateSeconds);
        return;
    }
    _container->setPositionVec(offset);
    if (_delegate != nullptr) {
        _delegate->scrollViewDidScroll(this);
    }
}

// Runs a move on the container and, beside it, a callback at interval 0 that reports the progress.
// The call at the end of the sequence cancels that callback, which would otherwise go on telling
// the delegate after the move had finished.
void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    auto* move = MoveTo::create(seconds, offset);
    auto* done = CallFuncN::create([this](Node* node) { stoppedAnimatedScroll(node); });
    _container->runAction(Sequence::create(move, done));
    scheduleCallback([this](float dt) { performedAnimatedScroll(dt); }, 0.0f, Timer::kRepeatForever, 0.0f,
                     kAnimatedScrollKey);
}

// Reports once more after the move, so that the delegate also sees the final offset.
void ScrollView::stoppedAnimatedScroll(Node*) {
    unscheduleKey(kAnimatedScrollKey);
    if (_delegate != nullptr) {
        _delegate->scrollViewDidScroll(this);
    }
}

void ScrollView::performedAnimatedScroll(float) {
    // A drag reports its own moves through setContentOffset, so the repeating report gives way to
    // it.
    if (_dragging) {
        unscheduleKey(kAnimatedScrollKey);
        return;
    }
    if (_delegate != nullptr) {
        _delegate->scrollViewDidScroll(this);
    }
}

Vec2 ScrollView::minContainerOffset() const {
    const Vec2 anchor =
        _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
    const Size& size = _container->getContentSize();
    return Vec2(_viewSize.width - size.width * _container->getScaleX() * (1.0f - anchor.x),
                _viewSize.height - (1.0f - anchor.y) * size.height * _container->getScaleY());
}

// The highest position, where the container's left and bottom edges meet the view's: 0 with anchor
// 0, and 250 for a container 500 wide at scale 1 with anchor 0.5.
Vec2 ScrollView::maxContainerOffset() const {
    const Vec2 anchor =
        _container->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : _container->getAnchorPoint();
    const Size& size = _container->getContentSize();
    return Vec2(anchor.x * size.width * _container->getScaleX(),
                anchor.y * size.height * _container->getScaleY());
}

// The container's extent defines the scroll range, so the limits that stop a glide are worked out
// again here.
void ScrollView::setContentSize(const Size& size) {
    if (_container == nullptr) {
        return;
    }
    _container->setContentSize(size);
    updateInset();
}

// Answers with the layer's own size while no container is set, so the call also works before
// initWithViewSize has stored one.
const Size& ScrollView::getContentSize() const {
    return _container != nullptr ? _container->getContentSize() : Layer::getContentSize();
}

void ScrollView::setViewSize(const Size& size) {
    _viewSize = size;
    // The base version is called by name because this class's setContentSize would resize the
    // container instead of the view.
    Layer::setContentSize(size);
}

void ScrollView::updateInset() {
    if (_container == nullptr) {
        return;
    }
    // A view 200 wide gives an inset of 40, so a container with offsets from -300 to 0 can glide
    // between -340 and 40 before it is stopped.
    const Vec2 inset(_viewSize.width * kInsetFraction, _viewSize.height * kInsetFraction);
    _maxInset = maxContainerOffset() + inset;
    _minInset = minContainerOffset() - inset;
}

// Clamps along the axes the direction allows: with offsets from -300 to 0, a position of 30
// becomes 0 and -320 becomes -300. When nothing changes, the delegate is not told.
void ScrollView::relocateContainer(bool animated) {
    const Vec2 oldPoint = _container->getPosition();
    const Vec2 min = minContainerOffset();
    const Vec2 max = maxContainerOffset();
    Vec2 newPoint = oldPoint;
    // A container smaller than the view has min above max: the max (its anchor side) wins.
    if (_direction != Direction::VERTICAL) {
        newPoint.x = std::min(std::max(newPoint.x, min.x), max.x);
    }
    if (_direction != Direction::HORIZONTAL) {
        newPoint.y = std::min(std::max(newPoint.y, min.y), max.y);
    }
    if (newPoint != oldPoint) {
        setContentOffset(newPoint, animated);
    }
}

float ScrollView::getZoomScale() const {
    return _container->getScale();
}

void ScrollView::setZoomScale(float scale) {
    if (_container->getScale() == scale) {
        return;
    }
    Vec2 center;
    if (_touchLength == 0.0f) {
        center = convertToWorldSpace(Vec2(_viewSize.width / 2.0f, _viewSize.height / 2.0f));
    } else {
        center = _touchPoint;
    }
    // Remembers which container point lies at the centre, finds where scaling has carried it, and
    // shifts the container back by the difference so the content does not slide away while
    // zooming. A point carried from 100 to 140 gives a shift of -40.
    const Vec2 oldCenter = _container->convertToNodeSpace(center);
    _container->setScale(std::max(_minScale, std::min(_maxScale, scale)));
    const Vec2 newCenter = _container->convertToWorldSpace(oldCenter);
    if (_delegate != nullptr) {
        _delegate->scrollViewDidZoom(this);
    }
    setContentOffset(_container->getPosition() + (center - newCenter), false);
}

// --- Geometry --------------------------------------------------------------------------------------------

bool ScrollView::hasVisibleParents() const {
    // Starts at the parent: the view's own flag is not looked at here, and callers test isVisible
    // beside this.
    for (const Node* parent = getParentConst(); parent != nullptr; parent = parent->getParentConst()) {
        if (!parent->isVisible()) {
            return false;
        }
    }
    return true;
}

Rect ScrollView::getViewRect() const {
    Vec2 origin = convertToWorldSpace(Vec2::ZERO);
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (const Node* parent = getParentConst(); parent != nullptr; parent = parent->getParentConst()) {
        scaleX *= parent->getScaleX();
        scaleY *= parent->getScaleY();
    }
    // A negative product means the view is mirrored and extends to the left of its origin. With
    // origin 300, width 200 and scale -0.5, the origin moves to 200 and the width becomes 100.
    if (scaleX < 0.0f) {
        origin.x += _viewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.0f) {
        origin.y += _viewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return Rect(origin.x, origin.y, _viewSize.width * scaleX, _viewSize.height * scaleY);
}

Vec2 ScrollView::touchInView(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

Vec2 ScrollView::touchInContainer(const Touch* touch) const {
    return _container->convertToNodeSpace(touch->getLocation());
}

// --- Children --------------------------------------------------------------------------------------------

void ScrollView::addChildWithTag(Node* child, int localZOrder, int tag) {
    // The container itself, or a child added while there is no container, goes to the layer; other
    // nodes go into the container and scroll with it.
    if (child == _container || _container == nullptr) {
        Layer::addChildWithTag(child, localZOrder, tag);
    } else {
        _container->addChildWithTag(child, localZOrder, tag);
    }
}

void ScrollView::addChildWithName(Node* child, int localZOrder, const std::string& name) {
    if (child == _container || _container == nullptr) {
        Layer::addChildWithName(child, localZOrder, name);
    } else {
        _container->addChildWithName(child, localZOrder, name);
    }
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (child == _container || _container == nullptr) {
        Layer::removeChild(child, cleanup);
    } else {
        _container->removeChild(child, cleanup);
    }
}

void ScrollView::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    if (_container != nullptr) {
        _container->removeAllChildrenWithCleanup(cleanup);
    }
    Layer::removeAllChildrenWithCleanup(cleanup);
}

// --- Touches ---------------------------------------------------------------------------------------------

int ScrollView::touchIndex(const Touch* touch) const {
    const auto found = std::find(_touchIds.begin(), _touchIds.end(), touch->getId());
    return found == _touchIds.end() ? -1 : int(found - _touchIds.begin());
}

// Returning true claims the touch. Once a drag has passed its threshold new fingers are refused,
// so a scroll cannot turn into a pinch halfway. A third finger is listed and claimed but starts
// nothing, and while three are listed onTouchMoved just records locations.
bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (!isVisible() || !hasVisibleParents()) {
        return false;
    }
    if (_touchIds.size() >= kMaxListedTouches || _touchMoved ||
        !getViewRect().containsPoint(touch->getLocation())) {
        return false;
    }
    const int index = touchIndex(touch);
    if (index < 0) {
        _touchIds.push_back(touch->getId());
        _touchLocations.push_back(touch->getLocation());
    } else {
        // An id that is already listed gets its location refreshed, which keeps the ids unique and
        // both vectors the same length.
        _touchLocations[size_t(index)] = touch->getLocation();
    }
    if (_touchIds.size() == 1) {
        _touchPoint = touchInView(touch);
        _touchMoved = false;
        _dragging = true;
        // A new single finger catches a gliding container: the callback is cancelled and the
        // leftover step cleared. The zero _touchLength tells setZoomScale that no pinch is under
        // way, so it zooms about the view's centre.
        _gliding = false;
        unscheduleKey(kGlideKey);
        _scrollDistance = Vec2::ZERO;
        _touchLength = 0.0f;
    } else if (_touchIds.size() == 2) {
        const Vec2 first = convertToNodeSpace(_touchLocations[0]);
        const Vec2 second = convertToNodeSpace(_touchLocations[1]);
        _touchPoint = (first + second) / 2.0f;
        _touchLength = _container->convertToNodeSpace(_touchLocations[0])
                           .distance(_container->convertToNodeSpace(_touchLocations[1]));
        // With two fingers listed and _dragging off, onTouchMoved takes its pinch branch.
        _dragging = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (!isVisible()) {
        return;
    }
    const int index = touchIndex(touch);
    if (index < 0) {
        return;
    }
    _touchLocations[size_t(index)] = touch->getLocation();
    if (_touchIds.size() == 2 && !_dragging) {
        const float length = _container->convertToNodeSpace(_touchLocations[0])
                                 .distance(_container->convertToNodeSpace(_touchLocations[1]));
        // Fingers that met (or a pinch that began with them together) give no zoom rather than 0 or inf.
        if (_touchLength > 0.0f && length > 0.0f) {
            // Both lengths are in container space, which shrinks as the scale grows, so the result
            // is the starting scale times the ratio of the finger distances. Starting at scale 1
            // with fingers 100 apart and spreading to 200 gives 1 * 200 / 100 = 2; at scale 2 the
            // same fingers measure 100, and 2 * 100 / 100 stays 2.
            setZoomScale(_container->getScale() * length / _touchLength);
        }
        return;
    }
    if (_touchIds.size() != 1 || !_dragging) {
        return;
    }
    const Vec2 newPoint = touchInView(touch);
    Vec2 move = newPoint - _touchPoint;
    // For a single-axis view only movement along that axis counts towards the threshold, so a
    // sideways stroke does not start a drag.
    float distance = 0.0f;
    switch (_direction) {
    case Direction::HORIZONTAL:
        distance = move.x;
        break;
    case Direction::VERTICAL:
        distance = move.y;
        break;
    case Direction::BOTH:
        distance = move.length();
        break;
    }
    const Vec2 position = _container->getPosition();
    const Vec2 min = minContainerOffset();
    const Vec2 max = maxContainerOffset();
    // The damping depends on where the container is before this step. At y 10 with a maximum of 0
    // a move of 20 is cut to 7, while from exactly 0 the same move passes whole.
    if (_direction != Direction::HORIZONTAL && (position.y < min.y || position.y > max.y)) {
        move.y *= kRubberBandFactor;
    }
    if (_direction != Direction::VERTICAL && (position.x < min.x || position.x > max.x)) {
        move.x *= kRubberBandFactor;
    }
    if (!_touchMoved) {
        const GLView* view = _director->getOpenGLView();
        // Points times the view scale give pixels, and dividing by the dpi gives inches. At 160
        // dpi and scale 1 the threshold is 0.04375 * 160 = 7 points, at scale 2 it is 3.5. Until
        // it is passed _touchPoint stays where the finger landed, so small steps add up.
        const float scale = view != nullptr ? (view->getScaleX() + view->getScaleY()) / 2.0f : 1.0f;
        if (std::fabs(distance * scale / ui::Helper::getScreenDpi()) < kMoveStartInches) {
            return;
        }
        // The step that passes the threshold only starts the drag.
        move = Vec2::ZERO;
    }
    _touchPoint = newPoint;
    _touchMoved = true;
    if (_direction == Direction::HORIZONTAL) {
        move.y = 0.0f;
    } else if (_direction == Direction::VERTICAL) {
        move.x = 0.0f;
    }
    // Kept for the glide, which starts with the last step of the drag, rubber band included.
    _scrollDistance = move;
    setContentOffset(position + move, false);
}

void ScrollView::dropTouch(const Touch* touch) {
    const int index = touchIndex(touch);
    if (index >= 0) {
        _touchIds.erase(_touchIds.begin() + index);
        _touchLocations.erase(_touchLocations.begin() + index);
    }
    // Clearing _touchMoved with the last finger is what lets onTouchBegan accept touches again
    // after a drag.
    if (_touchIds.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    // The touch leaves the list even while the view is hidden: a stale id would refuse later fingers.
    if (isVisible() && touchIndex(touch) >= 0 && _touchIds.size() == 1 && _touchMoved) {
        _gliding = true;
        scheduleCallback([this](float dt) { deaccelerateScrolling(dt); }, 0.0f, Timer::kRepeatForever, 0.0f,
                         kGlideKey);
    }
    // Comes last because it clears _touchMoved, which the test above reads. It also clears
    // _dragging, which would otherwise end the glide on its first frame.
    dropTouch(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event*) {
    dropTouch(touch);
}

// Moves by the whole step, then shrinks it. From 10 points along one axis the step falls to 1 or
// less after 45 frames, about 180 points further on, unless an inset limit ends the glide earlier.
void ScrollView::deaccelerateScrolling(float) {
    if (_dragging) {
        _gliding = false;
        unscheduleKey(kGlideKey);
        return;
    }
    _container->setPositionVec(_container->getPosition() + _scrollDistance);
    _scrollDistance *= kGlideFactor;
    // The position is already set, and this call serves to tell the delegate. As the delegate may
    // move the container in response, the position is read again below.
    setContentOffset(_container->getPosition(), false);

    const Vec2 position = _container->getPosition();
    const bool slow = std::fabs(_scrollDistance.x) <= kGlideStopDistance &&
                      std::fabs(_scrollDistance.y) <= kGlideStopDistance;
    const bool pastY =
        _direction != Direction::HORIZONTAL && (position.y >= _maxInset.y || position.y <= _minInset.y);
    const bool pastX =
        _direction != Direction::VERTICAL && (position.x >= _maxInset.x || position.x <= _minInset.x);
    // Reaching a limit on one axis ends the glide on both. The relocation changes nothing when the
    // container already lies inside its offsets.
    if (slow || pastY || pastX) {
        _gliding = false;
        unscheduleKey(kGlideKey);
        relocateContainer(true);
    }
}

// --- Drawing ---------------------------------------------------------------------------------------------

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!isVisible()) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(MatrixStackType::ModelView);
    _director->loadMatrix(MatrixStackType::ModelView, _modelViewTransform);

    // The renderer is given pointers to the two commands and runs their callbacks when it draws,
    // so they are members that outlive this call, and the scissor brackets the drawing, not this
    // traversal.
    _beforeDrawCommand.init(_globalZOrder);
    _beforeDrawCommand.func = [this]() { onBeforeDraw(); };
    renderer->addCommand(&_beforeDrawCommand);

    // The children are walked in their stored order: those in front with a negative z-order first.
    const RefVector<Node*>& children = getChildrenConst();
    size_t i = 0;
    for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i) {
        children.at(i)->visit(renderer, _modelViewTransform, flags);
    }
    if (isVisitableByVisitingCamera()) {
        draw(renderer, _modelViewTransform, flags);
    }
    for (; i < children.size(); ++i) {
        children.at(i)->visit(renderer, _modelViewTransform, flags);
    }

    _afterDrawCommand.init(_globalZOrder);
    _afterDrawCommand.func = [this]() { onAfterDraw(); };
    renderer->addCommand(&_afterDrawCommand);
    _director->popMatrix(MatrixStackType::ModelView);
}

void ScrollView::onBeforeDraw() {
    GLView* view = _director->getOpenGLView();
    if (view == nullptr) {
        return;
    }
    _scissorRestored = false;
    const Rect frame = getViewRect();
    if (!view->isScissorEnabled()) {
        TS_GL_CHECK(glEnable(GL_SCISSOR_TEST));
        view->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
        return;
    }
    // Records that an outer clip was active, so that onAfterDraw puts its rectangle back instead
    // of switching the test off.
    _scissorRestored = true;
    _parentScissorRect = view->getScissorRect();
    if (frame.intersectsRect(_parentScissorRect)) {
        // The overlap keeps nested content within both clips: a frame from 0 to 200 under a parent
        // clip from 100 to 400 leaves x 100 and width 100.
        const float x = std::max(frame.origin.x, _parentScissorRect.origin.x);
        const float y = std::max(frame.origin.y, _parentScissorRect.origin.y);
        const float right = std::min(frame.getMaxX(), _parentScissorRect.getMaxX());
        const float top = std::min(frame.getMaxY(), _parentScissorRect.getMaxY());
        view->setScissorInPoints(x, y, right - x, top - y);
    }
}

void ScrollView::onAfterDraw() {
    GLView* view = _director->getOpenGLView();
    // Without a GL view onBeforeDraw changed nothing either, so there is nothing to undo.
    if (view == nullptr) {
        return;
    }
    if (_scissorRestored) {
        view->setScissorInPoints(_parentScissorRect.origin.x, _parentScissorRect.origin.y,
                                 _parentScissorRect.size.width, _parentScissorRect.size.height);
    } else {
        TS_GL_CHECK(glDisable(GL_SCISSOR_TEST));
    }
}

} // namespace tessel::extension
