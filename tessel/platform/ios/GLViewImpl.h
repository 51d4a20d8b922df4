// The director's GL view on the device screen: wraps a TSEAGLView and owns it, since this host has no
// window hierarchy to hold it.
#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "math/Rect.h"
#include "platform/GLView.h"

namespace tessel {

class TSEAGLView;

class GLViewImpl : public GLView {
public:
    /// A view wrapping `eaglView`; screen and design size are its size in pixels. Autoreleased; null
    /// without a view.
    static GLViewImpl* createWithEAGLView(std::unique_ptr<TSEAGLView> eaglView);
    /// initWithFullScreen, autoreleased; null when the surface cannot be made. The name is not kept.
    static GLViewImpl* create(const std::string& viewName);

    /// The colour and depth formats for new views from the GL context attributes: 8/8/8/8 gives RGBA8,
    /// 5/6/5/0 RGB565; depth 24 with stencil 8 gives 0x88F0, 0/0 no depth buffer. Other values leave
    /// the format as it was.
    static void convertAttrs();
    static const std::string& getPixelFormat();
    static GLenum getDepthFormat();
    /// The surface host initWithRect makes its views with ("sdl-window" at first).
    static void setHostName(const std::string& hostName);

    bool initWithFullScreen(const std::string& viewName);
    /// Makes a surface of `rectInPoints` with the current formats through the host; false when the host
    /// cannot.
    bool initWithRect(const std::string& viewName, const Rect& rectInPoints);

    /// Stops the display link, destroys the surface and releases this object (the director's reference).
    void end() override;
    bool isOpenGLReady() override { return _eaglView != nullptr; }
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override;
    /// The host's touches to this view; notes a close request.
    void pollEvents() override;
    bool windowShouldClose() override;
    /// Both scales become the factor. Returns true.
    bool setContentScaleFactor(float factor) override;
    float getContentScaleFactor() const override;
    bool isRetinaDisplay() const override { return getContentScaleFactor() == 2.0f; }

    TSEAGLView* getEAGLView() const { return _eaglView.get(); }

    ~GLViewImpl() override;

private:
    GLViewImpl();
    void adoptView(std::unique_ptr<TSEAGLView> eaglView);

    std::unique_ptr<TSEAGLView> _eaglView;
};

} // namespace tessel
