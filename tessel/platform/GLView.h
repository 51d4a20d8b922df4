// The platform-neutral drawing surface: the design resolution and its five policies, points to pixels,
// and platform touches (pixels keyed by platform ids) turned into touch events.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace tessel {

class Touch;

/// The requested bit depths of the surface.
struct GLContextAttrs {
    int redBits;
    int greenBits;
    int blueBits;
    int alphaBits;
    int depthBits;
    int stencilBits;
};

enum class ResolutionPolicy {
    /// Each axis scaled on its own.
    STRETCH = 0,
    /// One scale, the larger: the screen is covered and the overflow cut.
    COVER = 1,
    /// One scale, the smaller: the whole design shows, with borders.
    CONTAIN = 2,
    /// The height's scale for both axes; the design width is recomputed.
    FIXED_HEIGHT = 3,
    /// The width's scale for both axes; the design height is recomputed.
    FIXED_WIDTH = 4,
    /// A new view's policy; treated as STRETCH.
    UNSET = 5,
};

class GLView : public Ref {
public:
    /// Most live touches at once; a finger beyond them is dropped.
    static constexpr int kMaxTouches = 15;

    ~GLView() override;

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    /// Shows (true) or hides the on-screen keyboard.
    virtual void setIMEKeyboardState(bool open) = 0;
    virtual bool windowShouldClose() { return false; }
    virtual void pollInputEvents() { pollEvents(); }
    virtual void pollEvents() {}

    /// The surface size in pixels.
    virtual const Size& getFrameSize() const { return _screenSize; }
    /// Sets the surface size and makes the design size equal to it; scales and viewport stay.
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float) {}
    virtual float getFrameZoomFactor() const { return 1.0f; }
    virtual void setCursorVisible(bool) {}
    virtual int getRetinaFactor() const { return 1; }
    virtual bool setContentScaleFactor(float) { return false; }
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }

    /// The design area that shows on the surface, in design points.
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;

    /// Stores the design size and policy and recomputes the scales and the viewport; a zero width or
    /// height is ignored.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }

    /// Makes the rectangle (design points) the cameras' default viewport, in pixels. No GL call.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    /// glScissor with the rectangle converted to pixels.
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    /// The current scissor box in design points.
    virtual Rect getScissorRect();

    virtual void setViewName(const std::string& name) { _viewName = name; }
    const std::string& getViewName() const { return _viewName; }

    /// Touch entry points: `count` parallel entries of platform ids and surface pixels (y down).
    virtual void handleTouchesBegin(int count, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesMove(int count, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesEnd(int count, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesCancel(int count, const intptr_t ids[], const float xs[], const float ys[]);

    /// Where the design area lies on the surface, in pixels.
    const Rect& getViewPortRect() const { return _viewPortRect; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    /// Default before anyone sets them: 5, 6, 5, 0, 16, 0.
    static GLContextAttrs getGLContextAttrs();

    /// Releases this view's live touches without dispatching; the view starts again from no touch.
    void resetTouches();

protected:
    GLView();

    void updateDesignResolutionSize();
    /// code 2 ended, 3 cancelled.
    void handleTouchesOfEndOrCancel(int code, int count, const intptr_t ids[], const float xs[],
                                    const float ys[]);

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNSET;

private:
    int takeFreeTouchSlot();

    // The live touches of this view, main thread only: the slot index is the touch's id. Each view owns
    // its own, so a second or recreated view never sees another's fingers.
    Touch* _touches[kMaxTouches] = {};
    unsigned int _touchSlotsUsed = 0;
    std::map<intptr_t, int> _touchIdToSlot;
};

} // namespace tessel
