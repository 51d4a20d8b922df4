// The scrolling widget: a clipping layout over a larger inner container that holds every child. A finger
// drags the container; on release it glides by inertia, brakes where it leaves the bounds and, with bounce
// on, springs back. Scroll events go to three kinds of listener, the view can jump to its edges and to
// percents, carries fading scroll bars, and takes a child's drag over once it grows past a small
// distance in inches.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "math/Vec2.h"
#include "ui/Layout.h"

namespace tessel::ui {

class ScrollViewBar;

class ScrollView : public Layout {
public:
    enum class Direction { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
    enum class EventType {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8,
        CONTAINER_MOVED = 9,
    };
    /// The edges of isOutOfBoundary; an edge's bounce event is its number plus 5.
    enum class MoveDirection { TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };

    using ScrollViewCallback = std::function<void(Ref* sender, EventType type)>;
    using SEL_ScrollViewEvent = void (Ref::*)(Ref* sender, int eventCode);
    /// Milliseconds of a monotonic clock; the drag samples are timed by it.
    using SampleClock = std::function<int64_t()>;

    /// A new autoreleased vertical scroll view with clipping and scroll bars on, or null when init fails.
    static ScrollView* create();

    /// "ScrollView".
    std::string getDescription() const override;

    /// Replaces the clock of the drag samples for every scroll view (tests drive it frame by frame); an
    /// empty function gives back the steady clock.
    static void setSampleClock(const SampleClock& clock);
    /// The sample clock's current time in milliseconds.
    static int64_t sampleTimeMs();

    // --- Set-up ----------------------------------------------------------------------------------------

    /// Stores the axes; the scroll bars are made again for them.
    virtual void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }
    Layout* getInnerContainer() const { return _innerContainer; }
    const Size& getInnerContainerSize() const;
    /// At least the view's size on each axis; the container's top edge stays where it was, and the
    /// container is pulled back to the view's edges.
    void setInnerContainerSize(const Size& size);
    /// Moves the container (in the view's node space); fires the bounce events of the edges it is out
    /// of (bounce on) and CONTAINER_MOVED. Nothing when the position is the current one.
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;
    /// Replaces the typed callback.
    virtual void addEventListener(const ScrollViewCallback& callback) { _eventCallback = callback; }

    // --- Scroll bars -----------------------------------------------------------------------------------

    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return _scrollBarEnabled; }
    void setScrollBarWidth(float width);
    /// The vertical bar's width, else the horizontal bar's, else 0.
    float getScrollBarWidth() const;
    void setScrollBarAutoHideEnabled(bool enabled);
    ScrollViewBar* getVerticalScrollBar() const { return _verticalScrollBar; }
    ScrollViewBar* getHorizontalScrollBar() const { return _horizontalScrollBar; }

    // --- Jumps (instant moves)
    // ------------------------------------------------------------------------------

    virtual void jumpToBottom();
    virtual void jumpToTop();
    virtual void jumpToLeft();
    virtual void jumpToRight();
    /// The four corners move only a view scrolling on BOTH axes.
    virtual void jumpToTopLeft();
    virtual void jumpToTopRight();
    virtual void jumpToBottomLeft();
    virtual void jumpToBottomRight();
    /// 0 shows the top, 100 the bottom.
    virtual void jumpToPercentVertical(float percent);
    /// 0 shows the left, 100 the right.
    virtual void jumpToPercentHorizontal(float percent);
    /// Only for BOTH: x as the horizontal form, y as the vertical one.
    virtual void jumpToPercentBothDirection(const Vec2& percent);

    /// Runs an auto-scroll by the delta (flattened to the axes) over the seconds, eased out when
    /// `attenuated`. A duration of 0 or less jumps to the end on the next frame.
    void startAutoScroll(const Vec2& delta, float seconds, bool attenuated);
    void startAutoScrollToDestination(const Vec2& destination, float seconds, bool attenuated);
    bool isAutoScrolling() const { return _autoScrolling; }

    /// The move that would bring the container, shifted by `addition`, back inside the view.
    virtual Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2::ZERO);
    bool isOutOfBoundary(MoveDirection edge);

    /// The view's length of the vector in inches, through the GL view's scale and the screen DPI.
    static float distanceInInches(const Vec2& vector);

    // --- Children: all of them live in the inner container ------------------------------------------------

    void addChild(Node* child) override;
    void addChildWithZ(Node* child, int localZOrder) override;
    void addChildWithTag(Node* child, int localZOrder, int tag) override;
    void addChildWithName(Node* child, int localZOrder, const std::string& name) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    RefVector<Node*>& getChildren() override;
    const RefVector<Node*>& getChildrenConst() const override;
    size_t getChildrenCount() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    /// The inner container arranges the children when it is visited; this only clears the flag.
    void doLayout() override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    // --- Touch and lifecycle -----------------------------------------------------------------------------

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

    void onEnter() override;
    void update(float dt) override;
    bool init() override;

protected:
    ScrollView();

    void initRenderer() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    virtual void addScrollBars();
    virtual void removeScrollBars();
    virtual void startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity);
    /// One drag step; false when an edge was reached on both axes.
    virtual bool scrollChildren(const Vec2& delta);
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);

    void jumpToDestination(const Vec2& destination);
    void moveInnerContainer(const Vec2& delta);
    void moveInnerContainerTo(const Vec2& position);
    /// Both points in the view's node space, through the camera that claimed the touch.
    bool calculateCurrAndPrevTouchPoints(Touch* touch, Vec3* outCurrent, Vec3* outPrevious);
    void gatherTouchMove(const Vec2& delta);
    Vec2 calculateTouchMoveVelocity() const;
    bool startBounceBackIfNeeded();
    bool isNecessaryAutoScrollBrake();
    void processAutoScrolling(float dt);
    Vec2 flattenVectorByDirection(const Vec2& vector) const;

    void dispatchEvent(int oldStyleCode, EventType type);
    void processScrollEvent(MoveDirection edge, bool bounce);

    Layout* _innerContainer = nullptr;
    Direction _direction = Direction::VERTICAL;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    bool _bePressed = false;
    // Inches the finger may move on a child before the view takes the drag over.
    float _childFocusCancelOffsetInInch = 0.04375f;

    std::deque<Vec2> _touchMoveDisplacements;
    std::deque<float> _touchMoveTimeDeltas;
    int64_t _touchMovePreviousTimestamp = 0;

    bool _autoScrolling = false;
    bool _autoScrollAttenuate = true;
    Vec2 _autoScrollStartPosition;
    Vec2 _autoScrollTargetDelta;
    float _autoScrollTotalTime = 0.0f;
    float _autoScrollAccumulatedTime = 0.0f;
    bool _autoScrollCurrentlyOutOfBoundary = false;
    bool _autoScrollBraking = false;
    Vec2 _autoScrollBrakingStartPosition;

    bool _inertiaScrollEnabled = true;
    bool _bounceEnabled = false;
    Vec2 _outOfBoundaryAmount;
    bool _outOfBoundaryAmountDirty = true;

    bool _scrollBarEnabled = true;
    ScrollViewBar* _verticalScrollBar = nullptr;
    ScrollViewBar* _horizontalScrollBar = nullptr;

    Ref* _scrollViewEventListener = nullptr;
    SEL_ScrollViewEvent _scrollViewEventSelector = nullptr;
    ScrollViewCallback _eventCallback;
};

} // namespace tessel::ui
