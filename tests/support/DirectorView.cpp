/*
 * Makes a surface on the named host, wraps it in a GL view and hands that to the director, giving
 * null once either step yields nothing.
 */
#include "support/DirectorView.h"

#include <memory>

#include "base/Director.h"
#include "math/Rect.h"
#include "platform/GLSurfaceHost.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSEAGLView.h"

namespace tessel::test {

GLViewImpl* installDirectorView(const char* hostName) {
    std::unique_ptr<TSEAGLView> surface = TSEAGLView::viewWithFrame(
        createGLSurfaceHost(hostName), Rect(0, 0, 64, 96), TSEAGLView::kEAGLColorFormatRGBA8, 0x88F0);
    if (!surface) {
        return nullptr;
    }
    GLViewImpl* view = GLViewImpl::createWithEAGLView(std::move(surface));
    // Without a view, the director keeps whatever it had.
    if (view) {
        Director::getInstance()->setOpenGLView(view);
    }
    return view;
}

} // namespace tessel::test
