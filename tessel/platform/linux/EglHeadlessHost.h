// Implements: the headless GL surface (EGL pbuffer on Mesa's surfaceless platform, no display server).
// Not: input (there is none), presenting to a screen, resizing.
#pragma once

#include "platform/GLSurfaceHost.h"
#include "platform/linux/EglContext.h"

namespace tessel {

class EglHeadlessHost : public GLSurfaceHost {
public:
    const char* getName() const override { return "egl-headless"; }
    bool create(const GLSurfaceConfig& config) override;
    bool makeCurrent() override { return _context.makeCurrent(); }
    bool swapBuffers() override { return _context.swapBuffers(); }
    int getWidthInPixels() const override { return _context.getWidthInPixels(); }
    int getHeightInPixels() const override { return _context.getHeightInPixels(); }
    float getContentScaleFactor() const override { return 1.0f; }
    /// Nothing ever arrives; a headless run ends by its frame count.
    bool pollEvents(const HostTouchHandler&) override { return true; }

private:
    EglContext _context;
};

} // namespace tessel
