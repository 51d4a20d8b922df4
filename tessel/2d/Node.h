// The element of the scene graph: a transform in its parent's space, children in drawing order, tags and
// names, the enter/exit lifecycle, colour and opacity that cascade to children, and the glue to the
// action manager, the scheduler, the event dispatcher and the node's components.
// Angles are in degrees; a positive rotation turns clockwise (y up). Matrices are column-major Mat4.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/Ref.h"
#include "base/RefVector.h"
#include "base/Timer.h"
#include "base/Types.h"
#include "math/AffineTransform.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "renderer/CullBounds.h"

namespace tessel {

class Action;
class ActionManager;
class Camera;
class Component;
class ComponentContainer;
class Director;
class EventDispatcher;
class GLProgramState;
class Renderer;
class Scene;
class Scheduler;

class Node : public Ref {
public:
    /// Bits of the visit flags a parent passes to its children (and draw receives). Other bits pass
    /// through unchanged.
    enum : uint32_t {
        /// The transform of this node or of an ancestor changed since the last visit.
        FLAGS_TRANSFORM_DIRTY = (1u << 0),
        /// The content size of this node or of an ancestor changed since the last visit.
        FLAGS_CONTENT_SIZE_DIRTY = (1u << 1),
        FLAGS_DIRTY_MASK = (FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY),
    };

    /// The tag of a node nobody tagged.
    static constexpr int kInvalidTag = -1;

    /// A new autoreleased node, or null when allocation or init fails.
    static Node* create();

    /// Releases the user object, the managers and the children; the children's parent links are cleared
    /// first, without calling anything on them.
    ~Node() override;

    /// "<Node | Tag = %d" with the tag (no closing bracket). Subclasses give their own format.
    virtual std::string getDescription() const;

    // --- Z-order -----------------------------------------------------------------------------------

    /// Changes the drawing order among siblings: the parent re-sorts at its next ordered walk, and the
    /// node's scene-graph listeners are re-sorted. Nothing when z is the current value.
    virtual void setLocalZOrder(int z);
    /// Same as setLocalZOrder.
    virtual void setZOrder(int z);
    /// Stores z and nothing else (no re-sort asked, no listener mark).
    virtual void assignLocalZOrder(int z);
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual int getZOrder() const { return getLocalZOrder(); }
    /// The order of the node's render commands across the whole scene (the renderer sorts by it).
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    // --- Geometry (setters mark the transform dirty only when the value changes) ------------------

    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return _scaleZ; }
    /// Sets all three scales.
    virtual void setScale(float scale);
    /// scaleX, without comparing the axes.
    virtual float getScale() const { return _scaleX; }
    /// Sets scaleX and scaleY; scaleZ stays.
    virtual void setScaleXY(float scaleX, float scaleY);

    /// The position in the parent's space, in points; ends a normalized placement.
    virtual void setPositionVec(const Vec2& position);
    /// Places the node at fractions of its parent's content size, resolved at each visit (the node must
    /// have a parent then).
    virtual void setNormalizedPosition(const Vec2& position);
    virtual const Vec2& getPosition() const { return _position; }
    virtual const Vec2& getNormalizedPosition() const { return _normalizedPosition; }
    /// Whether the position is a normalized one, resolved at the visit (also when it is (0, 0)).
    bool isUsingNormalizedPosition() const { return _usingNormalizedPosition; }
    virtual void setPositionXY(float x, float y);
    /// Writes the position through the two pointers.
    virtual void getPositionXY(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return _position.y; }
    /// The position and the depth position at once.
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const;
    virtual void setPositionZ(float positionZ);
    /// Same as setPositionZ.
    virtual void setVertexZ(float vertexZ);
    virtual float getPositionZ() const { return _positionZ; }
    virtual float getVertexZ() const { return getPositionZ(); }

    /// Skew angles in degrees.
    virtual void setSkewX(float skewXDegrees);
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float skewYDegrees);
    virtual float getSkewY() const { return _skewY; }

    /// The anchor as fractions of the content size: the point that `position` places and about which
    /// the node rotates and scales.
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    /// anchorPoint times contentSize, in points.
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }

    /// The untransformed size in points.
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }

    /// An invisible node and its whole subtree are neither drawn nor have their matrices updated.
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    /// A plain rotation about Z, in degrees (clockwise for positive values).
    virtual void setRotation(float rotationDegrees);
    virtual float getRotation() const { return _rotationZ_X; }
    /// Rotations about X, Y and Z, in degrees.
    virtual void setRotation3D(const Vec3& rotationDegrees);
    virtual Vec3 getRotation3D() const;
    /// The rotation as a quaternion; the angles follow it.
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const { return _rotationQuat; }
    /// One component of a rotation with skew: turns the node's y axis alone, clockwise (the node leans
    /// along x).
    virtual void setRotationSkewX(float rotationDegrees);
    /// Same as setRotationSkewX.
    virtual void setRotationX(float rotationDegrees);
    virtual float getRotationSkewX() const { return _rotationZ_X; }
    virtual float getRotationX() const { return getRotationSkewX(); }
    /// The other component: turns the node's x axis alone, clockwise (the node leans along y).
    virtual void setRotationSkewY(float rotationDegrees);
    /// Same as setRotationSkewY.
    virtual void setRotationY(float rotationDegrees);
    virtual float getRotationSkewY() const { return _rotationZ_Y; }
    virtual float getRotationY() const { return getRotationSkewY(); }

    /// When set, `position` places the node's lower-left corner instead of its anchor point.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // --- Children ----------------------------------------------------------------------------------
    // Children are drawn in ascending local z-order and, within one z-order, in the order they were added
    // or last reordered. The list is sorted lazily; between walks it is in insertion order. Adding a null
    // child, a child that has a parent, or this node or an ancestor is a caller error.

    /// Adds the child with its own local z-order and name. It is entered at once when this node runs.
    virtual void addChild(Node* child);
    virtual void addChildWithZ(Node* child, int localZOrder);
    virtual void addChildWithTag(Node* child, int localZOrder, int tag);
    virtual void addChildWithName(Node* child, int localZOrder, const std::string& name);
    /// The first child in list order with the tag, or null.
    virtual Node* getChildByTag(int tag) const;
    /// The first child in list order with exactly this name, or null.
    virtual Node* getChildByName(const std::string& name) const;
    /// Calls the callback for every node matched by the pattern until it returns true. The pattern is
    /// split at "/" into levels, each an ECMAScript regular expression matched against whole names;
    /// "//" in front searches at every depth below this node, "/.." at the end goes one level further
    /// through children named by letters and digits. An invalid expression matches nothing (logged).
    /// Nodes may be removed from the tree by the callback.
    virtual void enumerateChildren(const std::string& pattern,
                                   const std::function<bool(Node*)>& callback) const;
    virtual RefVector<Node*>& getChildren() { return _children; }
    virtual const RefVector<Node*>& getChildrenConst() const { return _children; }
    virtual size_t getChildrenCount() const { return _children.size(); }
    /// Links the node to its parent (not retained) and marks its transform dirty. Called by addChild and
    /// the removals; not for use on its own.
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParentConst() const { return _parent; }
    /// removeFromParentAndCleanup(true).
    virtual void removeFromParent();
    /// The parent's removeChild of this node; nothing without a parent.
    virtual void removeFromParentAndCleanup(bool cleanup);
    /// Exits the child when this node runs, cleans it up when asked (its actions and timers are dropped
    /// for good; otherwise they stay paused) and releases it. Nothing for a node that is not a child.
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    /// removeAllChildrenWithCleanup(true).
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    /// Moves the child to the given z-order and behind its siblings of that z-order (a new arrival
    /// number), without the child's setLocalZOrder.
    virtual void reorderChild(Node* child, int localZOrder);
    /// Sorts the children when a change asked for it; every ordered walk calls it first.
    virtual void sortAllChildren();

    // --- Identity and user data --------------------------------------------------------------------

    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name);
    /// An opaque pointer, not owned.
    virtual void* getUserData() { return _userData; }
    virtual const void* getUserDataConst() const { return _userData; }
    virtual void setUserData(void* userData) { _userData = userData; }
    /// A retained object.
    virtual Ref* getUserObject() { return _userObject; }
    virtual const Ref* getUserObjectConst() const { return _userObject; }
    virtual void setUserObject(Ref* userObject);

    // --- Lifecycle ---------------------------------------------------------------------------------

    /// Whether the node is part of the running scene.
    virtual bool isRunning() const { return _running; }
    /// Enters the children (in list order), then resumes this node's timers, actions and listeners and
    /// marks it running.
    virtual void onEnter();
    /// The scene's enter transition finished; passed on to the children.
    virtual void onEnterTransitionDidFinish();
    /// Pauses this node and clears running, then exits the children.
    virtual void onExit();
    /// The scene's exit transition started; passed on to the children.
    virtual void onExitTransitionDidStart();
    /// Drops the actions and timers of this node and its subtree for good.
    virtual void cleanup();

    // --- Drawing -----------------------------------------------------------------------------------

    /// Queues this node's render commands; the base draws nothing. `transform` is the model-view matrix
    /// of the node, `flags` the visit flags.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    /// draw with the director's renderer, the node's model-view matrix and FLAGS_TRANSFORM_DIRTY.
    virtual void drawDefault();
    /// Updates the model-view matrix where a transform changed and draws the subtree in drawing order:
    /// the children with negative z-order, this node, the other children. A draw must not remove nodes
    /// from the tree; removals belong in updates, actions and event callbacks.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    /// visit with the director's renderer, the top of the model-view stack and FLAGS_TRANSFORM_DIRTY.
    virtual void visitDefault();

    /// The scene at the root of this node's tree, or null (a scene asked about itself answers null).
    virtual Scene* getScene() const;

    /// The content rectangle in the parent's space (the axis-aligned box around its corners).
    virtual Rect getBoundingBox() const;
    /// Same as getBoundingBox.
    virtual Rect boundingBox() const { return getBoundingBox(); }

    // --- Managers ----------------------------------------------------------------------------------

    /// Replaces the dispatcher; this node's listeners on the old one are removed.
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    /// Replaces the action manager; this node's actions on the old one are removed.
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return _actionManager; }
    virtual const ActionManager* getActionManagerConst() const { return _actionManager; }
    /// Starts the action on this node; it stays paused until the node runs. Returns the action.
    virtual Action* runAction(Action* action);
    /// Replaces the scheduler; this node's timers and update on the old one are removed.
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _scheduler; }
    virtual const Scheduler* getSchedulerConst() const { return _scheduler; }
    /// Resumes this node's timers, actions and listeners (not its children's).
    virtual void resume();
    /// Pauses this node's timers, actions and listeners (not its children's).
    virtual void pause();
    /// The per-frame update (seconds); the base updates the node's components.
    virtual void update(float dt);

    // --- Transforms --------------------------------------------------------------------------------

    /// Passes the call on to the children; batched sprites rebuild their quads here.
    virtual void updateTransform();
    /// The node-to-parent matrix, rebuilt when a geometry setter changed something. A subclass that
    /// overrides it clears _nodeToParentFromFields in its constructor, or a visit may skip the override.
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    /// The product of the node-to-parent matrices up to (not including) the ancestor; a null ancestor
    /// gives the node-to-world matrix.
    virtual Mat4 getNodeToParentTransformUpTo(const Node* ancestor) const;
    virtual AffineTransform getNodeToParentAffineTransformUpTo(const Node* ancestor) const;
    /// Imposes the node-to-parent matrix until a geometry setter changes something.
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform nodeToParentTransform() const { return getNodeToParentAffineTransform(); }
    /// The inverse of the node-to-parent matrix (cached; a singular matrix is returned as it is).
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform parentToNodeTransform() const { return getParentToNodeAffineTransform(); }
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }
    /// The inverse of the node-to-world matrix (not cached).
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }

    // --- Components --------------------------------------------------------------------------------

    /// Attaches the component and schedules this node's update (paused while not running) so that the
    /// component is updated. False when a component of that name is attached already.
    virtual bool addComponent(Component* component);
    virtual bool removeComponentByName(const std::string& name);
    /// Removes whatever component is filed under this component's name.
    virtual bool removeComponent(Component* component);
    /// Removes every component; when there were any, this node's per-frame update stops too.
    virtual void removeAllComponents();

    // --- Colour and opacity ------------------------------------------------------------------------
    // The displayed value of a channel is the node's own value times the parent's displayed value / 255
    // when the parent cascades, the node's own value otherwise.

    virtual uint8_t getOpacity() const { return _realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    virtual const ColorRGB& getColor() const { return _realColor; }
    virtual const ColorRGB& getDisplayedColor() const { return _displayedColor; }
    virtual void setColor(const ColorRGB& color);
    virtual void updateDisplayedColor(const ColorRGB& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);
    /// Nodes that premultiply their colours by opacity override these; the base ignores the flag.
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    /// The camera flags that may see this node; a camera draws it when its flag shares a bit.
    virtual void setCameraMask(uint16_t mask, bool applyChildren = true);
    uint16_t getCameraMask() const { return _cameraMask; }

    /// Returns true; subclasses set themselves up here.
    virtual bool init();

    /// Takes the parent's displayed opacity when the parent cascades, full opacity otherwise.
    virtual void updateCascadeOpacity();
    /// The node shows its own opacity again and its children show theirs.
    virtual void disableCascadeOpacity();
    /// Takes the parent's displayed colour when the parent cascades, white otherwise.
    virtual void updateCascadeColor();
    /// The children show their own colour again; this node keeps its displayed colour.
    virtual void disableCascadeColor();
    /// Copies the displayed colour and opacity into the node's vertices; the base has none.
    virtual void updateColor() {}

    // --- Non-virtual operations --------------------------------------------------------------------

    /// Child order: a before b when its local z-order is lower, or equal with an earlier arrival.
    static bool compareChildOrder(Node* a, Node* b);

    void setOrderOfArrival(int orderOfArrival) { _orderOfArrival = orderOfArrival; }
    int getOrderOfArrival() const { return _orderOfArrival; }

    /// A matrix applied after the node's own transform (bones and 3D animation); null stops it.
    void setAdditionalTransform(const Mat4* additionalTransform);

    /// The program state of nodes that draw with a shader, or null.
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    /// Draws with this program state from the next draw on (retained, the old one released; bound to
    /// this node). A clipping node hands its alpha-test state down its stencil tree this way.
    virtual void setGLProgramState(GLProgramState* state);

    /// A world point in node space (no division by w) and back.
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    /// The same, measured from the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;

    /// Whether the camera visiting the scene (if any) may see this node.
    bool isVisitableByVisitingCamera() const;

    /// The model-view matrix computed at the last visit.
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    // Actions, forwarded to the action manager.
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    /// Nothing for 0.
    void stopActionsByFlags(unsigned int flags);
    Action* getActionByTag(int tag);

    // Timers and the per-frame update, forwarded to the scheduler; new ones are paused while the node is
    // not running.
    /// update(dt) every frame at priority 0.
    void scheduleUpdate();
    /// update(dt) every frame; lower priorities run earlier.
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    /// The member function every frame, for ever.
    void scheduleSelector(SEL_SCHEDULE selector);
    /// The member function every intervalSeconds, for ever.
    void scheduleSelectorInterval(SEL_SCHEDULE selector, float intervalSeconds);
    /// A keyed function timer; `repeat` counts firings after the first (Timer::kRepeatForever).
    void scheduleCallback(const SchedulerFunc& callback, float intervalSeconds, unsigned int repeat,
                          float delaySeconds, const std::string& key);
    /// Nothing for a null member function.
    void unscheduleSelector(SEL_SCHEDULE selector);
    void unscheduleKey(const std::string& key);

    /// The component of that name, or null.
    Component* getComponent(const std::string& name) const;

    // Optional hooks of the node's owner, called first in the lifecycle call of the same name.
    void setOnEnterCallback(std::function<void()> callback) { _onEnterCallback = std::move(callback); }
    void setOnExitCallback(std::function<void()> callback) { _onExitCallback = std::move(callback); }
    void setOnEnterTransitionDidFinishCallback(std::function<void()> callback) {
        _onEnterTransitionDidFinishCallback = std::move(callback);
    }
    void setOnExitTransitionDidStartCallback(std::function<void()> callback) {
        _onExitTransitionDidStartCallback = std::move(callback);
    }
    const std::function<void()>& getOnEnterCallback() const { return _onEnterCallback; }
    const std::function<void()>& getOnExitCallback() const { return _onExitCallback; }
    const std::function<void()>& getOnEnterTransitionDidFinishCallback() const {
        return _onEnterTransitionDidFinishCallback;
    }
    const std::function<void()>& getOnExitTransitionDidStartCallback() const {
        return _onExitTransitionDidStartCallback;
    }

    /// The next arrival number handed to an added or reordered child.
    static int getGlobalOrderOfArrival() { return s_globalOrderOfArrival; }

    /// Counts changes of any node's node-to-parent matrix or parent, anywhere in the process. A matrix
    /// built from a chain of nodes (a camera's view) stays valid while the count has not moved.
    static uint64_t getTransformEpoch() { return s_transformEpoch; }

protected:
    /// Takes and retains the director's scheduler, action manager and event dispatcher.
    Node();

    /// The parent's content size places a normalized position; computes the model-view matrix when the
    /// visit flags or this node's own changes ask for it, and returns the flags for the children.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    // Children are scattered over the heap and a visit of a leaf is short, so the walk asks for the
    // lines of the child this far ahead before they are needed.
    static constexpr size_t kPrefetchChildDistance = 5;
    // A child's draw fields are asked for a little later, once its first lines (which say where they
    // lie) have had time to arrive.
    static constexpr size_t kPrefetchDrawFieldsDistance = 2;
    /// Before visiting child `index`: the first lines of a child further on and the draw fields of a
    /// nearer one.
    void prefetchChildrenAfter(size_t index) const;

    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    /// The end of adding a child to either child list: enters it when this node runs, then takes the
    /// cascaded colour and opacity again.
    void enterAddedChild(Node* child);
    /// The start of removing a child from either list: exits it when this node runs, cleans it up when
    /// asked and clears its parent.
    void exitRemovedChild(Node* child, bool cleanup);
    void detachChild(Node* child, size_t index, bool cleanup);
    bool doEnumerate(const std::string& pattern, const std::function<bool(Node*)>& callback) const;
    bool doEnumerateRecursive(const Node* node, const std::string& pattern,
                              const std::function<bool(Node*)>& callback) const;

    void markTransformDirty() {
        _transformUpdated = true;
        _transformDirty = true;
        _inverseDirty = true;
        ++s_transformEpoch;
    }
    void updateRotationQuat();
    void updateRotation3DFromQuat();
    /// Recomputes _translatesAndScalesOnly; every setter of a rotation, a skew or the additional transform
    /// calls it.
    void updateTranslatesAndScalesOnly();
    /// Writes _transform from the rotation, skew and additional matrix too, clears _transformDirty and
    /// returns _transform.
    const Mat4& rebuildGeneralTransform() const;
    /// The translation of the node-to-parent matrix of a node that only moves and scales: its last column.
    inline void translationWhenTranslatingAndScaling(float* out3) const;

    // Ordered by use: the setters and every visit read the first block and the two matrices after it,
    // so a visit of a node touches four or five cache lines instead of a dozen spread over the object.
    Vec2 _position;
    float _positionZ = 0.0f;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;
    bool _visible = true;
    bool _transformUpdated = true;
    // The cached matrices are rebuilt lazily by const getters.
    mutable bool _transformDirty = true;
    mutable bool _inverseDirty = true;
    bool _contentSizeDirty = true;
    bool _usingNormalizedPosition = false;
    bool _normalizedPositionDirty = false;
    bool _useAdditionalTransform = false;
    bool _ignoreAnchorPointForPosition = false;
    // Whether this node's draw reads its transform from the director's model-view stack: then its
    // visit loads the stack for it. Nodes whose draw takes the transform argument only (sprites) clear
    // it, and their visit leaves the stack alone.
    bool _drawReadsModelViewStack = true;
    // The per-frame marks of nodes that draw themselves, kept here beside the position rather than in the
    // subclass, so that a move and a visit touch only the node's first lines: whether the drawn geometry
    // must be rebuilt (a batched sprite's quad), the same for the whole subtree, and whether the last
    // culling test let the node draw. The base node never reads them.
    bool _dirty = false;
    bool _recursiveDirty = false;
    bool _insideBounds = true;
    // No rotation, skew or additional transform: the node-to-parent matrix is a translation and a scale.
    // Kept by the setters of those so that a moved node's rebuild tests one flag, not nine floats.
    bool _translatesAndScalesOnly = true;
    // Whether getNodeToParentTransform is the node's own, so that a visit may make the model-view of a
    // node that only moves and scales from its position and scale instead. A subclass that overrides it
    // clears this in its constructor.
    bool _nodeToParentFromFields = true;
    uint16_t _cameraMask = 1;
    // Where this object's draw reads beyond the fields above (bytes from the start of the object, and
    // their count), so that the parent's visit fetches those lines ahead too; no bytes for a node whose
    // draw reads nothing more. Subclasses with a per-frame draw set it in their constructor.
    uint16_t _drawFieldsOffset = 0;
    uint16_t _drawFieldsBytes = 0;
    // Where a culling node lay when its transform last changed, for the visibility test.
    CullBounds _cullBounds;
    Vec2 _anchorPointInPoints;
    Size _contentSize;
    RefVector<Node*> _children;
    Director* _director = nullptr;
    GLProgramState* _glProgramState = nullptr;
    Mat4 _modelViewTransform;
    // A moved node that only moves and scales under a parent that only moves and scales (a sprite in a
    // layer) has its model-view made from its position and scale, and leaves this to be rebuilt when
    // asked: its visit reads and writes the block above and never this matrix.
    mutable Mat4 _transform;
    // Below: what setters, lifecycle calls and queries use, and the rest of the transform, which a node
    // that only moves and scales never reads in a visit.
    float _rotationZ_X = 0.0f;
    float _rotationZ_Y = 0.0f;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    Quaternion _rotationQuat;
    Node* _parent = nullptr;
    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    Vec2 _normalizedPosition;
    Vec2 _anchorPoint;
    mutable Mat4 _inverse;
    Mat4 _additionalTransform;
    int _tag = kInvalidTag;
    std::string _name;
    size_t _nameHash = 0;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;
    int _orderOfArrival = 0;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    bool _running = false;
    bool _transitionFinished = false;
    // Read by the visit of a node with children only, once per frame, so it stays out of the first lines.
    bool _reorderChildDirty = false;
    ComponentContainer* _componentContainer = nullptr;
    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    ColorRGB _displayedColor{255, 255, 255};
    ColorRGB _realColor{255, 255, 255};
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
    std::function<void()> _onEnterCallback;
    std::function<void()> _onExitCallback;
    std::function<void()> _onEnterTransitionDidFinishCallback;
    std::function<void()> _onExitTransitionDidStartCallback;

    static int s_globalOrderOfArrival;
    // Every write of _transformDirty = true, of _transform from outside and of _parent bumps it.
    static inline uint64_t s_transformEpoch = 0;

private:
    // The bodies of processParentFlags, isVisitableByVisitingCamera and prefetchChildrenAfter, which
    // those call. The library is position-independent, so the compiler may not inline an exported
    // function into another (it could be interposed); the visit of every node calls these instead.
    // Defined in Node.cpp only.
    inline uint32_t takeParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    inline bool seenByVisitingCamera() const;
    // Forced inline: as a function of its own it is judged free of side effects (prefetches do not
    // count), and the compiler drops its calls.
    [[gnu::always_inline]] inline void prefetchAhead(size_t index) const;

    /// Calls f on every child in list order, on a retained copy of the list, skipping children that an
    /// earlier call took out of this node: lifecycle callbacks may add and remove nodes.
    template <class F> void forEachChildSafely(F f);
};

/// Whether the screen point (GL coordinates, y up, points) seen through the camera falls inside the
/// rectangle of a node's local space (edges included); worldToLocal is that node's world-to-node matrix.
/// The point where the camera ray meets the rectangle's plane goes to outPoint when given. False for a
/// null camera, an empty rectangle or a ray parallel to the plane.
bool isScreenPointInRect(const Vec2& screenPoint, const Camera* camera, const Mat4& worldToLocal,
                         const Rect& rect, Vec3* outPoint);

} // namespace tessel
