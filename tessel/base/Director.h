// The engine's central singleton: owns the scheduler, the action manager, the event dispatcher and the
// renderer, keeps the stack of scenes and the three matrix stacks, sets up the projection, and runs one
// frame each time the display link calls its main loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/RefVector.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace tessel {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

namespace experimental {
class FrameBuffer;
} // namespace experimental

/// The argument of the matrix-stack operations.
enum class MatrixStackType {
    ModelView = 0,
    Projection = 1,
    Texture = 2,
};

class Director : public Ref {
public:
    /// The projection the director sets up for the window.
    enum class Projection {
        /// Orthographic, one unit per point, origin bottom left.
        TwoD = 0,
        /// Perspective with a 60 degree field of view, the eye getZEye() above the window's centre.
        ThreeD = 1,
        /// Left to whoever listens to "director_projection_changed".
        Custom = 2,
    };

    /// Names of the director's custom events; each carries the director as its user data.
    static const char* const kEventProjectionChanged;
    static const char* const kEventAfterDraw;
    static const char* const kEventAfterVisit;
    static const char* const kEventBeforeUpdate;
    static const char* const kEventAfterUpdate;
    /// A frame begins ("director_before_frame"), before its input is polled and its clock read; with
    /// "director_after_swap", once its buffers are swapped, they bracket the whole of a drawn frame.
    static const char* const kEventBeforeFrame;
    static const char* const kEventAfterSwap;

    /// The director, created and initialised on the first call. Main thread only.
    static Director* getInstance();

    /// Clears the singleton; releases the running scene, the scene stack and the managers.
    ~Director() override;

    /// Reads the configured defaults, creates the scheduler, the action manager (its update registered
    /// at Scheduler::kPrioritySystem) and the event dispatcher, and sets up the matrix stacks. Returns
    /// true.
    virtual bool init();

    /// Asks for the director to be purged at the start of the next main loop.
    void end() { _purgeDirectorInNextLoop = true; }
    bool isPurgeRequested() const { return _purgeDirectorInNextLoop; }

    /// The director if one exists, without creating one.
    static Director* getInstanceIfExists() { return s_sharedDirector; }

    // --- Frames ------------------------------------------------------------------------------------
    // The display link calls mainLoop once per frame interval; the director itself is the display-link
    // director of this engine.

    /// Stores the interval between frames (seconds); while the animation runs, restarts it so that the
    /// display link takes the new interval.
    virtual void setAnimationInterval(float seconds);
    /// The main loop then does nothing (not even clear the autorelease pool) until startAnimation.
    virtual void stopAnimation();
    /// Lets the display link drive frames again and passes the interval to the application; the next
    /// frame has a delta time of 0.
    virtual void startAnimation();
    /// One display refresh: the pending purge, else (while animating) one frame and a cleared pool.
    virtual void mainLoop();
    bool isAnimationStopped() const { return _invalid; }

    /// One frame: delta time, events, the scheduler (unless paused), the scene switch, the scene's
    /// rendering and the swap.
    void drawScene();
    /// Keeps drawing at 4 frames per second but stops the scheduler.
    void pause();
    /// Back to the interval before pause; the next frame has a delta time of 0.
    void resume();
    /// Ends every scene, unschedules everything, removes all listeners, stops the animation and purges
    /// the engine's caches.
    void reset();
    /// reset, ends the GL view, then releases (destroys) the director.
    void purgeDirector();

    /// Where frame times come from: writes microseconds of a monotonic clock and answers true, or false
    /// when the time cannot be read. Null restores the steady clock. Tests install their own.
    using TimeSource = std::function<bool(int64_t* outMicroseconds)>;
    void setTimeSource(TimeSource source);

    // --- Managers ----------------------------------------------------------------------------------
    // The setters retain the new object and release the old one; nodes keep the ones they were built
    // with.

    Scheduler* getScheduler() const { return _scheduler; }
    void setScheduler(Scheduler* scheduler);
    ActionManager* getActionManager() const { return _actionManager; }
    void setActionManager(ActionManager* actionManager);
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    void setEventDispatcher(EventDispatcher* dispatcher);
    /// The renderer, made at init.
    Renderer* getRenderer() const { return _renderer; }
    /// The debug console, made at init; it listens only when its setting asks (Console::kSettingEnv).
    Console* getConsole() const { return _console; }
    /// The texture cache, made at init; null after reset.
    TextureCache* getTextureCache() const { return _textureCache; }

    // --- Scenes ------------------------------------------------------------------------------------
    // A scene handed over here becomes running at the next frame's switch (setNextScene).

    /// The running scene, or null.
    Scene* getRunningScene() const { return _runningScene; }
    /// The scene waiting for the next frame's switch, or null.
    Scene* getNextScene() const { return _nextScene; }
    /// Whether the outgoing scene gets cleanup at the next switch.
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    /// The scene stack, bottom first.
    const RefVector<Scene*>& getSceneStack() const { return _scenesStack; }

    /// The first scene: pushed, made the next scene, and the animation started. Only while no scene runs.
    void runWithScene(Scene* scene);
    /// Covers the running scene with this one; the covered scene exits without cleanup and stays on the
    /// stack.
    void pushScene(Scene* scene);
    /// Replaces the top of the stack; the outgoing scene is cleaned up at the switch. Behaves as
    /// runWithScene while no scene runs; nothing when the scene is already the next one.
    void replaceScene(Scene* scene);
    /// Drops the top of the stack and makes the scene below it the next one; popping the last scene asks
    /// for the purge.
    void popScene();
    /// Switches to the next scene: exit (and cleanup when asked) of the running one, enter of the new
    /// one. The frame calls it when a next scene is pending.
    void setNextScene();

    // --- Matrix stacks -----------------------------------------------------------------------------
    // Three stacks of Mat4, each starting with the identity. An unknown type is ignored (getMatrix then
    // answers the model-view top).

    /// Pushes a copy of the top.
    void pushMatrix(MatrixStackType type);
    /// Drops the top; the last matrix of a stack is never dropped (an unbalanced pop is logged).
    void popMatrix(MatrixStackType type);
    void loadIdentityMatrix(MatrixStackType type);
    /// Overwrites the top.
    void loadMatrix(MatrixStackType type, const Mat4& matrix);
    /// top = top * matrix.
    void multiplyMatrix(MatrixStackType type, const Mat4& matrix);
    const Mat4& getMatrix(MatrixStackType type) const;
    /// Empties the three stacks and pushes one identity on each.
    void initMatrixStack();
    void resetMatrixStack() { initMatrixStack(); }

    // --- Window and projection ---------------------------------------------------------------------

    /// The GL view, or null.
    GLView* getOpenGLView() const { return _openGLView; }
    /// Installs the view (retained): surveys the GPU, takes the view's design size as the window size,
    /// applies the GL defaults and enables the event dispatcher. Nothing when it is already installed.
    void setOpenGLView(GLView* view);
    /// The cached blend function (one, one-minus-source-alpha) and the current projection.
    void setGLDefaultValues();
    /// Asks the view to set its viewport to the whole window; nothing without a view.
    void setViewport();
    /// The view's visible size and origin, or zero without a view.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    /// A point of the view's design coordinates (origin top left) as a point of the scene (origin
    /// bottom left), through the current projection and model-view. Needs the view.
    Vec2 convertToGL(const Vec2& pointInView) const;

    /// The window size in points (the design resolution of the GL view).
    const Size& getWinSize() const { return _winSizeInPoints; }
    /// Set by the GL view when its design resolution changes; call setProjection afterwards. The
    /// statistics labels are placed anew at the next frame that shows them.
    void setWinSize(const Size& sizeInPoints) {
        _winSizeInPoints = sizeInPoints;
        _statsLabelsNeedRebuild = true;
    }
    Size getWinSizeInPixels() const { return _winSizeInPoints * _contentScaleFactor; }
    /// Pixels per point.
    float getContentScaleFactor() const { return _contentScaleFactor; }
    /// Pixels per point; a value that is not positive is ignored.
    void setContentScaleFactor(float scale) {
        if (scale > 0.0f) {
            _contentScaleFactor = scale;
        }
    }
    /// The eye distance of the 3D projection: window height / 1.1566.
    float getZEye() const;
    Projection getProjection() const { return _projection; }
    /// Loads the projection (and an identity model-view) for the window size, stores the kind and
    /// dispatches "director_projection_changed".
    void setProjection(Projection projection);

    // --- Frame state -------------------------------------------------------------------------------

    float getDeltaTime() const { return _deltaTime; }
    float getAnimationInterval() const { return _animationInterval; }
    bool isPaused() const { return _paused; }
    /// Whether each frame shows the frame rate, draw calls and vertices in the bottom-left corner.
    bool isDisplayStats() const { return _displayStats; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    unsigned int getTotalFrames() const { return _totalFrames; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }

protected:
    Director();

    /// The configured frame rate, statistics display and projection.
    void setDefaultValues();

    /// The delta time of this frame from the time source; 0 when it fails, on the first frame after a
    /// start or resume, and when the clock went backwards.
    void calculateDeltaTime();
    bool readTime(int64_t* outMicroseconds) const;

    /// Once per frame while stats are shown: rebuilds the labels when asked, updates their texts (the
    /// frame rate at most every 0.1 s, the counts when they change) and queues them.
    void showStats();
    /// Makes the three labels over the built-in digits image (cached as "/ts_fps_images", uploaded as
    /// RGBA4444) at the bottom left of the visible area, keeping the texts of labels that existed. No
    /// labels when the image cannot be made.
    void createStatsLabel();
    /// Filters the time from the frame's start to after the swap into the seconds per frame.
    void calculateMPF();
    void releaseStatsLabels();

    std::vector<Mat4>* stackFor(MatrixStackType type);
    const std::vector<Mat4>* stackFor(MatrixStackType type) const;

    bool _purgeDirectorInNextLoop = false;
    std::vector<Mat4> _modelViewMatrixStack;
    std::vector<Mat4> _projectionMatrixStack;
    std::vector<Mat4> _textureMatrixStack;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventBeforeUpdate = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;
    EventCustom* _eventBeforeFrame = nullptr;
    EventCustom* _eventAfterSwap = nullptr;
    float _deltaTime = 0.0f;
    float _animationInterval = 1.0f / 60.0f;
    float _oldAnimationInterval = 1.0f / 60.0f;
    bool _displayStats = false;
    bool _paused = false;
    unsigned int _totalFrames = 0;
    Scene* _runningScene = nullptr;
    // Not retained here: the scene stack holds it.
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    RefVector<Scene*> _scenesStack;
    bool _nextDeltaTimeZero = false;
    bool _invalid = false;
    Projection _projection = Projection::ThreeD;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;
    Renderer* _renderer = nullptr;
    Console* _console = nullptr;
    TextureCache* _textureCache = nullptr;
    GLView* _openGLView = nullptr;
    // Retained: the only reference, so the director's destructor destroys it.
    experimental::FrameBuffer* _defaultFBO = nullptr;
    float _secondsPerFrame = 1.0f;
    // The statistics display: labels made by createStatsLabel (one reference each), time since the FPS
    // label changed, the filtered frame time, and the counts the labels show.
    LabelAtlas* _fpsLabel = nullptr;
    LabelAtlas* _drawnBatchesLabel = nullptr;
    LabelAtlas* _drawnVerticesLabel = nullptr;
    bool _statsLabelsNeedRebuild = true;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    float _filteredDeltaTime = 0.016f;
    float _previousSecondsPerFrame = 0.0f;
    uint64_t _shownDrawnBatches = 0;
    uint64_t _shownDrawnVertices = 0;
    int64_t _lastUpdateMicroseconds = 0;
    TimeSource _timeSource;
    bool _ownsDefaultRenderState = false;

    static Director* s_sharedDirector;
};

} // namespace tessel
