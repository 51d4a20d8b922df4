/*
 * Runs the screen's GL surface by passing work between the surface host, the renderer and the
 * engine. viewWithFrame is the way in: the host creates its surface first, then the renderer reads
 * the context, and the view takes ownership of both. Each frame, pollEvents carries touches,
 * resizes and visibility changes to the director's GL view and the application. Typed text and
 * keyboard notices arrive through the private host overrides and leave through the IMEDispatcher,
 * with marked text held here until it is committed or dropped. The director is looked up on each
 * use, so the surface also works while there is none.
 */
#include "platform/ios/TSEAGLView.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>

#include "base/Director.h"
#include "base/IMEDispatcher.h"
#include "base/Log.h"
#include "platform/Application.h"
#include "platform/GLSurfaceHost.h"
#include "platform/GLView.h"

namespace tessel {

const char* const TSEAGLView::kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";
const char* const TSEAGLView::kEAGLColorFormatRGB565 = "EAGLColorFormat565";

namespace {

// The phone's small system font size in points: the caret sits that far above the keyboard.
constexpr float kSmallSystemFontSize = 12.0f;

} // namespace

TSEAGLView::TSEAGLView(std::unique_ptr<GLSurfaceHost> host, std::unique_ptr<TSES2Renderer> renderer,
                       const std::string& pixelFormat, GLenum depthFormat)
    : _host(std::move(host)), _renderer(std::move(renderer)), _pixelFormat(pixelFormat),
      _depthFormat(depthFormat) {
    // Registers a raw pointer to this view with the host, which is why the destructor has to
    // detach it again.
    _host->setTextInputSink(this);
}

TSEAGLView::~TSEAGLView() {
    // Detached first, so that stopping sends no notices into a view being destroyed.
    _host->setTextInputSink(nullptr);
    _host->stopTextInput();
}

std::unique_ptr<TSEAGLView> TSEAGLView::viewWithFrame(std::unique_ptr<GLSurfaceHost> host,
                                                      const Rect& frameInPoints,
                                                      const std::string& pixelFormat, GLenum depthFormat) {
    if (!host) {
        log("eaglview: no surface host to make the view with");
        return nullptr;
    }
    // Fractions of a point are cut off: a frame 320.5 wide asks the host for 320.
    GLSurfaceConfig config;
    config.widthInPoints = static_cast<int>(frameInPoints.size.width);
    config.heightInPoints = static_cast<int>(frameInPoints.size.height);
    const bool is565 = convertPixelFormat(pixelFormat) == GL_RGB565;
    config.redBits = is565 ? 5 : 8;
    config.greenBits = is565 ? 6 : 8;
    config.blueBits = is565 ? 5 : 8;
    config.alphaBits = is565 ? 0 : 8;
    // The packed format gives 24 depth and 8 stencil bits, 0 gives neither, and any other value
    // gives 16 depth bits without stencil.
    config.depthBits = depthFormat == GL_DEPTH24_STENCIL8_OES ? 24 : (depthFormat == 0 ? 0 : 16);
    config.stencilBits = depthFormat == GL_DEPTH24_STENCIL8_OES ? 8 : 0;
    // The host logs the cause of a failure.
    if (!host->create(config)) {
        return nullptr;
    }
    // The renderer keeps the raw host pointer. Moving the unique_ptr into the view below leaves
    // the host at the same address, so that pointer stays good. On failure the local host is
    // destroyed on return.
    std::unique_ptr<TSES2Renderer> renderer =
        TSES2Renderer::create(host.get(), depthFormat, convertPixelFormat(pixelFormat), false, 0);
    if (!renderer) {
        log("eaglview: OpenGL ES 2.O is required.");
        return nullptr;
    }
    // The first layout: the backing size of the new surface.
    renderer->resizeFromLayer();
    return std::unique_ptr<TSEAGLView>(
        new TSEAGLView(std::move(host), std::move(renderer), pixelFormat, depthFormat));
}

GLenum TSEAGLView::convertPixelFormat(const std::string& pixelFormat) {
    return pixelFormat == kEAGLColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
}

bool TSEAGLView::makeCurrent() {
    return _host->makeCurrent();
}

void TSEAGLView::swapBuffers() {
    _host->swapBuffers();
}

int TSEAGLView::getWidth() const {
    return _host->getWidthInPixels();
}

int TSEAGLView::getHeight() const {
    return _host->getHeightInPixels();
}

float TSEAGLView::getContentScaleFactor() const {
    return _host->getContentScaleFactor();
}

bool TSEAGLView::pollEvents() {
    // The callback captures nothing and finds its target through the director, so touches that
    // arrive before a GL view exists are dropped.
    const bool open = _host->pollEvents(
        [](HostTouchPhase phase, int count, const intptr_t* ids, const float* xs, const float* ys) {
            Director* director = Director::getInstanceIfExists();
            GLView* view = director ? director->getOpenGLView() : nullptr;
            if (!view) {
                return;
            }
            // Splits a large event into calls of at most kMaxTouchesPerCall: 23 touches go out as
            // 10, 10 and 3, with the three arrays advanced in step.
            for (int first = 0; first < count; first += kMaxTouchesPerCall) {
                const int chunk = std::min(kMaxTouchesPerCall, count - first);
                switch (phase) {
                case HostTouchPhase::Began:
                    view->handleTouchesBegin(chunk, ids + first, xs + first, ys + first);
                    break;
                case HostTouchPhase::Moved:
                    view->handleTouchesMove(chunk, ids + first, xs + first, ys + first);
                    break;
                case HostTouchPhase::Ended:
                    view->handleTouchesEnd(chunk, ids + first, xs + first, ys + first);
                    break;
                case HostTouchPhase::Cancelled:
                    view->handleTouchesCancel(chunk, ids + first, xs + first, ys + first);
                    break;
                }
            }
        });
    // The flag is only set here and not cleared, so one closed poll makes this and later calls
    // return false. The resize and visibility steps below still run in that poll.
    if (!open) {
        _closeRequested = true;
    }
    // Comes after the touches, so those delivered in this poll still meet the GL view with its old
    // frame size.
    if (_host->takeResize()) {
        applySurfaceSize();
    }
    // A window out of sight is the application in the background, as on the device.
    bool visible = true;
    if (_host->takeVisibilityChange(&visible)) {
        if (Application* application = Application::getInstance()) {
            if (visible) {
                application->applicationWillEnterForeground();
            } else {
                application->applicationDidEnterBackground();
            }
        }
    }
    return !_closeRequested;
}

// Resizes before drawing, so the extra frame already uses the new frame size and design
// resolution.
void TSEAGLView::layoutSubviews() {
    applySurfaceSize();
    if (Director* director = Director::getInstanceIfExists()) {
        director->drawScene();
    }
}

void TSEAGLView::applySurfaceSize() {
    // An incomplete frame buffer after a resize is ignored here, as on the device.
    _renderer->resizeFromLayer();
    Director* director = Director::getInstanceIfExists();
    GLView* view = director ? director->getOpenGLView() : nullptr;
    if (!view) {
        return;
    }
    // setFrameSize resets the design size to the frame: keep what the game asked for.
    const Size designSize = view->getDesignResolutionSize();
    const ResolutionPolicy policy = view->getResolutionPolicy();
    view->setFrameSize(float(getWidth()), float(getHeight()));
    // With UNSET the game has chosen no design resolution, so the size that setFrameSize put in
    // place stays.
    if (policy != ResolutionPolicy::UNSET) {
        view->setDesignResolutionSize(designSize.width, designSize.height, policy);
    }
}

} // namespace tessel

namespace tessel {

// --- Text input ----------------------------------------------------------------------------------------

bool TSEAGLView::canBecomeFirstResponder() {
    // Asking has a side effect: a composition in progress is dropped even when the answer is
    // false.
    _markedText.reset();
    return !_isUseUITextField;
}

bool TSEAGLView::becomeFirstResponder() {
    // Must come before the check, which answers with the negation of this flag and would otherwise
    // refuse after every resignFirstResponder.
    _isUseUITextField = false;
    if (!canBecomeFirstResponder()) {
        return false;
    }
    return _host->startTextInput();
}

bool TSEAGLView::resignFirstResponder() {
    _isUseUITextField = true;
    _host->stopTextInput();
    return true;
}

void TSEAGLView::insertText(const std::string& text) {
    // Dropped before the dispatch, so a delegate that looks at the marked text no longer finds the
    // composition this text replaces.
    _markedText.reset();
    IMEDispatcher::getInstance()->dispatchInsertText(text.data(), text.size());
}

void TSEAGLView::deleteBackward() {
    _markedText.reset();
    IMEDispatcher::getInstance()->dispatchDeleteBackward();
}

void TSEAGLView::setMarkedText(const std::string* text) {
    if (text) {
        _markedText = *text;
    } else {
        _markedText.reset();
    }
}

void TSEAGLView::unmarkText() {
    if (!_markedText) {
        return;
    }
    // Moved out first: a delegate reacting to the text may start a new composition.
    const std::string text = std::move(*_markedText);
    // A moved-from optional still counts as holding a value; without the reset, getMarkedText
    // would go on reporting a composition.
    _markedText.reset();
    IMEDispatcher::getInstance()->dispatchInsertText(text.data(), text.size());
}

// Converts both frames in three steps: flip y, go from points to pixels, then divide by the GL
// view's scale. On a view 480 points high with content scale 2, a keyboard at y 264 and 216 high
// gets y 480 - 264 - 216 = 0 and a height of 432 pixels; a GL view scale of 2 makes that 216
// design points. begin and end are by-value copies, so the caller's rectangles stay unchanged.
void TSEAGLView::onKeyboardNotification(HostKeyboardNotice notice, Rect begin, Rect end,
                                        float durationSeconds) {
    // A scale of zero or less falls back to 1, which keeps the division below defined.
    const float contentScale = getContentScaleFactor() > 0.0f ? getContentScaleFactor() : 1.0f;
    const float viewHeight = static_cast<float>(getHeight()) / contentScale;

    // The surface is always upright: y counted from the bottom instead of the top.
    for (Rect* rect : {&begin, &end}) {
        rect->origin.y = viewHeight - rect->origin.y - rect->size.height;
        rect->origin.x *= contentScale;
        rect->origin.y *= contentScale;
        rect->size.width *= contentScale;
        rect->size.height *= contentScale;
    }

    Director* director = Director::getInstanceIfExists();
    const GLView* glView = director ? director->getOpenGLView() : nullptr;
    const float offsetY = glView ? glView->getViewPortRect().origin.y : 0.0f;
    if (offsetY < 0.0f) {
        // A design taller than the screen is cut at the bottom: the keyboard reaches that much further.
        begin.origin.y += offsetY;
        begin.size.height -= offsetY;
        end.size.height -= offsetY;
    }
    // Without a GL view, or with a scale of zero, the rectangles stay in pixels instead of being
    // divided by zero.
    const float scaleX = glView && glView->getScaleX() != 0.0f ? glView->getScaleX() : 1.0f;
    const float scaleY = glView && glView->getScaleY() != 0.0f ? glView->getScaleY() : 1.0f;
    for (Rect* rect : {&begin, &end}) {
        rect->origin.x /= scaleX;
        rect->origin.y /= scaleY;
        rect->size.width /= scaleX;
        rect->size.height /= scaleY;
    }

    IMEKeyboardNotificationInfo info;
    info.begin = begin;
    info.end = end;
    info.durationSeconds = durationSeconds;
    IMEDispatcher* dispatcher = IMEDispatcher::getInstance();
    switch (notice) {
    case HostKeyboardNotice::WillShow:
        // Stored before the dispatch, so a delegate can already read this notice through
        // getKeyboardShowNotification.
        _keyboardShowNotification = info;
        dispatcher->dispatchKeyboardWillShow(info);
        break;
    case HostKeyboardNotice::DidShow:
        dispatcher->dispatchKeyboardDidShow(info);
        _caretRect = Rect(end.origin.x, viewHeight - (end.origin.y + end.size.height + kSmallSystemFontSize),
                          end.size.width, 0.0f);
        // Set after the dispatch: delegates handling the first did-show still see isKeyboardShown
        // as false. Did-hide likewise clears the flag last, though it zeroes the caret beforehand.
        _isKeyboardShown = true;
        break;
    case HostKeyboardNotice::WillHide:
        dispatcher->dispatchKeyboardWillHide(info);
        break;
    case HostKeyboardNotice::DidHide:
        _caretRect = Rect::ZERO;
        dispatcher->dispatchKeyboardDidHide(info);
        _isKeyboardShown = false;
        break;
    }
}

void TSEAGLView::hostInsertText(const char* utf8, size_t byteLength) {
    // The length is passed on explicitly, so the host's bytes need no terminating zero.
    insertText(std::string(utf8, byteLength));
}

void TSEAGLView::hostSetMarkedText(const char* utf8, size_t byteLength) {
    // An empty composition counts as none: it becomes null, and utf8 is not read.
    if (byteLength == 0) {
        setMarkedText(nullptr);
        return;
    }
    const std::string text(utf8, byteLength);
    setMarkedText(&text);
}

void TSEAGLView::hostDeleteBackward() {
    deleteBackward();
}

void TSEAGLView::hostKeyboardNotice(HostKeyboardNotice notice, const Rect& beginInPoints,
                                    const Rect& endInPoints, float durationSeconds) {
    onKeyboardNotification(notice, beginInPoints, endInPoints, durationSeconds);
}

} // namespace tessel
