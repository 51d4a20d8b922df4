#include "platform/linux/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "base/Macros.h"

namespace tessel {

static_assert(std::is_same_v<EGLDisplay, void*> && std::is_same_v<EGLConfig, void*> &&
                  std::is_same_v<EGLContext, void*> && std::is_same_v<EGLSurface, void*>,
              "EglContext.h keeps EGL handles as void*");

namespace {

// EGL hands out one display per platform and native display for the whole process, and eglTerminate
// is not counted: it would pull the display from under every other EglContext using it. So users are
// counted here, the one piece of state that is process-wide because EGL's is.
std::mutex s_displayMutex;
std::vector<std::pair<EGLDisplay, int>> s_displayUsers;

// False when eglInitialize failed: the caller then holds no use of the display.
bool acquireDisplay(EGLDisplay display) {
    std::lock_guard<std::mutex> lock(s_displayMutex);
    auto it = std::find_if(s_displayUsers.begin(), s_displayUsers.end(),
                           [display](const auto& entry) { return entry.first == display; });
    if (it != s_displayUsers.end()) {
        ++it->second;
        return true;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
        return false;
    }
    s_displayUsers.emplace_back(display, 1);
    return true;
}

void releaseDisplay(EGLDisplay display) {
    std::lock_guard<std::mutex> lock(s_displayMutex);
    auto it = std::find_if(s_displayUsers.begin(), s_displayUsers.end(),
                           [display](const auto& entry) { return entry.first == display; });
    TS_ASSERT(it != s_displayUsers.end(), "EGL display %p released more often than acquired", display);
    if (it == s_displayUsers.end() || --it->second > 0) {
        return;
    }
    s_displayUsers.erase(it);
    // The display stays initialised: Mesa leaks its driver state when a display that compiled shaders is
    // terminated, and the next EglContext of the process reuses the display anyway.
}

const char* eglErrorName(EGLint error) {
    switch (error) {
    case EGL_SUCCESS:
        return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED:
        return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS:
        return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC:
        return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE:
        return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG:
        return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT:
        return "EGL_BAD_CONTEXT";
    case EGL_BAD_CURRENT_SURFACE:
        return "EGL_BAD_CURRENT_SURFACE";
    case EGL_BAD_DISPLAY:
        return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH:
        return "EGL_BAD_MATCH";
    case EGL_BAD_NATIVE_PIXMAP:
        return "EGL_BAD_NATIVE_PIXMAP";
    case EGL_BAD_NATIVE_WINDOW:
        return "EGL_BAD_NATIVE_WINDOW";
    case EGL_BAD_PARAMETER:
        return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE:
        return "EGL_BAD_SURFACE";
    case EGL_CONTEXT_LOST:
        return "EGL_CONTEXT_LOST";
    default:
        return "unknown EGL error";
    }
}

void logEglFailure(const char* call) {
    EGLint error = eglGetError();
    log("egl: %s failed: %s (0x%04X)", call, eglErrorName(error), static_cast<unsigned>(error));
}

bool hasExtension(const char* extensions, const char* name) {
    if (extensions == nullptr) {
        return false;
    }
    // Whole words only: "EGL_EXT_platform_base" must not match inside a longer name.
    size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + 1, name)) {
        bool startsWord = at == extensions || at[-1] == ' ';
        bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

} // namespace

EglContext::~EglContext() {
    if (_display == nullptr) {
        return;
    }
    destroyFrameFence();
    if (_context != nullptr && eglGetCurrentContext() == _context) {
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (_surface != nullptr) {
        eglDestroySurface(_display, _surface);
    }
    if (_context != nullptr) {
        eglDestroyContext(_display, _context);
    }
    if (_holdsDisplay) {
        releaseDisplay(_display);
    }
}

bool EglContext::initHeadless(int widthInPixels, int heightInPixels) {
    TS_ASSERT(_display == nullptr, "EglContext::initHeadless called twice on one object");
    TS_FAIL_IF(widthInPixels <= 0 || heightInPixels <= 0, false, "egl: headless surface of %dx%d pixels",
               widthInPixels, heightInPixels);
    if (!openSurfacelessDisplay() || !chooseConfig(EGL_PBUFFER_BIT) || !createContext() ||
        !createPbuffer(widthInPixels, heightInPixels)) {
        return false;
    }
    loadFences();
    return makeCurrent();
}

void EglContext::loadFences() {
    if (!hasExtension(eglQueryString(_display, EGL_EXTENSIONS), "EGL_KHR_fence_sync")) {
        return;
    }
    _createSync = reinterpret_cast<void*>(eglGetProcAddress("eglCreateSyncKHR"));
    _clientWaitSync = reinterpret_cast<void*>(eglGetProcAddress("eglClientWaitSyncKHR"));
    _destroySync = reinterpret_cast<void*>(eglGetProcAddress("eglDestroySyncKHR"));
    if (_createSync == nullptr || _clientWaitSync == nullptr || _destroySync == nullptr) {
        _createSync = _clientWaitSync = _destroySync = nullptr;
    }
}

void EglContext::destroyFrameFence() {
    if (_frameFence != nullptr) {
        reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(_destroySync)(_display, _frameFence);
        _frameFence = nullptr;
    }
}

bool EglContext::openSurfacelessDisplay() {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    TS_FAIL_IF(
        !hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"), false,
        "egl: this EGL has no surfaceless platform (EGL_MESA_platform_surfaceless); client extensions: %s",
        clientExtensions != nullptr ? clientExtensions : "none");

    // The EXT entry point works on EGL 1.4 and 1.5 alike; the surfaceless platform requires it.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    TS_FAIL_IF(getPlatformDisplay == nullptr, false, "egl: eglGetPlatformDisplayEXT is missing");

    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        logEglFailure("eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA)");
        return false;
    }
    _display = display;
    if (!acquireDisplay(display)) {
        logEglFailure("eglInitialize");
        return false;
    }
    _holdsDisplay = true;
    return true;
}

bool EglContext::chooseConfig(int surfaceTypeBits) {
    // One attribute and its value a line, which the formatter would split.
    // clang-format off
    const EGLint attributes[] = {
        EGL_SURFACE_TYPE, surfaceTypeBits,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
        EGL_RED_SIZE, 8,
        EGL_GREEN_SIZE, 8,
        EGL_BLUE_SIZE, 8,
        EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24,
        EGL_STENCIL_SIZE, 8,
        EGL_NONE,
    };
    // clang-format on
    EGLint count = 0;
    if (eglChooseConfig(_display, attributes, nullptr, 0, &count) != EGL_TRUE) {
        logEglFailure("eglChooseConfig");
        return false;
    }
    TS_FAIL_IF(count <= 0, false,
               "egl: no config renders OpenGL ES 2.0 into RGBA8 with depth 24 and stencil 8");
    std::vector<EGLConfig> configs(static_cast<size_t>(count));
    if (eglChooseConfig(_display, attributes, configs.data(), count, &count) != EGL_TRUE || count <= 0) {
        logEglFailure("eglChooseConfig");
        return false;
    }
    // The sizes are minimums and deeper colour sorts first: prefer exactly 8 bits a channel, so reads
    // and blending behave as on the devices.
    _config = configs[0];
    for (EGLint i = 0; i < count; ++i) {
        EGLint red = 0, green = 0, blue = 0, alpha = 0;
        eglGetConfigAttrib(_display, configs[i], EGL_RED_SIZE, &red);
        eglGetConfigAttrib(_display, configs[i], EGL_GREEN_SIZE, &green);
        eglGetConfigAttrib(_display, configs[i], EGL_BLUE_SIZE, &blue);
        eglGetConfigAttrib(_display, configs[i], EGL_ALPHA_SIZE, &alpha);
        if (red == 8 && green == 8 && blue == 8 && alpha == 8) {
            _config = configs[i];
            break;
        }
    }
    return true;
}

bool EglContext::createContext() {
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
        logEglFailure("eglBindAPI(EGL_OPENGL_ES_API)");
        return false;
    }
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(_display, _config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        logEglFailure("eglCreateContext");
        return false;
    }
    _context = context;
    return true;
}

bool EglContext::createPbuffer(int widthInPixels, int heightInPixels) {
    const EGLint attributes[] = {EGL_WIDTH, widthInPixels, EGL_HEIGHT, heightInPixels, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(_display, _config, attributes);
    if (surface == EGL_NO_SURFACE) {
        logEglFailure("eglCreatePbufferSurface");
        return false;
    }
    _surface = surface;
    _widthInPixels = widthInPixels;
    _heightInPixels = heightInPixels;
    return true;
}

bool EglContext::makeCurrent() {
    TS_FAIL_IF(_context == nullptr, false, "egl: makeCurrent on a context that was never created");
    if (eglMakeCurrent(_display, _surface, _surface, _context) != EGL_TRUE) {
        logEglFailure("eglMakeCurrent");
        return false;
    }
    return true;
}

void EglContext::releaseCurrent() {
    if (isCurrent()) {
        eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
}

bool EglContext::isCurrent() const {
    return _context != nullptr && eglGetCurrentContext() == _context;
}

bool EglContext::swapBuffers() {
    TS_FAIL_IF(_surface == nullptr, false, "egl: swapBuffers with no surface");
    if (eglSwapBuffers(_display, _surface) != EGL_TRUE) {
        logEglFailure("eglSwapBuffers");
        return false;
    }
    // EGL presents no pbuffer, so its swap hands nothing to the driver: the frame is submitted here.
    // Unsubmitted, Mesa's software rasteriser keeps binning frame after frame and rasterises a hundred
    // or more in one go, which stalls a single frame for a long time while the frames before it looked
    // nearly free.
    glFlush();
    // Submitted, it is drawn by the rasteriser's threads while the game goes on, and the software
    // driver queues scene after scene (dozens) before it makes the game wait: the frames looked nearly
    // free until a read or an upload waited for all of them at once. A swap chain lets the game run one
    // frame ahead of the drawing, and so does this.
    if (_createSync == nullptr) {
        glFinish();
        return true;
    }
    EGLSyncKHR fence =
        reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(_createSync)(_display, EGL_SYNC_FENCE_KHR, nullptr);
    if (_frameFence != nullptr) {
        reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(_clientWaitSync)(
            _display, _frameFence, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR);
        destroyFrameFence();
    }
    if (fence == EGL_NO_SYNC_KHR) {
        glFinish();
        return true;
    }
    _frameFence = fence;
    return true;
}

void* EglContext::getProcAddress(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

} // namespace tessel
