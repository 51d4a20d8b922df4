// Implements: getGLProcAddress through eglGetProcAddress. Not: lookups without EGL (GLX, WGL).
#include "platform/GLProcAddress.h"

#include "platform/linux/EglContext.h"

namespace tessel {

void* getGLProcAddress(const char* name) {
    return EglContext::getProcAddress(name);
}

} // namespace tessel
