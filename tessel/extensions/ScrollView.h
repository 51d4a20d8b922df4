// The layer-based scroll view the table view is built on: a fixed view rectangle clipped by the scissor
// (cut by a parent's scissor and restored after), one container node carrying the content, a one-finger
// drag with a rubber band beyond the edges, a glide that slows by a constant factor per frame, a spring
// back inside the edges, a two-finger zoom, and a delegate told of every move.
#pragma once

#include <cstdint>
#include <vector>

#include "2d/Layer.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "renderer/CustomCommand.h"

namespace tessel {
class EventListenerTouchOneByOne;
}

namespace tessel::extension {

class ScrollView;

/// Told of the view's moves and zooms. Not retained by the view: it must outlive the view.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    virtual void scrollViewDidZoom(ScrollView* view) = 0;
};

class ScrollView : public Layer {
public:
    enum class Direction { HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    /// A 200 x 200 view over a new container layer, or null when init fails.
    static ScrollView* create();
    /// A view of the size over the container (a new layer when null), or null when init fails.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);

    ~ScrollView() override;

    bool init() override;
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    /// Registers (or removes) the view's own one-by-one touch listener; off also ends any drag.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _scrollTouchListener != nullptr; }

    virtual void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    Node* getContainer() const { return _container; }
    void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return _delegate; }

    /// The container's position.
    Vec2 getContentOffset() const;
    /// Animated: over 0.15 s; otherwise at once, telling the delegate.
    void setContentOffset(const Vec2& offset, bool animated = false);
    /// A move-to of the container followed by a call that tells the delegate; the delegate is also told
    /// every frame in between.
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    /// The container's size (not the view's), with the glide's insets.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return _viewSize; }
    /// Moves the container back inside its offsets (animated or at once) where it lies outside.
    void relocateContainer(bool animated);
    /// The view's rectangle in world space, positive whatever the scales' signs.
    Rect getViewRect() const;
    bool isDragging() const { return _dragging; }
    bool isTouchMoved() const { return _touchMoved; }
    bool isGliding() const { return _gliding; }
    /// The container's scale clamped to the limits, kept about the zoom centre; tells the delegate.
    virtual void setZoomScale(float scale);
    float getZoomScale() const;

    // Children go to the container, except the container itself.
    void addChildWithTag(Node* child, int localZOrder, int tag) override;
    void addChildWithName(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    ScrollView() = default;

    bool hasVisibleParents() const;
    void updateInset();
    void deaccelerateScrolling(float dt);
    void stoppedAnimatedScroll(Node* node);
    void performedAnimatedScroll(float dt);
    /// The finger's index among the listed touches, or -1.
    int touchIndex(const Touch* touch) const;
    /// Drops a listed touch by id, and ends the drag when none is left.
    void dropTouch(const Touch* touch);
    Vec2 touchInView(const Touch* touch) const;
    Vec2 touchInContainer(const Touch* touch) const;
    void onBeforeDraw();
    void onAfterDraw();

    ScrollViewDelegate* _delegate = nullptr;
    Direction _direction = Direction::BOTH;
    bool _dragging = false;
    bool _touchMoved = false;
    bool _gliding = false;
    Vec2 _maxInset;
    Vec2 _minInset;
    Vec2 _scrollDistance;
    Vec2 _touchPoint;
    float _touchLength = 0.0f;
    // The fingers on the view, by id: the touch objects belong to the GL view and are reused.
    std::vector<int> _touchIds;
    std::vector<Vec2> _touchLocations;
    Node* _container = nullptr;
    Size _viewSize;
    float _minScale = 1.0f;
    float _maxScale = 1.0f;
    Rect _parentScissorRect;
    bool _scissorRestored = false;
    EventListenerTouchOneByOne* _scrollTouchListener = nullptr;
    CustomCommand _beforeDrawCommand;
    CustomCommand _afterDrawCommand;
};

} // namespace tessel::extension
