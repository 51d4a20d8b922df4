#include "base/Director.h"

#include <chrono>
#include <cstdio>
#include <new>

#include "2d/ActionManager.h"
#include "2d/DrawPrimitives.h"
#include "2d/FontFNT.h"
#include "2d/FontFreeType.h"
#include "2d/LabelAtlas.h"
#include "2d/Scene.h"
#include "base/AsyncTaskPool.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Console.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/MainThread.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "base/StatsDigitsImage.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "platform/UserDefault.h"
#include "renderer/FrameBuffer.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace tessel {

const char* const Director::kEventProjectionChanged = "director_projection_changed";
const char* const Director::kEventAfterDraw = "director_after_draw";
const char* const Director::kEventAfterVisit = "director_after_visit";
const char* const Director::kEventBeforeUpdate = "director_before_update";
const char* const Director::kEventAfterUpdate = "director_after_update";
const char* const Director::kEventBeforeFrame = "director_before_frame";
const char* const Director::kEventAfterSwap = "director_after_swap";

Director* Director::s_sharedDirector = nullptr;

namespace {

// Room for the nesting of a deep scene graph, so that visiting allocates nothing after start-up.
constexpr size_t kMatrixStackReserve = 64;

} // namespace

Director* Director::getInstance() {
    TS_ASSERT_MAIN_THREAD();
    if (!s_sharedDirector) {
        s_sharedDirector = new (std::nothrow) Director();
        TS_ASSERT(s_sharedDirector != nullptr, "director: out of memory");
        s_sharedDirector->init();
    }
    return s_sharedDirector;
}

Director::Director() = default;

Director::~Director() {
    // Its thread reads the director: it ends before anything here goes.
    if (_console) {
        _console->stop();
    }
    releaseStatsLabels();
    TS_SAFE_RELEASE_NULL(_runningScene);
    TS_SAFE_RELEASE_NULL(_scheduler);
    TS_SAFE_RELEASE_NULL(_actionManager);
    delete _eventProjectionChanged;
    delete _eventAfterDraw;
    delete _eventAfterVisit;
    delete _eventBeforeUpdate;
    delete _eventAfterUpdate;
    delete _eventBeforeFrame;
    delete _eventAfterSwap;
    TS_SAFE_RELEASE_NULL(_eventDispatcher);
    TS_SAFE_RELEASE_NULL(_openGLView);
    TS_SAFE_RELEASE_NULL(_defaultFBO);
    if (_textureCache) {
        _textureCache->waitForQuit();
        TS_SAFE_RELEASE_NULL(_textureCache);
    }
    delete _renderer;
    _renderer = nullptr;
    TS_SAFE_RELEASE_NULL(_console);
    if (_ownsDefaultRenderState) {
        RenderState::finalize();
    }
    Configuration::destroyInstance();
    if (s_sharedDirector == this) {
        s_sharedDirector = nullptr;
    }
    // The scene stack releases its scenes as the members go.
}

bool Director::init() {
    setDefaultValues();

    _runningScene = nullptr;
    _nextScene = nullptr;
    _scenesStack.reserve(15);
    _totalFrames = 0;
    _paused = false;
    _purgeDirectorInNextLoop = false;
    _winSizeInPoints = Size::ZERO;
    _contentScaleFactor = 1.0f;

    _console = new (std::nothrow) Console();
    TS_ASSERT(_console, "director: out of memory");
    _scheduler = new (std::nothrow) Scheduler();
    _actionManager = new (std::nothrow) ActionManager();
    TS_ASSERT(_scheduler && _actionManager, "director: out of memory");
    // Actions step before every other per-frame update.
    _scheduler->scheduleUpdate(_actionManager, Scheduler::kPrioritySystem, false);

    _eventDispatcher = new (std::nothrow) EventDispatcher();
    TS_ASSERT(_eventDispatcher, "director: out of memory");
    _eventProjectionChanged = new EventCustom(kEventProjectionChanged);
    _eventAfterDraw = new EventCustom(kEventAfterDraw);
    _eventAfterVisit = new EventCustom(kEventAfterVisit);
    _eventBeforeUpdate = new EventCustom(kEventBeforeUpdate);
    _eventAfterUpdate = new EventCustom(kEventAfterUpdate);
    _eventBeforeFrame = new EventCustom(kEventBeforeFrame);
    _eventAfterSwap = new EventCustom(kEventAfterSwap);
    for (EventCustom* event : {_eventProjectionChanged, _eventAfterDraw, _eventAfterVisit, _eventBeforeUpdate,
                               _eventAfterUpdate, _eventBeforeFrame, _eventAfterSwap}) {
        event->setUserData(this);
    }

    _textureCache = new (std::nothrow) TextureCache();
    TS_ASSERT(_textureCache, "director: out of memory");
    initMatrixStack();
    // No GL call yet: the renderer makes its buffers when the GL view arrives.
    _renderer = new (std::nothrow) Renderer();
    TS_ASSERT(_renderer, "director: out of memory");
    // The render state is process-wide: a director that made it gives it up when destroyed, so that a
    // director made and released (as tests do) leaves nothing behind.
    _ownsDefaultRenderState = RenderState::getDefaultStateBlock() == nullptr;
    RenderState::initialize();
    // Only when the setting asks for it, and once the scheduler can take its queued commands.
    _console->listenFromEnvironment();
    return true;
}

void Director::setDefaultValues() {
    const Configuration* configuration = Configuration::getInstance();

    const int fps = configuration->getValue("tessel.x.fps", Value(60)).asInt();
    _oldAnimationInterval = _animationInterval = static_cast<float>(1.0 / fps);

    _displayStats = configuration->getValue("tessel.x.display_fps", Value(false)).asBool();

    const std::string projection = configuration->getValue("tessel.x.gl.projection", Value("3d")).asString();
    if (projection == "2d") {
        _projection = Projection::TwoD;
    } else if (projection == "custom") {
        _projection = Projection::Custom;
    } else {
        _projection = Projection::ThreeD;
    }

    const std::string pngFormat =
        configuration->getValue("tessel.x.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pngFormat == "rgba8888") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    } else if (pngFormat == "rgba4444") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    } else if (pngFormat == "rgba5551") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);
    }
}

// --- Frames --------------------------------------------------------------------------------------------

void Director::setTimeSource(TimeSource source) {
    _timeSource = std::move(source);
}

bool Director::readTime(int64_t* outMicroseconds) const {
    if (_timeSource) {
        return _timeSource(outMicroseconds);
    }
    // A monotonic clock: a wall-clock step would otherwise give one frame a bogus delta.
    *outMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    return true;
}

void Director::setAnimationInterval(float seconds) {
    _animationInterval = seconds;
    if (!_invalid) {
        stopAnimation();
        startAnimation();
    }
}

void Director::stopAnimation() {
    _invalid = true;
}

void Director::startAnimation() {
    int64_t now = 0;
    if (readTime(&now)) {
        _lastUpdateMicroseconds = now;
    }
    _invalid = false;
    if (Application* application = Application::getInstance()) {
        application->setAnimationInterval(_animationInterval);
    }
    _nextDeltaTimeZero = true;
}

void Director::mainLoop() {
    TS_ASSERT_MAIN_THREAD();
    if (_purgeDirectorInNextLoop) {
        _purgeDirectorInNextLoop = false;
        // Destroys this object: nothing may touch a member after it.
        purgeDirector();
    } else if (!_invalid) {
        drawScene();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

void Director::calculateDeltaTime() {
    int64_t now = 0;
    if (!readTime(&now)) {
        _deltaTime = 0.0f;
        return;
    }
    if (_nextDeltaTimeZero) {
        _nextDeltaTimeZero = false;
        _deltaTime = 0.0f;
    } else {
        const float delta = static_cast<float>(now - _lastUpdateMicroseconds) / 1000000.0f;
        _deltaTime = delta > 0.0f ? delta : 0.0f;
    }
    _lastUpdateMicroseconds = now;
}

void Director::drawScene() {
    _eventDispatcher->dispatchEvent(_eventBeforeFrame);
    calculateDeltaTime();
    if (_openGLView) {
        _openGLView->pollEvents();
    }
    if (!_paused) {
        _eventDispatcher->dispatchEvent(_eventBeforeUpdate);
        _scheduler->update(_deltaTime);
        _eventDispatcher->dispatchEvent(_eventAfterUpdate);
    }
    // One clear of the screen (the renderer's, with the default frame buffer's values), then the
    // off-screen frame buffers with theirs.
    _renderer->clear();
    experimental::FrameBuffer::clearOffscreenFBOs();
    if (_nextScene) {
        setNextScene();
    }
    pushMatrix(MatrixStackType::ModelView);
    if (_runningScene) {
        _runningScene->stepPhysicsAndNavigation(_deltaTime);
        _renderer->clearDrawStats();
        _runningScene->render(_renderer);
        _eventDispatcher->dispatchEvent(_eventAfterVisit);
    }
    if (_displayStats) {
        showStats();
    }
    // What is still queued: the statistics labels.
    _renderer->render();
    _eventDispatcher->dispatchEvent(_eventAfterDraw);
    popMatrix(MatrixStackType::ModelView);
    ++_totalFrames;
    if (_openGLView) {
        _openGLView->swapBuffers();
    }
    _eventDispatcher->dispatchEvent(_eventAfterSwap);
    if (_displayStats) {
        calculateMPF();
    }
}

void Director::pause() {
    if (_paused) {
        return;
    }
    _oldAnimationInterval = _animationInterval;
    // Still drawn, at 4 frames per second.
    setAnimationInterval(0.25f);
    _paused = true;
}

void Director::resume() {
    if (!_paused) {
        return;
    }
    setAnimationInterval(_oldAnimationInterval);
    _paused = false;
    _deltaTime = 0.0f;
    _nextDeltaTimeZero = true;
}

void Director::reset() {
    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;

    _scheduler->unscheduleAll();
    _eventDispatcher->removeAllEventListeners();
    _scenesStack.clear();
    stopAnimation();
    // Their atlases and texture go while GL and the texture cache are still there.
    releaseStatsLabels();
    FontFNT::purgeCachedData();

    // The loader thread reads files through the file utilities: stop it before they go.
    if (_textureCache) {
        _textureCache->waitForQuit();
    }
    DrawPrimitives::free();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    // Before the file utilities: the defaults write their pending changes through them.
    UserDefault::destroyInstance();
    FileUtils::destroyInstance();
    AsyncTaskPool::destroyInstance();
    GLStateCache::invalidateStateCache();
    RenderState::finalize();
    TS_SAFE_RELEASE_NULL(_textureCache);
    // Last: labels released above may still have closed their fonts through it.
    FontFreeType::shutdownFreeType();
}

void Director::purgeDirector() {
    // No console command may reach the engine while it is torn down.
    if (_console) {
        _console->stop();
    }
    reset();
    if (_openGLView) {
        // The view's end stops the display link and gives up the reference this director held.
        GLView* view = _openGLView;
        _openGLView = nullptr;
        view->end();
    }
    release();
}

// --- Statistics ----------------------------------------------------------------------------------------

namespace {

// The texture cache key of the digits image; the leading slash keeps it apart from any file name.
const char* const kStatsTextureKey = "/ts_fps_images";
// Rows of the statistics labels, in points before the content scale: the vertex count on top, the draw
// calls below it and the frame rate at the bottom.
constexpr float kStatsRowSpacing = 22.0f;
// Weight of the newest value in the running averages of the frame time.
constexpr float kStatsFilterWeight = 0.1f;

} // namespace

void Director::releaseStatsLabels() {
    TS_SAFE_RELEASE_NULL(_fpsLabel);
    TS_SAFE_RELEASE_NULL(_drawnBatchesLabel);
    TS_SAFE_RELEASE_NULL(_drawnVerticesLabel);
}

void Director::calculateMPF() {
    int64_t now = 0;
    if (!readTime(&now)) {
        return;
    }
    const float frameSeconds = static_cast<float>(now - _lastUpdateMicroseconds) / 1000000.0f;
    _secondsPerFrame =
        kStatsFilterWeight * frameSeconds + (1.0f - kStatsFilterWeight) * _previousSecondsPerFrame;
    _previousSecondsPerFrame = _secondsPerFrame;
}

void Director::createStatsLabel() {
    std::string fpsText = "00.0";
    std::string batchesText = "000";
    std::string verticesText = "00000";
    if (_fpsLabel || _drawnBatchesLabel || _drawnVerticesLabel) {
        fpsText = _fpsLabel ? _fpsLabel->getString() : fpsText;
        batchesText = _drawnBatchesLabel ? _drawnBatchesLabel->getString() : batchesText;
        verticesText = _drawnVerticesLabel ? _drawnVerticesLabel->getString() : verticesText;
        releaseStatsLabels();
        if (_textureCache) {
            _textureCache->removeTextureForKey(kStatsTextureKey);
        }
        FileUtils::getInstance()->purgeCachedEntries();
    }
    // After a reset there is no cache to hold the texture: no labels.
    if (!_textureCache) {
        return;
    }

    // The digits need no more than 4 bits a channel; the format others configured comes back below.
    const Texture2D::PixelFormat savedFormat = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    auto* image = new (std::nothrow) Image();
    if (!image || !image->initWithImageData(kStatsDigitsPng, static_cast<int64_t>(kStatsDigitsPngLength))) {
        // The image logged why; the statistics are not drawn.
        Texture2D::setDefaultAlphaPixelFormat(savedFormat);
        TS_SAFE_RELEASE(image);
        return;
    }
    Texture2D* texture = _textureCache->addImage(image, kStatsTextureKey);
    image->release();
    if (texture) {
        const auto makeLabel = [this, texture](const std::string& text) {
            LabelAtlas* label = LabelAtlas::create();
            if (label) {
                label->retain();
                // Cells are image pixels whatever the screen's scale; the node scale undoes that scale.
                label->setIgnoreContentScaleFactor(true);
                label->initWithString(text, texture, kStatsDigitsItemWidth, kStatsDigitsItemHeight,
                                      kStatsDigitsFirstChar);
                label->setScale(1.0f / _contentScaleFactor);
            }
            return label;
        };
        _fpsLabel = makeLabel(fpsText);
        _drawnBatchesLabel = makeLabel(batchesText);
        _drawnVerticesLabel = makeLabel(verticesText);
    }
    Texture2D::setDefaultAlphaPixelFormat(savedFormat);

    const float spacing = static_cast<float>(static_cast<int>(kStatsRowSpacing / _contentScaleFactor));
    const Vec2 origin = getVisibleOrigin();
    if (_drawnVerticesLabel) {
        _drawnVerticesLabel->setPositionVec(origin + Vec2(0.0f, 2.0f * spacing));
    }
    if (_drawnBatchesLabel) {
        _drawnBatchesLabel->setPositionVec(origin + Vec2(0.0f, spacing));
    }
    if (_fpsLabel) {
        _fpsLabel->setPositionVec(origin);
    }
}

void Director::showStats() {
    if (_statsLabelsNeedRebuild) {
        createStatsLabel();
        _statsLabelsNeedRebuild = false;
    }
    _accumDt += _deltaTime;
    if (!_fpsLabel || !_drawnBatchesLabel || !_drawnVerticesLabel) {
        return;
    }

    _filteredDeltaTime = kStatsFilterWeight * _deltaTime + (1.0f - kStatsFilterWeight) * _filteredDeltaTime;
    _frameRate = 1.0f / _filteredDeltaTime;
    char text[64];
    // A new text rebuilds the label's quads: the frame rate changes at most ten times a second.
    if (_accumDt > 0.1f) {
        std::snprintf(text, sizeof(text), "%.1f / %.3f", _frameRate, _secondsPerFrame);
        _fpsLabel->setString(text);
        _accumDt = 0.0f;
    }
    // The counts cover the scene's cameras, drawn already; the labels' own draws come later and are
    // never counted.
    const uint64_t batches = _renderer->getDrawnBatches();
    if (batches != _shownDrawnBatches) {
        std::snprintf(text, sizeof(text), "GL calls:%6lu", static_cast<unsigned long>(batches));
        _drawnBatchesLabel->setString(text);
        _shownDrawnBatches = batches;
    }
    const uint64_t vertices = _renderer->getDrawnVertices();
    if (vertices != _shownDrawnVertices) {
        std::snprintf(text, sizeof(text), "GL verts:%6lu", static_cast<unsigned long>(vertices));
        _drawnVerticesLabel->setString(text);
        _shownDrawnVertices = vertices;
    }

    _drawnVerticesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _drawnBatchesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _fpsLabel->visit(_renderer, Mat4::IDENTITY, 0);
}

// --- Managers ------------------------------------------------------------------------------------------

void Director::setScheduler(Scheduler* scheduler) {
    if (scheduler != _scheduler) {
        TS_SAFE_RETAIN(scheduler);
        TS_SAFE_RELEASE(_scheduler);
        _scheduler = scheduler;
    }
}

void Director::setActionManager(ActionManager* actionManager) {
    if (actionManager != _actionManager) {
        TS_SAFE_RETAIN(actionManager);
        TS_SAFE_RELEASE(_actionManager);
        _actionManager = actionManager;
    }
}

void Director::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher != _eventDispatcher) {
        TS_SAFE_RETAIN(dispatcher);
        TS_SAFE_RELEASE(_eventDispatcher);
        _eventDispatcher = dispatcher;
    }
}

// --- Scenes --------------------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    TS_ASSERT(scene != nullptr, "runWithScene(nullptr)");
    TS_ASSERT(_runningScene == nullptr, "runWithScene while a scene runs: use replaceScene");
    pushScene(scene);
    startAnimation();
}

void Director::pushScene(Scene* scene) {
    TS_ASSERT(scene != nullptr, "pushScene(nullptr)");
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
}

void Director::replaceScene(Scene* scene) {
    TS_ASSERT(scene != nullptr, "replaceScene(nullptr)");
    if (_runningScene == nullptr) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene) {
        return;
    }
    if (_nextScene) {
        if (_nextScene->isRunning()) {
            _nextScene->onExit();
        }
        _nextScene->cleanup();
        _nextScene = nullptr;
    }
    _sendCleanupToScene = true;
    _scenesStack.replace(_scenesStack.size() - 1, scene);
    _nextScene = scene;
}

void Director::popScene() {
    TS_FAIL_IF(_scenesStack.empty(), , "director: popScene with an empty scene stack");
    _scenesStack.popBack();
    if (_scenesStack.empty()) {
        end();
    } else {
        _sendCleanupToScene = true;
        _nextScene = _scenesStack.back();
    }
}

void Director::setNextScene() {
    // There are no transition scenes in the engine yet, so every switch makes the exit and enter calls.
    if (_runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene) {
            _runningScene->cleanup();
        }
    }
    TS_SAFE_RELEASE(_runningScene);
    _runningScene = _nextScene;
    TS_SAFE_RETAIN(_runningScene);
    _nextScene = nullptr;
    if (_runningScene) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

// --- Matrix stacks -------------------------------------------------------------------------------------

std::vector<Mat4>* Director::stackFor(MatrixStackType type) {
    switch (type) {
    case MatrixStackType::ModelView:
        return &_modelViewMatrixStack;
    case MatrixStackType::Projection:
        return &_projectionMatrixStack;
    case MatrixStackType::Texture:
        return &_textureMatrixStack;
    }
    return nullptr;
}

const std::vector<Mat4>* Director::stackFor(MatrixStackType type) const {
    return const_cast<Director*>(this)->stackFor(type);
}

void Director::initMatrixStack() {
    for (std::vector<Mat4>* stack : {&_modelViewMatrixStack, &_projectionMatrixStack, &_textureMatrixStack}) {
        stack->clear();
        stack->reserve(kMatrixStackReserve);
        stack->push_back(Mat4::IDENTITY);
    }
}

void Director::pushMatrix(MatrixStackType type) {
    if (std::vector<Mat4>* stack = stackFor(type)) {
        // Copy first: push_back may move the storage the top lives in.
        const Mat4 top = stack->back();
        stack->push_back(top);
    }
}

void Director::popMatrix(MatrixStackType type) {
    std::vector<Mat4>* stack = stackFor(type);
    if (!stack) {
        return;
    }
    // An empty stack would leave getMatrix nothing to return.
    TS_FAIL_IF(stack->size() <= 1, , "director: popMatrix of stack %d without a matching pushMatrix",
               static_cast<int>(type));
    stack->pop_back();
}

void Director::loadIdentityMatrix(MatrixStackType type) {
    if (std::vector<Mat4>* stack = stackFor(type)) {
        stack->back() = Mat4::IDENTITY;
    }
}

void Director::loadMatrix(MatrixStackType type, const Mat4& matrix) {
    if (std::vector<Mat4>* stack = stackFor(type)) {
        stack->back() = matrix;
    }
}

void Director::multiplyMatrix(MatrixStackType type, const Mat4& matrix) {
    if (std::vector<Mat4>* stack = stackFor(type)) {
        stack->back().multiply(matrix);
    }
}

const Mat4& Director::getMatrix(MatrixStackType type) const {
    const std::vector<Mat4>* stack = stackFor(type);
    return stack ? stack->back() : _modelViewMatrixStack.back();
}

// --- Window and projection -----------------------------------------------------------------------------

float Director::getZEye() const {
    return _winSizeInPoints.height / 1.1566f;
}

void Director::setOpenGLView(GLView* view) {
    if (view == _openGLView) {
        return;
    }
    Configuration::getInstance()->gatherGPUInfo();
    TS_SAFE_RETAIN(view);
    TS_SAFE_RELEASE(_openGLView);
    _openGLView = view;
    if (!view) {
        // The default frame buffer wraps the view's framebuffer: it goes with the view.
        TS_SAFE_RELEASE_NULL(_defaultFBO);
        return;
    }
    _winSizeInPoints = view->getDesignResolutionSize();
    _statsLabelsNeedRebuild = true;
    setGLDefaultValues();
    // Only a view with a context can take the renderer's buffers; views without one draw nothing.
    if (view->isOpenGLReady() && !_renderer->isGLViewAssigned()) {
        _renderer->initGLView();
    }
    _eventDispatcher->setEnabled(true);
    // Held once: a later view gets the same default frame buffer.
    if (_defaultFBO == nullptr) {
        _defaultFBO = experimental::FrameBuffer::getOrCreateDefaultFBO(view);
        TS_SAFE_RETAIN(_defaultFBO);
    }
}

void Director::setGLDefaultValues() {
    GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    _renderer->setDepthTest(false);
    setProjection(_projection);
}

void Director::setViewport() {
    if (_openGLView) {
        _openGLView->setViewPortInPoints(0, 0, _winSizeInPoints.width, _winSizeInPoints.height);
    }
}

Size Director::getVisibleSize() const {
    return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const {
    return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
}

Vec2 Director::convertToGL(const Vec2& pointInView) const {
    TS_ASSERT(_openGLView, "convertToGL needs a GL view: call setOpenGLView first");
    if (!_openGLView) {
        return Vec2::ZERO;
    }
    const Mat4 transform = getMatrix(MatrixStackType::Projection) * getMatrix(MatrixStackType::ModelView);
    const Mat4 inverse = transform.getInversed();
    const float zClip = transform.m[14] / transform.m[15];
    const Size& design = _openGLView->getDesignResolutionSize();
    const Vec4 clip(2.0f * pointInView.x / design.width - 1.0f, 1.0f - 2.0f * pointInView.y / design.height,
                    zClip, 1.0f);
    Vec4 gl;
    inverse.transformVector(clip, &gl);
    return Vec2(gl.x / gl.w, gl.y / gl.w);
}

void Director::setProjection(Projection projection) {
    const float width = _winSizeInPoints.width;
    const float height = _winSizeInPoints.height;
    setViewport();
    switch (projection) {
    case Projection::ThreeD: {
        const float zEye = getZEye();
        Mat4 perspective;
        Mat4::createPerspective(60.0f, width / height, 10.0f, zEye + height / 2.0f, &perspective);
        Mat4 lookAt;
        Mat4::createLookAt(Vec3(width / 2.0f, height / 2.0f, zEye), Vec3(width / 2.0f, height / 2.0f, 0.0f),
                           Vec3(0.0f, 1.0f, 0.0f), &lookAt);
        loadIdentityMatrix(MatrixStackType::Projection);
        multiplyMatrix(MatrixStackType::Projection, perspective);
        multiplyMatrix(MatrixStackType::Projection, lookAt);
        loadIdentityMatrix(MatrixStackType::ModelView);
        break;
    }
    case Projection::TwoD: {
        Mat4 orthographic;
        Mat4::createOrthographicOffCenter(0.0f, width, 0.0f, height, -1024.0f, 1024.0f, &orthographic);
        loadIdentityMatrix(MatrixStackType::Projection);
        multiplyMatrix(MatrixStackType::Projection, orthographic);
        loadIdentityMatrix(MatrixStackType::ModelView);
        break;
    }
    case Projection::Custom:
        // The listener of the event below fills the matrices.
        break;
    }
    _projection = projection;
    GLStateCache::setProjectionMatrixDirty();
    _eventDispatcher->dispatchEvent(_eventProjectionChanged);
}

} // namespace tessel
