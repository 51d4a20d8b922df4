// Implements: an OpenGL ES 2.0 context through EGL on Mesa, drawn into a pbuffer with no display server.
// Not: window surfaces (the window host will add one beside the pbuffer path), shared contexts,
// multisampling.
#pragma once

namespace tessel {

/// One EGL display connection, config, OpenGL ES 2.0 context and surface, all owned by this object, so
/// several can live in one process and each cleans up after itself. Use it on one thread: the thread
/// that makes it current.
class EglContext {
public:
    EglContext() = default;

    /// Unbinds the context when it is current on this thread and destroys the surface and the context.
    /// The display itself stays initialised for the rest of the process (see EglContext.cpp).
    ~EglContext();

    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    /// Opens Mesa's surfaceless display, picks an RGBA8, depth 24, stencil 8 config that renders
    /// OpenGL ES 2.0, creates the context and a pbuffer of the given size in pixels, and makes them
    /// current on the calling thread. False, with one log line naming the failed call and its EGL error,
    /// when a step fails; the object then only cleans up. Call once per object.
    bool initHeadless(int widthInPixels, int heightInPixels);

    /// Makes the context and its surface current on the calling thread. False (logged) on failure.
    bool makeCurrent();

    /// Leaves the calling thread with no current context, when this one is current.
    void releaseCurrent();

    /// Whether this context is the calling thread's current one.
    bool isCurrent() const;

    /// Presents the surface; for a pbuffer, which nothing presents, it submits the frame's drawing to
    /// the driver (glFlush) and then waits, as a swap chain of two buffers does, until the frame before
    /// it is drawn: one frame at most is in flight. Without fences (EGL_KHR_fence_sync) it waits for
    /// this frame itself (glFinish). False (logged) on failure.
    bool swapBuffers();

    /// The frames submitted by swapBuffers whose drawing may not be done yet: 0 or 1.
    int getFramesInFlight() const { return _frameFence != nullptr ? 1 : 0; }

    /// The address of a GL or EGL function (extension functions included), or null when unknown.
    static void* getProcAddress(const char* name);

    /// Whether initHeadless succeeded and the context exists.
    bool isValid() const { return _context != nullptr; }

    /// The surface size in pixels (0 before a successful init).
    int getWidthInPixels() const { return _widthInPixels; }
    int getHeightInPixels() const { return _heightInPixels; }

private:
    // The steps a window surface will share with the pbuffer path: display, config, context.
    bool openSurfacelessDisplay();
    bool chooseConfig(int surfaceTypeBits);
    bool createContext();
    bool createPbuffer(int widthInPixels, int heightInPixels);
    void loadFences();
    void destroyFrameFence();

    // EGL's handle types are all `void*`; EglContext.cpp checks that, so this header needs no EGL header.
    void* _display = nullptr;
    void* _config = nullptr;
    void* _context = nullptr;
    void* _surface = nullptr;
    // EGL_KHR_fence_sync's entry points (null without it) and the fence of the last frame submitted.
    void* _createSync = nullptr;
    void* _clientWaitSync = nullptr;
    void* _destroySync = nullptr;
    void* _frameFence = nullptr;
    bool _holdsDisplay = false;
    int _widthInPixels = 0;
    int _heightInPixels = 0;
};

} // namespace tessel
