// Full-window nodes that screens are built on: Layer takes touches, keys and accelerometer samples
// through listeners of its own; LayerColor draws a rectangle of one colour, LayerGradient shades it
// from a start to an end colour along a vector.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/EventKeyboard.h"
#include "base/Types.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "renderer/BlendProtocol.h"
#include "renderer/CustomCommand.h"

namespace tessel {

class Acceleration;
class Event;
class EventListener;
class EventListenerAcceleration;
class EventListenerKeyboard;
class Touch;

class Layer : public Node {
public:
    /// How the layer's touch listener receives touches.
    enum class TouchMode : int {
        /// One all-at-once listener: every phase with all the touches nobody swallowed.
        ALL_AT_ONCE = 0,
        /// One one-by-one listener that claims each touch (and swallows it when set).
        ONE_BY_ONE = 1,
    };

    /// A new autoreleased layer the size of the window, or null when init fails.
    static Layer* create();

    ~Layer() override;

    /// "<Layer | Tag = %d>".
    std::string getDescription() const override;

    /// The director's window size as the content size. Returns true.
    bool init() override;

    // Hooks kept for subclasses written against the older callback names; nothing in the layer calls
    // them.
    virtual bool legacyTouchBegan(Touch* touch, Event* event);
    virtual void legacyTouchMoved(Touch* touch, Event* event);
    virtual void legacyTouchEnded(Touch* touch, Event* event);
    virtual void legacyTouchCancelled(Touch* touch, Event* event);
    virtual void legacyTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    /// Claims every touch offered (returns true); subclasses override the touch callbacks they need.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    virtual void legacyAccelerate(Acceleration* acceleration);
    /// One accelerometer sample while the accelerometer is enabled; does nothing here.
    virtual void onAcceleration(Acceleration* acceleration, Event* event);

    virtual void legacyRegisterTouches();

    /// Nothing when unchanged; while touch is enabled the listener is made again in the new mode.
    virtual void setTouchMode(TouchMode mode);
    virtual TouchMode getTouchMode() const { return _touchMode; }
    /// Whether a claimed touch is hidden from the listeners after this one (one-by-one mode only).
    /// Nothing when unchanged; while touch is enabled the listener is made again.
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    /// Switches the device's accelerometer and this layer's acceleration listener (scene-graph
    /// priority) on or off. Nothing when unchanged.
    virtual void setAccelerometerEnabled(bool enabled);
    /// Seconds between samples, passed to the device only while enabled and running.
    virtual void setAccelerometerInterval(float intervalSeconds);

    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    /// Registers (or removes) a keyboard listener with scene-graph priority calling onKeyPressed and
    /// onKeyReleased. Nothing when unchanged.
    virtual void setKeyboardEnabled(bool enabled);
    virtual void legacyKeyPressed(EventKeyboard::KeyCode keyCode);
    virtual void legacyKeyReleased(EventKeyboard::KeyCode keyCode);
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
    /// The keyboard switch under its older name.
    virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
    virtual void setKeypadEnabled(bool enabled);
    virtual void legacyKeyBackClicked();
    virtual void legacyKeyMenuClicked();

    /// Registers this layer's touch listener in the current mode with scene-graph priority, or removes
    /// it. Nothing when unchanged. The listener is paused while the layer is not running.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }

    /// The listeners while enabled, null otherwise (held by the event dispatcher).
    EventListener* getTouchListener() const { return _touchListener; }

protected:
    Layer();

    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    EventListener* _touchListener = nullptr;
    EventListenerKeyboard* _keyboardListener = nullptr;
    EventListenerAcceleration* _accelerationListener = nullptr;
    TouchMode _touchMode = TouchMode::ALL_AT_ONCE;
    bool _swallowsTouches = true;
};

class LayerColor : public Layer, public BlendProtocol {
public:
    /// Transparent black over the whole window, autoreleased; null when init fails.
    static LayerColor* create();
    /// The colour over the whole window, autoreleased.
    static LayerColor* createWithColor(const ColorRGBA& color);
    /// The colour over width x height points, autoreleased.
    static LayerColor* createWithColorSize(const ColorRGBA& color, float width, float height);

    ~LayerColor() override;

    /// "<LayerColor | Tag = %d>".
    std::string getDescription() const override;

    bool init() override;
    bool initWithColor(const ColorRGBA& color);
    /// Straight-alpha blending, the colour and its alpha as the node's colour and opacity, the size,
    /// and the shared position-colour program without a model-view matrix. Returns true.
    bool initWithColorSize(const ColorRGBA& color, float width, float height);

    /// Moves the rectangle's corners with the size.
    void setContentSize(const Size& size) override;

    /// Queues one custom command; the corners are transformed by the model-view matrix here, on the
    /// processor, and drawn as a strip of four when the renderer reaches the command.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    /// The displayed colour and opacity on all four corners.
    void updateColor() override;

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }

    /// The corner colours, in the order (0, 0), (width, 0), (0, height), (width, height).
    const ColorRGBAF* getCornerColors() const { return _squareColors; }

protected:
    LayerColor();

    /// The custom command's function: program, attributes, blend, a strip of 4.
    void onDraw(const Mat4& transform, uint32_t flags);

    BlendFunc _blendFunc;
    Vec2 _squareVertices[4];
    ColorRGBAF _squareColors[4];
    CustomCommand _customCommand;
    Vec3 _noMVPVertices[4];
};

class LayerGradient : public LayerColor {
public:
    /// Black to black, top to bottom, over the whole window, autoreleased; null when init fails.
    static LayerGradient* create();

    ~LayerGradient() override;

    /// "<LayerGradient | Tag = %d>".
    std::string getDescription() const override;

    bool init() override;
    /// The start colour becomes the node colour at full opacity; the start alpha is kept as the start
    /// opacity. Returns true.
    bool initWithColor(const ColorRGBA& start, const ColorRGBA& end, const Vec2& vector);

    /// The corner colours: the flat colour, then, for a non-zero vector, the mix of start and end at
    /// each corner's place along the vector.
    void updateColor() override;

    /// The start colour is the node colour: the same as setColor.
    void setStartColor(const ColorRGB& color);
    const ColorRGB& getStartColor() const { return _realColor; }
    void setEndColor(const ColorRGB& color);
    const ColorRGB& getEndColor() const { return _endColor; }
    uint8_t getStartOpacity() const { return _startOpacity; }
    uint8_t getEndOpacity() const { return _endOpacity; }
    /// From start to end; (0, 0) gives the start colour flat.
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return _alongVector; }
    /// Set: a vector along an axis makes the two colours reach the edges exactly.
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

protected:
    LayerGradient();

    // Never read: the node colour is the start colour.
    ColorRGB _startColor;
    ColorRGB _endColor;
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _alongVector{0.0f, -1.0f};
    bool _compressedInterpolation = true;
};

} // namespace tessel
