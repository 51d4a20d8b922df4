/*
 * Builds and drives the on-screen GL view over an owned TSEAGLView. Colour format, depth format
 * and host name are process-wide settings read when a surface is made, so they must be set before
 * create. Both factory paths end in adoptView, which takes ownership and derives the sizes. After
 * end the surface is gone, and the per-frame calls check for that and do nothing.
 */
#include "platform/ios/GLViewImpl.h"

#include <GLES2/gl2ext.h>

#include <new>

#include "base/Log.h"
#include "platform/GLSurfaceHost.h"
#include "platform/ios/TSDirectorCaller.h"
#include "platform/ios/TSEAGLView.h"

namespace tessel {

namespace {

// The full-screen size in points of the phone the game is laid out for.
constexpr float kScreenWidthInPoints = 640.0f;
constexpr float kScreenHeightInPoints = 960.0f;

// Held in a function-local static, so the string is constructed on first use whatever the order of
// static initialisation. The reference returned is writable, which is how convertAttrs changes it.
std::string& pixelFormatForNewViews() {
    static std::string s_pixelFormat = TSEAGLView::kEAGLColorFormatRGB565;
    return s_pixelFormat;
}

GLenum s_depthFormat = GL_DEPTH_COMPONENT16;

std::string& hostNameForNewViews() {
    static std::string s_hostName = "sdl-window";
    return s_hostName;
}

} // namespace

GLViewImpl::GLViewImpl() = default;

GLViewImpl::~GLViewImpl() = default;

void GLViewImpl::convertAttrs() {
    const GLContextAttrs attrs = GLView::getGLContextAttrs();
    if (attrs.redBits == 8 && attrs.greenBits == 8 && attrs.blueBits == 8 && attrs.alphaBits == 8) {
        pixelFormatForNewViews() = TSEAGLView::kEAGLColorFormatRGBA8;
    } else if (attrs.redBits == 5 && attrs.greenBits == 6 && attrs.blueBits == 5 && attrs.alphaBits == 0) {
        pixelFormatForNewViews() = TSEAGLView::kEAGLColorFormatRGB565;
    }
    // Decided independently of the colour format. Depth 24 with stencil 0 matches neither branch,
    // so the format from an earlier call, or the initial 16-bit one, stays in force.
    if (attrs.depthBits == 24 && attrs.stencilBits == 8) {
        s_depthFormat = GL_DEPTH24_STENCIL8_OES;
    } else if (attrs.depthBits == 0 && attrs.stencilBits == 0) {
        s_depthFormat = 0;
    }
}

const std::string& GLViewImpl::getPixelFormat() {
    return pixelFormatForNewViews();
}

GLenum GLViewImpl::getDepthFormat() {
    return s_depthFormat;
}

void GLViewImpl::setHostName(const std::string& hostName) {
    hostNameForNewViews() = hostName;
}

// The argument must not be null; both callers check first. The sizes are read through the member
// because the parameter is empty after the move. Any surface held before is destroyed by the
// assignment.
void GLViewImpl::adoptView(std::unique_ptr<TSEAGLView> eaglView) {
    _eaglView = std::move(eaglView);
    const float width = static_cast<float>(_eaglView->getWidth());
    const float height = static_cast<float>(_eaglView->getHeight());
    _screenSize = Size(width, height);
    _designResolutionSize = Size(width, height);
}

GLViewImpl* GLViewImpl::createWithEAGLView(std::unique_ptr<TSEAGLView> eaglView) {
    if (!eaglView) {
        log("glview: no surface to wrap");
        return nullptr;
    }
    auto* view = new (std::nothrow) GLViewImpl();
    // On this return the surface is destroyed too, since the parameter still owns it.
    if (!view) {
        return nullptr;
    }
    view->adoptView(std::move(eaglView));
    view->autorelease();
    return view;
}

GLViewImpl* GLViewImpl::create(const std::string& viewName) {
    auto* view = new (std::nothrow) GLViewImpl();
    if (view && view->initWithFullScreen(viewName)) {
        view->autorelease();
        return view;
    }
    // The object has not been autoreleased on this path, so it is deleted directly; deleting null
    // is harmless when the allocation failed.
    delete view;
    return nullptr;
}

bool GLViewImpl::initWithFullScreen(const std::string& viewName) {
    return initWithRect(viewName, Rect(0, 0, kScreenWidthInPoints, kScreenHeightInPoints));
}

bool GLViewImpl::initWithRect(const std::string&, const Rect& rectInPoints) {
    // Must come before the surface is made, as it refreshes the two formats passed below.
    convertAttrs();
    std::unique_ptr<GLSurfaceHost> host = createGLSurfaceHost(hostNameForNewViews());
    std::unique_ptr<TSEAGLView> eaglView =
        TSEAGLView::viewWithFrame(std::move(host), rectInPoints, pixelFormatForNewViews(), s_depthFormat);
    // Returning before adoptView leaves the current surface and sizes untouched.
    if (!eaglView) {
        return false;
    }
    adoptView(std::move(eaglView));
    return true;
}

// The shared caller goes first, while the surface still exists. The release comes last because it
// may delete this object, so no member may be used after it.
void GLViewImpl::end() {
    TSDirectorCaller::destroy();
    _eaglView.reset();
    release();
}

void GLViewImpl::swapBuffers() {
    if (_eaglView) {
        _eaglView->swapBuffers();
    }
}

void GLViewImpl::setIMEKeyboardState(bool open) {
    if (!_eaglView) {
        return;
    }
    if (!open) {
        _eaglView->resignFirstResponder();
        return;
    }
    if (!_eaglView->becomeFirstResponder()) {
        // The flag is static, so the message is logged once per process, however many views ask
        // for the keyboard.
        static bool s_told = false;
        if (!s_told) {
            s_told = true;
            log("glview: the on-screen keyboard is not available on this host");
        }
    }
}

void GLViewImpl::pollEvents() {
    if (_eaglView) {
        _eaglView->pollEvents();
    }
}

bool GLViewImpl::windowShouldClose() {
    // Without a surface the answer is false, so a loop that ends on this call must also notice
    // when end has run.
    return _eaglView && _eaglView->isCloseRequested();
}

bool GLViewImpl::setContentScaleFactor(float factor) {
    _scaleX = factor;
    _scaleY = factor;
    return true;
}

float GLViewImpl::getContentScaleFactor() const {
    // The 1.0 fallback makes isRetinaDisplay answer false once the surface is gone.
    return _eaglView ? _eaglView->getContentScaleFactor() : 1.0f;
}

} // namespace tessel
