// The GL surface of the screen over a host service (a window or an off-screen buffer): the context, the
// present call, the host's touches forwarded to the director's GL view in pixels, and the bridge from the
// host's text input and keyboard notices to the keyboard-input dispatcher.
#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <optional>
#include <string>

#include "base/IMEDelegate.h"
#include "math/Rect.h"
#include "platform/HostTextInputSink.h"
#include "platform/ios/TSES2Renderer.h"

namespace tessel {

class GLSurfaceHost;

class TSEAGLView : private HostTextInputSink {
public:
    /// Colour formats of the surface: 8 bits per channel with alpha, or 5-6-5 without.
    static const char* const kEAGLColorFormatRGBA8;
    static const char* const kEAGLColorFormatRGB565;

    /// Most touches handed to the GL view in one call; more in one host event are handed on in chunks.
    static constexpr int kMaxTouchesPerCall = 10;

    /// A surface of `frameInPoints` made by `host` with the colour format and depth format (0, 16-bit
    /// depth GL_DEPTH_COMPONENT16 or 0x88F0 for depth 24 with stencil 8), current on return. Null when the
    /// host cannot make it (the host logs why).
    static std::unique_ptr<TSEAGLView> viewWithFrame(std::unique_ptr<GLSurfaceHost> host,
                                                     const Rect& frameInPoints,
                                                     const std::string& pixelFormat, GLenum depthFormat);
    ~TSEAGLView();

    /// The GL enum of a colour format: GL_RGB565 for the 5-6-5 format, GL_RGBA8_OES for any other.
    static GLenum convertPixelFormat(const std::string& pixelFormat);

    bool makeCurrent();
    /// Presents the frame.
    void swapBuffers();
    /// The surface size in pixels.
    int getWidth() const;
    int getHeight() const;
    float getContentScaleFactor() const;
    const std::string& getPixelFormat() const { return _pixelFormat; }
    GLenum getDepthFormat() const { return _depthFormat; }

    /// Hands the host's pending touches to the director's GL view; false once the user asked to close
    /// the surface (and from then on).
    bool pollEvents();
    bool isCloseRequested() const { return _closeRequested; }

    /// After the host's surface changed size: the director's GL view takes the new size as its frame
    /// size with its design resolution and policy re-applied, and one frame is drawn at once so the
    /// resized surface never shows stale content. pollEvents applies a resize the host reports the same
    /// way, without the extra frame: it runs inside the frame that is about to draw.
    void layoutSubviews();

    GLSurfaceHost* getHost() const { return _host.get(); }
    /// The surface's GL side: formats, backing size, default frame buffer.
    TSES2Renderer* getRenderer() const { return _renderer.get(); }

    // --- Text input ----------------------------------------------------------------------------------
    // The engine keeps the text itself: the surface only hands typed text and delete keys to the
    // keyboard-input dispatcher. Main thread.

    /// Drops any marked text; false while a platform text field has the keyboard (from creation until
    /// becomeFirstResponder, and again after resignFirstResponder).
    bool canBecomeFirstResponder();
    /// Takes the keyboard for the engine: starts the host's text input, which shows the keyboard. False
    /// when the host takes no text.
    bool becomeFirstResponder();
    /// Gives the keyboard up: stops the host's text input, which hides the keyboard.
    bool resignFirstResponder();
    bool isFirstResponder() const { return !_isUseUITextField; }
    /// The engine keeps the text, so the surface never has any.
    bool hasText() const { return false; }
    /// Drops any marked text and hands the UTF-8 bytes to the dispatcher.
    void insertText(const std::string& text);
    /// Drops any marked text and hands one delete-backward key to the dispatcher.
    void deleteBackward();
    /// Keeps the provisional text of a composing input method; null drops it.
    void setMarkedText(const std::string* text);
    /// Commits the marked text, if any, to the dispatcher and drops it.
    void unmarkText();
    const std::optional<std::string>& getMarkedText() const { return _markedText; }
    /// The caret rectangle reported to the platform; zero while the keyboard is hidden.
    const Rect& caretRectForPosition() const { return _caretRect; }
    /// True between the did-show and the did-hide notices.
    bool isKeyboardShown() const { return _isKeyboardShown; }
    /// The rectangles of the last will-show notice, in design points.
    const IMEKeyboardNotificationInfo& getKeyboardShowNotification() const {
        return _keyboardShowNotification;
    }

    /// One keyboard notice with the keyboard's frames in the surface's points (y down): converted into
    /// design points (y up) through the content scale and the director's GL view, then dispatched.
    void onKeyboardNotification(HostKeyboardNotice notice, Rect beginInPoints, Rect endInPoints,
                                float durationSeconds);

private:
    void applySurfaceSize();
    void hostInsertText(const char* utf8, size_t byteLength) override;
    void hostSetMarkedText(const char* utf8, size_t byteLength) override;
    void hostDeleteBackward() override;
    void hostKeyboardNotice(HostKeyboardNotice notice, const Rect& beginInPoints, const Rect& endInPoints,
                            float durationSeconds) override;

    TSEAGLView(std::unique_ptr<GLSurfaceHost> host, std::unique_ptr<TSES2Renderer> renderer,
               const std::string& pixelFormat, GLenum depthFormat);

    std::unique_ptr<GLSurfaceHost> _host;
    std::unique_ptr<TSES2Renderer> _renderer;
    std::string _pixelFormat;
    GLenum _depthFormat;
    bool _closeRequested = false;
    bool _isUseUITextField = true;
    std::optional<std::string> _markedText;
    Rect _caretRect;
    IMEKeyboardNotificationInfo _keyboardShowNotification;
    bool _isKeyboardShown = false;
};

} // namespace tessel
