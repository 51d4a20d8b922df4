/*
 * Fits a design-sized coordinate space onto a pixel surface and turns platform touches into engine
 * events. The design size and policy yield two scales and a centred viewport rectangle, which the
 * viewport, scissor and touch conversions then read. The frame size therefore has to be set before
 * the design size. A touch goes from platform id through a map to a slot, and the slot holds a
 * reference to it from begin until end, cancel or reset.
 */
#include "platform/GLView.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <map>
#include <vector>

#include "2d/Camera.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventTouch.h"
#include "platform/Touch.h"

namespace tessel {

namespace {

GLContextAttrs s_glContextAttrs = {5, 6, 5, 0, 16, 0};

// The event lives on the caller's stack, so it is valid just for this call. Without a dispatcher
// it is dropped, although the caller's slot bookkeeping has already taken place.
void dispatch(EventTouch& event) {
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher()) {
        dispatcher->dispatchEvent(&event);
    }
}

} // namespace

GLView::GLView() = default;

GLView::~GLView() {
    resetTouches();
}

// Takes the lowest clear bit: with slots 0, 1 and 3 in use (binary 1011) it returns 2 and the mask
// becomes 1111. The slot is reserved at once, so the caller has to fill it.
int GLView::takeFreeTouchSlot() {
    for (int i = 0; i < kMaxTouches; ++i) {
        if (!(_touchSlotsUsed & (1u << i))) {
            _touchSlotsUsed |= 1u << i;
            return i;
        }
    }
    return -1;
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) {
    s_glContextAttrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs() {
    return s_glContextAttrs;
}

// Array, mask and map are cleared together because they describe the same touches. A later move or
// end for an old platform id finds no entry and is skipped.
void GLView::resetTouches() {
    for (Touch*& touch : _touches) {
        if (touch) {
            touch->release();
            touch = nullptr;
        }
    }
    _touchSlotsUsed = 0;
    _touchIdToSlot.clear();
}

// This overwrites a design size set earlier, so after a resize setDesignResolutionSize has to be
// called again to bring scales and viewport into line.
void GLView::setFrameSize(float width, float height) {
    _screenSize = Size(width, height);
    _designResolutionSize = _screenSize;
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    _designResolutionSize.setSize(width, height);
    _resolutionPolicy = policy;
    updateDesignResolutionSize();
}

// On a 1920 x 1080 surface with a 960 x 640 design the axis scales are 2 and 1.6875. COVER takes 2
// and gives a 1920 x 1280 view at y -100; CONTAIN takes 1.6875 and gives 1620 x 1080 at x 150.
void GLView::updateDesignResolutionSize() {
    // Until both sizes are known the previous scales stay, which keeps zero out of the divisions
    // here and in the pixel-to-point conversions.
    if (_screenSize.width <= 0 || _screenSize.height <= 0 || _designResolutionSize.width <= 0 ||
        _designResolutionSize.height <= 0) {
        return;
    }
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;
    switch (_resolutionPolicy) {
    case ResolutionPolicy::COVER:
        _scaleX = _scaleY = std::max(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::CONTAIN:
        _scaleX = _scaleY = std::min(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        _scaleX = _scaleY;
        // Rounded up so the view is not narrower than the surface: 1920 / 1.6875 is 1137.8, so the
        // design becomes 1138 wide.
        _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        _scaleY = _scaleX;
        _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
        break;
    default:
        break;
    }
    const float viewWidth = _designResolutionSize.width * _scaleX;
    const float viewHeight = _designResolutionSize.height * _scaleY;
    _viewPortRect.setRect((_screenSize.width - viewWidth) / 2, (_screenSize.height - viewHeight) / 2,
                          viewWidth, viewHeight);

    Director* director = Director::getInstance();
    // Read after the switch, because the FIXED policies have changed one side of the design size.
    director->setWinSize(getDesignResolutionSize());
    if (director->getOpenGLView() == this) {
        director->setGLDefaultValues();
    }
}

Size GLView::getVisibleSize() const {
    // Under COVER the surface shows less than the design: 1080 / 2 gives 540 of 640 points in
    // height, and getVisibleOrigin puts the cut of 50 below them.
    if (_resolutionPolicy == ResolutionPolicy::COVER) {
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    }
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (_resolutionPolicy == ResolutionPolicy::COVER) {
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
    }
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const {
    const Vec2 origin = getVisibleOrigin();
    const Size size = getVisibleSize();
    return Rect(origin.x, origin.y, size.width, size.height);
}

// The viewport origin shifts the position but not the size. With the CONTAIN numbers above, design
// point (0, 0) lands on pixel (150, 0).
void GLView::setViewPortInPoints(float x, float y, float w, float h) {
    Camera::setDefaultViewport(x * _scaleX + _viewPortRect.origin.x, y * _scaleY + _viewPortRect.origin.y,
                               w * _scaleX, h * _scaleY);
}

void GLView::setScissorInPoints(float x, float y, float w, float h) {
    glScissor(GLint(x * _scaleX + _viewPortRect.origin.x), GLint(y * _scaleY + _viewPortRect.origin.y),
              GLsizei(w * _scaleX), GLsizei(h * _scaleY));
}

bool GLView::isScissorEnabled() {
    return glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
}

// Inverts setScissorInPoints, apart from the fractions lost there when pixels were cut to
// integers: a width of 10 at scale 1.6875 is stored as 16 and read back as about 9.48.
Rect GLView::getScissorRect() {
    GLfloat box[4] = {};
    glGetFloatv(GL_SCISSOR_BOX, box);
    return Rect((box[0] - _viewPortRect.origin.x) / _scaleX, (box[1] - _viewPortRect.origin.y) / _scaleY,
                box[2] / _scaleX, box[3] / _scaleY);
}

void GLView::handleTouchesBegin(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    EventTouch event;
    std::vector<Touch*> touches;
    for (int i = 0; i < count; ++i) {
        if (_touchIdToSlot.count(ids[i])) {
            continue; // a live platform id is neither re-created nor re-dispatched
        }
        const int slot = takeFreeTouchSlot();
        if (slot < 0) {
            continue; // all slots in use: this finger is dropped
        }
        auto* touch = new Touch();
        _touches[slot] = touch;
        // Pixels become design points by removing the viewport origin, then dividing by the scale:
        // pixel x 318.75 with origin 150 and scale 1.6875 is point 100.
        touch->setTouchInfo(slot, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        // A dropped finger gets no entry here, so its later moves and its end are ignored as
        // unknown ids.
        _touchIdToSlot[ids[i]] = slot;
        touches.push_back(touch);
    }
    if (touches.empty()) {
        return;
    }
    event.setTouches(touches);
    event.setEventCode(EventTouch::EventCode::Began);
    dispatch(event);
}

void GLView::handleTouchesMove(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    EventTouch event;
    std::vector<Touch*> touches;
    for (int i = 0; i < count; ++i) {
        auto found = _touchIdToSlot.find(ids[i]);
        if (found == _touchIdToSlot.end()) {
            continue;
        }
        Touch* touch = _touches[found->second];
        if (!touch) {
            return;
        }
        touch->setTouchInfo(found->second, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        touches.push_back(touch);
    }
    if (touches.empty()) {
        return;
    }
    event.setTouches(touches);
    event.setEventCode(EventTouch::EventCode::Moved);
    dispatch(event);
}

void GLView::handleTouchesEnd(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(2, count, ids, xs, ys);
}

void GLView::handleTouchesCancel(int count, const intptr_t ids[], const float xs[], const float ys[]) {
    handleTouchesOfEndOrCancel(3, count, ids, xs, ys);
}

// Slots, mask and map are cleared before the dispatch, so a listener that calls resetTouches does
// not release these touches a second time. The local list carries the slots' references until the
// event has been delivered.
void GLView::handleTouchesOfEndOrCancel(int code, int count, const intptr_t ids[], const float xs[],
                                        const float ys[]) {
    EventTouch event;
    std::vector<Touch*> touches;
    for (int i = 0; i < count; ++i) {
        auto found = _touchIdToSlot.find(ids[i]);
        if (found == _touchIdToSlot.end()) {
            continue;
        }
        const int slot = found->second;
        Touch* touch = _touches[slot];
        if (!touch) {
            return;
        }
        touch->setTouchInfo(slot, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        touches.push_back(touch);
        _touches[slot] = nullptr;
        if (slot >= 0 && slot < kMaxTouches) {
            _touchSlotsUsed &= ~(1u << slot);
        }
        // The slot number was copied out earlier, since erasing invalidates the iterator.
        _touchIdToSlot.erase(found);
    }
    if (touches.empty()) {
        return;
    }
    event.setTouches(touches);
    event.setEventCode(code == 2 ? EventTouch::EventCode::Ended : EventTouch::EventCode::Cancelled);
    dispatch(event);
    // The slots owned these; a listener that keeps one retains it.
    for (Touch* touch : touches) {
        touch->release();
    }
}

} // namespace tessel
