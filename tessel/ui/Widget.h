// The base of every UI widget: the enabled, bright and highlighted looks (drawn by subclasses through
// three hooks), its own swallowing touch listener that claims a touch only where the widget can really
// be hit, touch events offered up the widget parents, sizes and positions in points or as fractions of
// the parent, layout parameters, focus and cloning.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "2d/ProtectedNode.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "ui/LayoutParameter.h"

namespace tessel {
class Camera;
class EventListenerTouchOneByOne;
class Event;
class GLProgramState;
class Touch;
} // namespace tessel

namespace tessel::ui {

class LayoutComponent;

class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class FocusDirection { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    enum class PositionType { ABSOLUTE = 0, PERCENT = 1 };
    enum class SizeType { ABSOLUTE = 0, PERCENT = 1 };
    enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    /// How a widget image is named: a file, or a frame of the sprite-frame cache.
    enum class TextureResType { LOCAL = 0, PLIST = 1 };
    enum class BrightStyle { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };

    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;
    /// Subclasses fire it with the codes of their own typed events.
    using EventCallback = std::function<void(Ref* sender, int eventCode)>;
    using FocusChangedCallback = std::function<void(Widget* lost, Widget* gained)>;
    using NextFocusCallback = std::function<Widget*(FocusDirection direction)>;

    /// A new autoreleased widget, or null when init fails.
    static Widget* create();

    /// Removes the touch listener and, when this widget holds the focus, clears the focused widget.
    ~Widget() override;

    /// "Widget".
    std::string getDescription() const override;

    // --- Looks ---------------------------------------------------------------------------------------

    /// Enabled and bright together: false shows the disabled look, true the normal one (always runs the
    /// hook). A disabled widget claims no touch, nor do widgets below it.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    /// True runs the normal look hook (even when already normal), false the disabled one.
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    /// The pressed look while bright, the normal one otherwise; an unchanged look runs no hook. Not bright,
    /// the disabled hook runs whatever the value.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return _highlight; }
    BrightStyle getBrightStyle() const { return _brightStyle; }

    // --- Touch ---------------------------------------------------------------------------------------

    /// Creates (and registers with scene-graph priority) or removes the widget's swallowing one-by-one
    /// touch listener. Nothing when the flag does not change.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    /// The listener's swallow flag; false without a listener.
    bool isTouchListenerSwallowing() const;
    /// Touch events go to the parent widget's interceptTouchEvent too (the scroll views turn it off).
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }

    /// Each replaces the stored callback; an empty function clears it.
    void addTouchEventListener(const TouchCallback& callback) { _touchEventCallback = callback; }
    void addClickEventListener(const ClickCallback& callback) { _clickEventListener = callback; }
    virtual void setEventCallback(const EventCallback& callback) { _eventCallback = callback; }

    /// Where the last touch began, moved and ended, in GL coordinates.
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }

    /// Whether the screen point, seen through the camera, falls on the content rectangle. False without a
    /// camera. `outHitPoint` (optional) gets the point where the ray meets the widget's plane.
    virtual bool hitTest(const Vec2& point, const Camera* camera, Vec3* outHitPoint) const;
    /// Whether every clipping layout above this widget (through widget parents) contains the point.
    bool isClippingParentContainsPoint(const Vec2& point);

    /// The listener's handlers; overrides are reached.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    /// Offers the event to the parent widget's interceptTouchEvent, with this widget's hitting camera.
    void propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
    /// The base passes the event one widget level further up; scroll views override it.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

    /// Fire the callbacks of the four phases, with this widget kept alive for the calls.
    void pushDownEvent();
    void moveEvent();
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();

    /// The parent when it is a widget, else null.
    Widget* getWidgetParent() const;
    /// The first widget above the node, or null.
    static Widget* findAncestorWidget(Node* node);

    // --- Mirroring and scale: the mirror is the sign of the node's scale; the widget's reads positive -

    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    float getScale() const override;
    void setScaleXY(float scaleX, float scaleY) override;

    // --- Size ------------------------------------------------------------------------------------------

    /// Stores the size as custom size; with ignore size (and without unify size) the content size stays
    /// the renderer's. A running widget's size percent follows. Nothing when the size is the current one.
    void setContentSize(const Size& contentSize) override;
    virtual void setSize(const Size& size) { setContentSize(size); }
    virtual const Size& getSize() const { return getContentSize(); }
    /// Fractions of the parent's content size; applied at once when running, else on entering.
    virtual void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent() const { return _sizePercent; }
    void setSizeType(SizeType type);
    SizeType getSizeType() const { return _sizeType; }
    /// True: the content size follows the renderer's natural size.
    virtual void setIgnoreSize(bool ignore);
    bool isIgnoreSize() const { return _ignoreSize; }
    /// Ignore size never replaces a size that is set, and a new renderer size becomes the content size.
    void setUnifySizeEnabled(bool enabled) { _unifySize = enabled; }
    bool isUnifySizeEnabled() const { return _unifySize; }
    const Size& getCustomSize() const { return _customSize; }
    /// What leaf widgets call after their renderer changed size.
    void applyContentSize(const Size& rendererSize);
    /// The renderer node and its natural size; the base is the widget itself.
    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return getContentSize(); }
    /// Re-applies the size and position types against the parent size.
    void updateSizeAndPosition(const Size& parentSize);
    /// updateSizeAndPosition with the parent's content size.
    void updateSizeAndPosition();

    // --- Position --------------------------------------------------------------------------------------

    /// The node's position; a running widget's position percent follows its widget parent's size.
    void setPositionXY(float x, float y) override;
    /// Fractions of the widget parent's content size.
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent();
    void setPositionType(PositionType type);
    PositionType getPositionType() const { return _positionType; }
    float getLeftBoundary() const;
    float getRightBoundary() const;
    float getBottomBoundary() const;
    float getTopBoundary() const;

    // --- Layout parameters and component ------------------------------------------------------------------

    /// Retains the parameter under its own kind (releasing one of that kind) and makes that kind
    /// current. Null is ignored.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const override;
    /// The parameter of the given kind, or null.
    LayoutParameter* getLayoutParameter(LayoutParameter::Type type) const;
    /// Routes size and position requests through the "__ui_layout" component (the layout loader sets it).
    void setLayoutComponentEnabled(bool enabled) { _usingLayoutComponent = enabled; }
    bool isLayoutComponentEnabled() const { return _usingLayoutComponent; }
    LayoutComponent* getOrCreateLayoutComponent();

    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }
    /// What the editor attached, kept for the layout loader.
    void setCallbackType(const std::string& type) { _callbackType = type; }
    const std::string& getCallbackType() const { return _callbackType; }
    void setCallbackName(const std::string& name) { _callbackName = name; }
    const std::string& getCallbackName() const { return _callbackName; }

    // --- Focus ---------------------------------------------------------------------------------------------

    bool isFocused() const { return _focused; }
    bool isFocusEnabled() const { return _focusEnabled; }
    void setFocusEnabled(bool enabled) { _focusEnabled = enabled; }
    void setFocusChangedCallback(const FocusChangedCallback& callback) { onFocusChanged = callback; }
    /// The default focus-changed callback: lost unfocused, gained focused and current.
    void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);
    /// Runs the two widgets' focus-changed callbacks and dispatches the focus event; nothing when they
    /// are the same. An unfocused `widgetLostFocus` is replaced by the current focused widget.
    void dispatchFocusEvent(Widget* widgetLostFocus, Widget* widgetGetFocus);
    /// The widget that receives focus when it moves from `current` in the direction.
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    /// The focused widget of the process (not retained), or null.
    static Widget* getCurrentFocusedWidget() { return s_focusedWidget; }

    /// Run on a widget when focus moves to or from it.
    FocusChangedCallback onFocusChanged;
    /// Lets the application choose the next focused widget.
    NextFocusCallback onNextFocusedWidget;

    // --- Cloning
    // -----------------------------------------------------------------------------------------------

    /// A new autoreleased widget of the same class with this one's properties and widget children.
    Widget* clone();
    /// Copies the source's properties in a fixed order, through the setters.
    void copyProperties(Widget* model);

    // --- Lifecycle and drawing
    // -------------------------------------------------------------------------------

    void onEnter() override;
    void onExit() override;
    /// Refits the renderers, then draws as a protected node; nothing when invisible.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    bool init() override;

    /// setColor(getColor()) and setOpacity(getOpacity()), so that renderers made later take them.
    void refreshDisplayedColorAndOpacity();

    /// The shared program states of the normal ("ShaderPositionTextureColor_noMVP") and grey
    /// ("ShaderUIGrayScale") looks.
    static GLProgramState* getNormalGLProgramState();
    static GLProgramState* getGrayGLProgramState();

protected:
    /// The tag of the protected child that draws a widget (its sprite or label), and the z-order that
    /// draws that child under the widget's children.
    static constexpr int kRendererTag = -1;
    static constexpr int kRendererZOrder = -1;

    Widget();

    /// Children that are widgets re-apply their percent sizes and positions to the new size.
    virtual void onSizeChanged();
    virtual void initRenderer() {}
    // The look hooks.
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    /// Called at every visit before drawing; subclasses refit the renderers marked for it.
    virtual void adaptRenderers() {}

    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* model);
    virtual void copyClonedWidgetChildren(Widget* model);

    /// The content size of the widget parent, else of the plain parent, else zero.
    Size parentSize() const;

    /// For widgets whose renderers can be nine-slices, which have a size of their own by definition:
    /// while nine-slice is on a request for ignore size is dropped; otherwise the base setter runs and the
    /// flag is remembered in `previousIgnoreSize`.
    void setIgnoreSizeUnlessScale9(bool ignore, bool scale9Enabled, bool* previousIgnoreSize);
    /// After nine-slice was switched: on turns ignore size off (through the virtual setter) and
    /// remembers the flag it had; off gives that flag back.
    void applyScale9IgnoreSize(bool scale9Enabled, bool* previousIgnoreSize);

    /// Names the look: runs the matching hook.
    void setBrightStyle(BrightStyle style);

    bool _usingLayoutComponent = false;
    bool _unifySize = false;
    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    bool _ignoreSize = false;
    bool _propagateTouchEvents = true;
    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    int _actionTag = 0;
    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    bool _hitted = false;
    // The camera the current touch was claimed through; not owned (cameras outlive a touch).
    const Camera* _hittedByCamera = nullptr;
    EventListenerTouchOneByOne* _touchListener = nullptr;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    std::map<int, LayoutParameter*> _layoutParameterDictionary;
    LayoutParameter::Type _layoutParameterType = LayoutParameter::Type::NONE;
    bool _focused = false;
    bool _focusEnabled = true;
    TouchCallback _touchEventCallback;
    ClickCallback _clickEventListener;
    EventCallback _eventCallback;
    std::string _callbackType;
    std::string _callbackName;

    static Widget* s_focusedWidget;

private:
    /// A new widget like `model`, with its properties and widget children.
    static Widget* cloneOf(Widget* model);
};

} // namespace tessel::ui
