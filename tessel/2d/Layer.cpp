/*
 * Provides a window-sized node that can listen for input, a variant filled with one colour, and a
 * variant filled with a gradient. Enabling an input kind builds a listener whose callbacks forward
 * to the virtual handlers, and disabling it removes that listener. The coloured variants share
 * four corner positions and four corner colours: size changes rewrite the positions, and
 * updateColor, which the gradient overrides, rewrites the colours. Drawing happens in two steps,
 * with draw queueing a command and transforming the corners, and onDraw later sending both arrays
 * to OpenGL ES.
 */
#include "2d/Layer.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdio>
#include <new>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Macros.h"
#include "math/Vec4.h"
#include "platform/Device.h"
#include "platform/GLCheck.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace tessel {

namespace {

std::string describe(const char* className, int tag) {
    char text[64];
    // Output is cut to 63 characters plus the terminator, so a long class name shortens the text
    // rather than overrunning the buffer.
    std::snprintf(text, sizeof(text), "<%s | Tag = %d>", className, tag);
    return text;
}

ColorRGBAF floatColor(const ColorRGB& color, uint8_t opacity) {
    return {float(color.r) / 255.0f, float(color.g) / 255.0f, float(color.b) / 255.0f,
            float(opacity) / 255.0f};
}

} // namespace

// --- Layer ---------------------------------------------------------------------------------------------

Layer::Layer() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer* Layer::create() {
    auto* layer = new (std::nothrow) Layer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    // Reached with null or with a layer whose init failed; such a layer was not autoreleased, so
    // it is deleted here.
    delete layer;
    return nullptr;
}

// The Node destructor removes this layer's listeners from the dispatcher.
Layer::~Layer() = default;

std::string Layer::getDescription() const {
    return describe("Layer", _tag);
}

bool Layer::init() {
    // The call is virtual: for a LayerColor it also sets the corner positions.
    setContentSize(_director->getWinSize());
    return true;
}

bool Layer::legacyTouchBegan(Touch*, Event*) {
    return false;
}
void Layer::legacyTouchMoved(Touch*, Event*) {}
void Layer::legacyTouchEnded(Touch*, Event*) {}
void Layer::legacyTouchCancelled(Touch*, Event*) {}
void Layer::legacyTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::legacyTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::legacyTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::legacyTouchesCancelled(const std::vector<Touch*>&, Event*) {}

bool Layer::onTouchBegan(Touch*, Event*) {
    // This answer goes back through the one-by-one listener, so by default a touch-enabled layer
    // claims each touch offered to it. A subclass that wants only some touches must override this
    // and return false for the rest.
    return true;
}
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}

void Layer::legacyAccelerate(Acceleration*) {}
void Layer::onAcceleration(Acceleration*, Event*) {}
void Layer::legacyRegisterTouches() {}

void Layer::legacyKeyPressed(EventKeyboard::KeyCode) {}
void Layer::legacyKeyReleased(EventKeyboard::KeyCode) {}
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}
void Layer::legacyKeyBackClicked() {}
void Layer::legacyKeyMenuClicked() {}

void Layer::setTouchEnabled(bool enabled) {
    // Repeated calls with the same value do nothing, so a change of settings has to switch touches
    // off and on again to rebuild the listener.
    if (enabled == _touchEnabled) {
        return;
    }
    _touchEnabled = enabled;
    if (!enabled) {
        _eventDispatcher->removeEventListener(_touchListener);
        // Cleared so that the next enable builds a new listener from the current mode and swallow
        // flag instead of stopping at the check below.
        _touchListener = nullptr;
        return;
    }
    if (_touchListener != nullptr) {
        return;
    }
    // The callbacks call the virtual handlers, so subclasses receive the touches.
    if (_touchMode == TouchMode::ONE_BY_ONE) {
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
        TS_FAIL_IF(listener == nullptr, , "layer: no memory for the touch listener of %s",
                   getDescription().c_str());
        // The flag is copied into the listener at creation, and only in this mode; the all-at-once
        // listener is given no such setting.
        listener->setSwallowTouches(_swallowsTouches);
        // The lambdas hold a plain pointer to the layer without retaining it, so the listener must
        // not outlive the layer.
        listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        _touchListener = listener;
    } else {
        EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
        TS_FAIL_IF(listener == nullptr, , "layer: no memory for the touch listener of %s",
                   getDescription().c_str());
        listener->onTouchesBegan = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesBegan(touches, event);
        };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesMoved(touches, event);
        };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesEnded(touches, event);
        };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& touches, Event* event) {
            onTouchesCancelled(touches, event);
        };
        _touchListener = listener;
    }
    // Registered last, once the callbacks are in place, with a priority that follows this layer's
    // place in the scene graph.
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Layer::setTouchMode(TouchMode mode) {
    if (mode == _touchMode) {
        return;
    }
    _touchMode = mode;
    // The listener class depends on the mode, so an active listener must be replaced. Switching
    // off first is needed because setTouchEnabled ignores a call that does not change the value.
    // When touches are off, the mode is just stored for the next enable.
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallowsTouches) {
    if (swallowsTouches == _swallowsTouches) {
        return;
    }
    _swallowsTouches = swallowsTouches;
    // Rebuilds the listener for the same reason as a mode change: the running one keeps the flag
    // it was created with.
    if (_touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setAccelerometerEnabled(bool enabled) {
    if (enabled == _accelerometerEnabled) {
        return;
    }
    _accelerometerEnabled = enabled;
    Device::setAccelerometerEnabled(enabled);
    // The old listener is dropped on both paths before a new one is made, so this layer has at
    // most one registered.
    _eventDispatcher->removeEventListener(_accelerationListener);
    _accelerationListener = nullptr;
    if (enabled) {
        _accelerationListener = EventListenerAcceleration::create(
            [this](Acceleration* acceleration, Event* event) { onAcceleration(acceleration, event); });
        TS_FAIL_IF(_accelerationListener == nullptr, , "layer: no memory for the acceleration listener of %s",
                   getDescription().c_str());
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_accelerationListener, this);
    }
}

void Layer::setAccelerometerInterval(float intervalSeconds) {
    // The interval is not stored: a call made while the accelerometer is off or the layer is not
    // running has no effect and must be repeated later.
    if (_accelerometerEnabled && _running) {
        Device::setAccelerometerInterval(intervalSeconds);
    }
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (enabled == _keyboardEnabled) {
        return;
    }
    _keyboardEnabled = enabled;
    _eventDispatcher->removeEventListener(_keyboardListener);
    _keyboardListener = nullptr;
    if (enabled) {
        _keyboardListener = EventListenerKeyboard::create();
        TS_FAIL_IF(_keyboardListener == nullptr, , "layer: no memory for the keyboard listener of %s",
                   getDescription().c_str());
        // Both callbacks go through the virtual handlers, so a subclass only overrides
        // onKeyPressed or onKeyReleased.
        _keyboardListener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* event) {
            onKeyPressed(key, event);
        };
        _keyboardListener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) {
            onKeyReleased(key, event);
        };
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_keyboardListener, this);
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    // Keypad and keyboard share one flag and one listener, so switching either off switches off
    // both.
    setKeyboardEnabled(enabled);
}

// --- LayerColor ----------------------------------------------------------------------------------------

LayerColor::LayerColor() : _blendFunc(BlendFunc::ALPHA_PREMULTIPLIED) {}

LayerColor* LayerColor::create() {
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::createWithColor(const ColorRGBA& color) {
    auto* layer = new (std::nothrow) LayerColor();
    if (layer == nullptr) {
        return nullptr;
    }
    // The result can be ignored because initWithColorSize returns true on every path, even when no
    // shader program is found.
    layer->initWithColor(color);
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::createWithColorSize(const ColorRGBA& color, float width, float height) {
    auto* layer = new (std::nothrow) LayerColor();
    if (layer == nullptr) {
        return nullptr;
    }
    layer->initWithColorSize(color, width, height);
    layer->autorelease();
    return layer;
}

LayerColor::~LayerColor() {
    // Gives back the reference that initWithColorSize retained.
    TS_SAFE_RELEASE_NULL(_glProgramState);
}

std::string LayerColor::getDescription() const {
    return describe("LayerColor", _tag);
}

bool LayerColor::init() {
    const Size& window = _director->getWinSize();
    return initWithColorSize(ColorRGBA(0, 0, 0, 0), window.width, window.height);
}

bool LayerColor::initWithColor(const ColorRGBA& color) {
    const Size& window = _director->getWinSize();
    return initWithColorSize(color, window.width, window.height);
}

bool LayerColor::initWithColorSize(const ColorRGBA& color, float width, float height) {
    Layer::init();
    // Replaces the constructor's premultiplied blending. The corner colours hold plain channels
    // with the opacity only in alpha, so the blend itself has to multiply by alpha.
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // Real and displayed values start equal, and they must be set before updateColor, which reads
    // the displayed ones.
    _displayedColor = _realColor = ColorRGB(color.r, color.g, color.b);
    _displayedOpacity = _realOpacity = color.a;
    for (Vec2& corner : _squareVertices) {
        corner = Vec2(0.0f, 0.0f);
    }
    // Virtual: for a gradient this already runs the gradient version, so its fields have to be
    // filled in before this method is called.
    updateColor();
    // Replaces the zeroed corners with the requested size, which also overrides the window size
    // set by Layer::init.
    setContentSize(Size(width, height));

    GLProgramState* state =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionColorNoMVP);
    if (state == nullptr) {
        // Drawn as nothing; the layer still takes its part in the tree and the events.
        log("layer: no program '%s' for %s", GLProgram::kShaderNamePositionColorNoMVP,
            getDescription().c_str());
    }
    // Retaining before releasing matters when the layer is initialised again and gets the same
    // state: releasing first could destroy the object about to be stored.
    TS_SAFE_RETAIN(state);
    TS_SAFE_RELEASE(_glProgramState);
    _glProgramState = state;
    return true;
}

void LayerColor::setContentSize(const Size& size) {
    // The order is bottom left, bottom right, top left, top right. The triangle strip in onDraw
    // needs it to cover the rectangle with two triangles, and the gradient's factors follow the
    // same order.
    _squareVertices[0] = Vec2(0.0f, 0.0f);
    _squareVertices[1] = Vec2(size.width, 0.0f);
    _squareVertices[2] = Vec2(0.0f, size.height);
    _squareVertices[3] = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

void LayerColor::updateColor() {
    const ColorRGBAF color = floatColor(_displayedColor, _displayedOpacity);
    for (ColorRGBAF& corner : _squareColors) {
        corner = color;
    }
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    _customCommand.init(_globalZOrder, transform, flags);
    // The transform and flags are captured by value because the references passed to draw may be
    // gone when the command runs. The corners are read from the member array instead, so the
    // command must run after the loop below has filled it.
    _customCommand.func = [this, transform, flags]() { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);

    for (int i = 0; i < 4; ++i) {
        // The corners are transformed here on the CPU with the model-view matrix, and dividing by
        // w turns the result back into plain 3D positions. With an affine matrix w stays 1 and the
        // division changes nothing.
        Vec4 corner(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f);
        _modelViewTransform.transformVector(&corner);
        _noMVPVertices[i] = Vec3(corner.x / corner.w, corner.y / corner.w, corner.z / corner.w);
    }
}

void LayerColor::onDraw(const Mat4& transform, uint32_t) {
    // No program was found at init, so the queued command draws nothing.
    if (_glProgramState == nullptr) {
        return;
    }
    GLProgram* program = _glProgramState->getGLProgram();
    program->use();
    program->setUniformsForBuiltins(transform);

    GLStateCache::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) |
                                      (1u << GLProgram::VERTEX_ATTRIB_COLOR));
    // With buffer 0 bound, the pointers below are read as addresses in client memory; with another
    // buffer bound they would be taken as offsets into it. Stride 0 means tightly packed entries:
    // three floats per position, four per colour.
    TS_GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    TS_GL_CHECK(
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _noMVPVertices));
    TS_GL_CHECK(
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _squareColors));
    GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);
    TS_GL_CHECK(glDrawArrays(GL_TRIANGLE_STRIP, 0, 4));

    Renderer* renderer = _director->getRenderer();
    // The draw call is issued directly here, so its one batch and four vertices are added to the
    // renderer's statistics by hand.
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(4);
}

// --- LayerGradient -------------------------------------------------------------------------------------

LayerGradient::LayerGradient() = default;

LayerGradient* LayerGradient::create() {
    auto* layer = new (std::nothrow) LayerGradient();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerGradient::~LayerGradient() = default;

std::string LayerGradient::getDescription() const {
    return describe("LayerGradient", _tag);
}

bool LayerGradient::init() {
    // Opaque black at both ends, with the direction pointing down.
    return initWithColor(ColorRGBA(0, 0, 0, 255), ColorRGBA(0, 0, 0, 255), Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const ColorRGBA& start, const ColorRGBA& end, const Vec2& vector) {
    // These fields are set before the base init, because that init calls the virtual updateColor,
    // which reads them.
    _endColor = ColorRGB(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = vector;
    _compressedInterpolation = true;
    // The layer's own opacity starts at 255 and the start opacity stays in _startOpacity. Passing
    // start.a here would apply it twice: 128 would end up near 64.
    return LayerColor::initWithColor(ColorRGBA(start.r, start.g, start.b, 255));
}

void LayerGradient::updateColor() {
    // Fills the corners with the flat colour first, which is what remains when the direction has
    // no length and the method returns early.
    LayerColor::updateColor();

    const float h = _alongVector.length();
    if (h == 0.0f) {
        return;
    }
    constexpr float c = 1.4142135f;
    Vec2 u(_alongVector.x / h, _alongVector.y / h);
    if (_compressedInterpolation) {
        // For a unit vector the sum of the absolute parts lies between 1 and the square root of 2.
        // Scaling it to exactly that root makes the extreme corners reach factors 0 and 1.
        // Direction (0, -1) becomes (0, -1.414), giving factors 0, 0, 1, 1: end colour along the
        // bottom, start colour along the top. Without this step they would be about 0.15 and 0.85.
        const float compression = c / (std::fabs(u.x) + std::fabs(u.y));
        u = Vec2(u.x * compression, u.y * compression);
    }

    // The layer's opacity scales both ends, so fading the layer keeps the ratio between them: an
    // end opacity of 200 at layer opacity 128 gives an alpha of about 100 / 255.
    const float opacity = float(_displayedOpacity) / 255.0f;
    const ColorRGBAF start(float(_displayedColor.r) / 255.0f, float(_displayedColor.g) / 255.0f,
                           float(_displayedColor.b) / 255.0f, float(_startOpacity) * opacity / 255.0f);
    const ColorRGBAF end(float(_endColor.r) / 255.0f, float(_endColor.g) / 255.0f,
                         float(_endColor.b) / 255.0f, float(_endOpacity) * opacity / 255.0f);
    // Each corner's share of the start colour: its place along u, 1 at the start side, 0 at the end.
    const float factors[4] = {
        (c + u.x + u.y) / (2.0f * c),
        (c - u.x + u.y) / (2.0f * c),
        (c + u.x - u.y) / (2.0f * c),
        (c - u.x - u.y) / (2.0f * c),
    };
    for (int i = 0; i < 4; ++i) {
        const float f = factors[i];
        // Linear mix of all four channels. For a diagonal (1, 1) the factors are 1, 0.5, 0.5, 0,
        // so the two corners off the diagonal get the halfway colour.
        _squareColors[i] = ColorRGBAF(end.r + (start.r - end.r) * f, end.g + (start.g - end.g) * f,
                                      end.b + (start.b - end.b) * f, end.a + (start.a - end.a) * f);
    }
}

void LayerGradient::setStartColor(const ColorRGB& color) {
    // The start colour has no field of its own: updateColor takes it from the node's displayed
    // colour, so it is set as the node's colour.
    setColor(color);
}

void LayerGradient::setEndColor(const ColorRGB& color) {
    _endColor = color;
    // The end colour is known only to this class, so the corners must be recomputed explicitly.
    updateColor();
}

void LayerGradient::setVector(const Vec2& vector) {
    // Need not be normalised, since updateColor divides by its length; a zero vector gives the
    // flat colour.
    _alongVector = vector;
    updateColor();
}

} // namespace tessel
