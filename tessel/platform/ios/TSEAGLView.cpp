#include "platform/ios/TSEAGLView.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>

#include "base/Director.h"
#include "base/Log.h"
#include "platform/GLSurfaceHost.h"
#include "platform/GLView.h"

namespace tessel {

const char* const TSEAGLView::kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";
const char* const TSEAGLView::kEAGLColorFormatRGB565 = "EAGLColorFormat565";

namespace {

constexpr GLenum kDepth24Stencil8 = 0x88F0;

} // namespace

TSEAGLView::TSEAGLView(std::unique_ptr<GLSurfaceHost> host, const std::string& pixelFormat, GLenum depthFormat)
    : _host(std::move(host)), _pixelFormat(pixelFormat), _depthFormat(depthFormat) {}

TSEAGLView::~TSEAGLView() = default;

std::unique_ptr<TSEAGLView> TSEAGLView::viewWithFrame(std::unique_ptr<GLSurfaceHost> host, const Rect& frameInPoints,
                                                      const std::string& pixelFormat, GLenum depthFormat) {
    if (!host) {
        log("eaglview: no surface host to make the view with");
        return nullptr;
    }
    GLSurfaceConfig config;
    config.widthInPoints = static_cast<int>(frameInPoints.size.width);
    config.heightInPoints = static_cast<int>(frameInPoints.size.height);
    const bool is565 = convertPixelFormat(pixelFormat) == GL_RGB565;
    config.redBits = is565 ? 5 : 8;
    config.greenBits = is565 ? 6 : 8;
    config.blueBits = is565 ? 5 : 8;
    config.alphaBits = is565 ? 0 : 8;
    config.depthBits = depthFormat == kDepth24Stencil8 ? 24 : (depthFormat == 0 ? 0 : 16);
    config.stencilBits = depthFormat == kDepth24Stencil8 ? 8 : 0;
    // The host logs the cause of a failure.
    if (!host->create(config)) {
        return nullptr;
    }
    return std::unique_ptr<TSEAGLView>(new TSEAGLView(std::move(host), pixelFormat, depthFormat));
}

GLenum TSEAGLView::convertPixelFormat(const std::string& pixelFormat) {
    return pixelFormat == kEAGLColorFormatRGB565 ? GL_RGB565 : GL_RGBA8_OES;
}

bool TSEAGLView::makeCurrent() { return _host->makeCurrent(); }

void TSEAGLView::swapBuffers() { _host->swapBuffers(); }

int TSEAGLView::getWidth() const { return _host->getWidthInPixels(); }

int TSEAGLView::getHeight() const { return _host->getHeightInPixels(); }

float TSEAGLView::getContentScaleFactor() const { return _host->getContentScaleFactor(); }

bool TSEAGLView::pollEvents() {
    const bool open = _host->pollEvents([](HostTouchPhase phase, int count, const intptr_t* ids, const float* xs,
                                           const float* ys) {
        Director* director = Director::getInstanceIfExists();
        GLView* view = director ? director->getOpenGLView() : nullptr;
        if (!view) {
            return;
        }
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
    if (!open) {
        _closeRequested = true;
    }
    return !_closeRequested;
}

} // namespace tessel
