/*
 * Implements the scene-graph node: a transform relative to its parent, an ordered child list,
 * enter and exit calls, and colour and opacity that cascade downwards. Geometry setters store a
 * field and mark the transform; the matrix is built later, when a visit or a getter needs it. A
 * visit merges the parent's flags with the node's own, refreshes the model-view matrix if
 * something changed, then runs the children with negative z-order, the node's draw and the
 * remaining children. Enter and exit calls may change the tree, so their loops run over copies of
 * the list. Timers, actions and listeners are kept by three retained managers.
 */
#include "2d/Node.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <new>
#include <regex>

#include "2d/Action.h"
#include "2d/ActionManager.h"
#include "2d/Camera.h"
#include "2d/Component.h"
#include "2d/ComponentContainer.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/MainThread.h"
#include "base/Scheduler.h"
#include "math/MathBase.h"
#include "math/MatrixMath.h"
#include "renderer/GLProgramState.h"

namespace tessel {

// Shared by all nodes and counted up at each add and reorder, so a larger number means a later
// arrival and settles ties between equal z-orders.
int Node::s_globalOrderOfArrival = 1;

namespace {

size_t hashName(const std::string& name) {
    return std::hash<std::string>{}(name);
}

// The integer part of value * parent / 255, in double precision.
uint8_t cascadeChannel(uint8_t value, uint8_t parent) {
    // The conversion cuts the fraction off: 200 under a parent of 128 gives 25600 / 255 = 100.39,
    // stored as 100. A parent of 255 leaves the value as it is.
    return static_cast<uint8_t>(static_cast<double>(value) * static_cast<double>(parent) / 255.0);
}

} // namespace

// Each manager is retained, so the destructor can still take this node off it, whatever the
// director holds by then. The setters further down swap a manager for this node alone.
Node::Node() {
    _director = Director::getInstance();
    _scheduler = _director->getScheduler();
    TS_SAFE_RETAIN(_scheduler);
    _actionManager = _director->getActionManager();
    TS_SAFE_RETAIN(_actionManager);
    _eventDispatcher = _director->getEventDispatcher();
    TS_SAFE_RETAIN(_eventDispatcher);
}

Node* Node::create() {
    auto* node = new (std::nothrow) Node();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Node::~Node() {
    TS_SAFE_RELEASE_NULL(_userObject);
    TS_SAFE_RELEASE_NULL(_glProgramState);

    // A child held elsewhere outlives this node, so its parent link must not be left pointing
    // here.
    for (Node* child : _children) {
        child->_parent = nullptr;
    }
    // The counter moves here as it does in setNodeToParentTransform: children that live on have
    // lost a matrix from their chain to the root. Without children nothing changed.
    if (!_children.empty()) {
        ++s_transformEpoch;
    }

    removeAllComponents();
    delete _componentContainer;
    _componentContainer = nullptr;

    // The node is taken off each manager before the reference to that manager is given up;
    // otherwise a manager could keep a target that no longer exists.
    if (_actionManager) {
        _actionManager->removeAllActionsFromTarget(this);
    }
    if (_scheduler) {
        _scheduler->unscheduleAllForTarget(this);
    }
    TS_SAFE_RELEASE_NULL(_actionManager);
    TS_SAFE_RELEASE_NULL(_scheduler);

    if (_eventDispatcher) {
        _eventDispatcher->removeEventListenersForTarget(this, false);
    }
    TS_SAFE_RELEASE_NULL(_eventDispatcher);
    // The members' destructors release the children.
}

bool Node::init() {
    return true;
}

std::string Node::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof(text), "<Node | Tag = %d", _tag);
    return text;
}

// Calls f on the children present at the start. The loop runs over a copy, so f may add or remove
// children; one that was unlinked in the meantime is skipped, and one added during the loop is not
// reached.
template <class F> void Node::forEachChildSafely(F f) {
    if (_children.empty()) {
        return;
    }
    const RefVector<Node*> snapshot(_children);
    for (Node* child : snapshot) {
        if (child->_parent == this) {
            f(child);
        }
    }
}

// --- Z-order -------------------------------------------------------------------------------------------

void Node::setLocalZOrder(int z) {
    if (z == _localZOrder) {
        return;
    }
    _localZOrder = z;
    // The parent also gives the node a new arrival number, so it goes behind none of the siblings
    // it now ties with: moved from 0 to 1 and back to 0, it is drawn after the other children at
    // 0.
    if (_parent) {
        _parent->reorderChild(this, z);
    }
    if (_eventDispatcher) {
        _eventDispatcher->setDirtyForNode(this);
    }
}

void Node::setZOrder(int z) {
    setLocalZOrder(z);
}

// Writes the field and nothing else: the parent's list keeps its present order until something
// marks it for sorting.
void Node::assignLocalZOrder(int z) {
    _localZOrder = z;
}

void Node::setGlobalZOrder(float globalZOrder) {
    if (globalZOrder == _globalZOrder) {
        return;
    }
    // The parent is not told, because compareChildOrder sorts by local z-order and arrival and
    // does not look at this value.
    _globalZOrder = globalZOrder;
    if (_eventDispatcher) {
        _eventDispatcher->setDirtyForNode(this);
    }
}

// --- Geometry ------------------------------------------------------------------------------------------

void Node::setScaleX(float scaleX) {
    if (scaleX == _scaleX) {
        return;
    }
    _scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    if (scaleY == _scaleY) {
        return;
    }
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleZ(float scaleZ) {
    if (scaleZ == _scaleZ) {
        return;
    }
    _scaleZ = scaleZ;
    markTransformDirty();
}

// Sets the three axes together, so all three are compared; setScaleXY leaves the z scale alone.
void Node::setScale(float scale) {
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale) {
        return;
    }
    _scaleX = _scaleY = _scaleZ = scale;
    markTransformDirty();
}

void Node::setScaleXY(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY) {
        return;
    }
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setPositionVec(const Vec2& position) {
    setPositionXY(position.x, position.y);
}

void Node::setNormalizedPosition(const Vec2& position) {
    if (position == _normalizedPosition) {
        return;
    }
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    // The fraction is turned into points by takeParentFlags during a visit, so _position keeps its
    // old value until then.
    _normalizedPositionDirty = true;
    markTransformDirty();
}

void Node::setPositionXY(float x, float y) {
    if (_position.x == x && _position.y == y) {
        return;
    }
    _position.set(x, y);
    markTransformDirty();
    // A position in points ends placement by fraction. takeParentFlags writes _position directly
    // instead of calling this method, which would switch the fraction off.
    _usingNormalizedPosition = false;
}

void Node::getPositionXY(float* x, float* y) const {
    *x = _position.x;
    *y = _position.y;
}

void Node::setPositionX(float x) {
    setPositionXY(x, _position.y);
}

void Node::setPositionY(float y) {
    setPositionXY(_position.x, y);
}

void Node::setPosition3D(const Vec3& position) {
    setPositionZ(position.z);
    setPositionXY(position.x, position.y);
}

Vec3 Node::getPosition3D() const {
    return {_position.x, _position.y, _positionZ};
}

void Node::setPositionZ(float positionZ) {
    if (positionZ == _positionZ) {
        return;
    }
    _positionZ = positionZ;
    markTransformDirty();
}

void Node::setVertexZ(float vertexZ) {
    setPositionZ(vertexZ);
}

void Node::setSkewX(float skewXDegrees) {
    if (skewXDegrees == _skewX) {
        return;
    }
    _skewX = skewXDegrees;
    markTransformDirty();
    // Has to follow the field change: the flag picks the short matrix build, and a stale true
    // would leave the skew out of the matrix.
    updateTranslatesAndScalesOnly();
}

void Node::setSkewY(float skewYDegrees) {
    if (skewYDegrees == _skewY) {
        return;
    }
    _skewY = skewYDegrees;
    markTransformDirty();
    updateTranslatesAndScalesOnly();
}

void Node::setAnchorPoint(const Vec2& anchorPoint) {
    if (anchorPoint == _anchorPoint) {
        return;
    }
    _anchorPoint = anchorPoint;
    // Derived from both size and anchor, so setContentSize computes it too. A 100 x 40 node with
    // anchor (0.5, 0.5) gets (50, 20).
    _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    markTransformDirty();
}

void Node::setContentSize(const Size& contentSize) {
    if (contentSize.width == _contentSize.width && contentSize.height == _contentSize.height) {
        return;
    }
    _contentSize = contentSize;
    _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    // The next visit passes this on as a flag, which makes children placed by fraction compute
    // their position again.
    _contentSizeDirty = true;
    markTransformDirty();
}

void Node::setVisible(bool visible) {
    if (visible == _visible) {
        return;
    }
    _visible = visible;
    // The matrices went stale while hidden (the visit skipped them).
    if (_visible) {
        markTransformDirty();
    }
}

void Node::setRotation(float rotationDegrees) {
    // Both components are compared: after a rotation with skew, the same angle still has to end the skew.
    if (rotationDegrees == _rotationZ_X && rotationDegrees == _rotationZ_Y) {
        return;
    }
    _rotationZ_X = _rotationZ_Y = rotationDegrees;
    markTransformDirty();
    // The quaternion comes before the flag, because updateTranslatesAndScalesOnly reads it.
    updateRotationQuat();
    updateTranslatesAndScalesOnly();
}

void Node::setRotation3D(const Vec3& rotationDegrees) {
    if (_rotationX == rotationDegrees.x && _rotationY == rotationDegrees.y &&
        _rotationZ_X == rotationDegrees.z) {
        return;
    }
    markTransformDirty();
    _rotationX = rotationDegrees.x;
    _rotationY = rotationDegrees.y;
    _rotationZ_X = _rotationZ_Y = rotationDegrees.z;
    updateRotationQuat();
    updateTranslatesAndScalesOnly();
}

Vec3 Node::getRotation3D() const {
    // The z value is the x-axis half of the rotation; while the two halves differ, the other one
    // is not reported here.
    return {_rotationX, _rotationY, _rotationZ_X};
}

void Node::setRotationQuat(const Quaternion& quat) {
    _rotationQuat = quat;
    // The angles are worked out again so that the angle getters agree with the quaternion. Both Z
    // halves get the same value, which ends any rotation with skew.
    updateRotation3DFromQuat();
    markTransformDirty();
    updateTranslatesAndScalesOnly();
}

void Node::setRotationSkewX(float rotationDegrees) {
    if (rotationDegrees == _rotationZ_X) {
        return;
    }
    _rotationZ_X = rotationDegrees;
    markTransformDirty();
    // Once the two Z halves differ, the quaternion drops its Z part and the matrix build applies
    // both halves itself. Setting them equal again brings the Z part back.
    updateRotationQuat();
    updateTranslatesAndScalesOnly();
}

void Node::setRotationX(float rotationDegrees) {
    setRotationSkewX(rotationDegrees);
}

void Node::setRotationSkewY(float rotationDegrees) {
    if (rotationDegrees == _rotationZ_Y) {
        return;
    }
    _rotationZ_Y = rotationDegrees;
    markTransformDirty();
    updateRotationQuat();
    updateTranslatesAndScalesOnly();
}

void Node::setRotationY(float rotationDegrees) {
    setRotationSkewY(rotationDegrees);
}

void Node::updateRotationQuat() {
    // Quaternions are built from half angles. Z is negated below because positive degrees turn
    // clockwise here: 90 degrees gives a half angle of -45, so z is about -0.707 and w about
    // 0.707.
    const float halfX = _rotationX * 0.5f * kDegreesToRadians;
    const float halfY = _rotationY * 0.5f * kDegreesToRadians;
    // A Z rotation with skew goes into the matrix instead (getNodeToParentTransform).
    const float halfZ = _rotationZ_X == _rotationZ_Y ? -_rotationZ_X * 0.5f * kDegreesToRadians : 0.0f;
    const float sx = std::sin(halfX), cx = std::cos(halfX);
    const float sy = std::sin(halfY), cy = std::cos(halfY);
    const float sz = std::sin(halfZ), cz = std::cos(halfZ);
    _rotationQuat.x = sx * cy * cz - cx * sy * sz;
    _rotationQuat.y = cx * sy * cz + sx * cy * sz;
    _rotationQuat.z = cx * cy * sz - sx * sy * cz;
    _rotationQuat.w = cx * cy * cz + sx * sy * sz;
}

// The way back from updateRotationQuat for a quaternion set from outside. It expects unit length,
// as the angle formulas do.
void Node::updateRotation3DFromQuat() {
    const float x = _rotationQuat.x, y = _rotationQuat.y, z = _rotationQuat.z, w = _rotationQuat.w;
    _rotationX = std::atan2(2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y)) * kRadiansToDegrees;
    // Rounding can push the sine slightly past 1, for which asin would return NaN.
    const float sinY = std::clamp(2.0f * (y * w - x * z), -1.0f, 1.0f);
    _rotationY = std::asin(sinY) * kRadiansToDegrees;
    _rotationZ_X = _rotationZ_Y =
        -std::atan2(2.0f * (x * y + z * w), 1.0f - 2.0f * (y * y + z * z)) * kRadiansToDegrees;
}

// Decides whether the short matrix build may be used. The comparisons are exact on purpose of
// correctness: a rotation of 360 degrees gives w near -1, so such a node takes the general path
// and still gets the right matrix.
void Node::updateTranslatesAndScalesOnly() {
    const Quaternion& q = _rotationQuat;
    const bool unrotated =
        q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f && _rotationZ_X == _rotationZ_Y;
    _translatesAndScalesOnly = unrotated && _skewX == 0.0f && _skewY == 0.0f && !_useAdditionalTransform;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == _ignoreAnchorPointForPosition) {
        return;
    }
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

// --- Children ------------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // The child's own z-order and name are passed back in, so a plain add changes neither.
    addChildWithName(child, child->_localZOrder, child->_name);
}

void Node::addChildWithZ(Node* child, int localZOrder) {
    addChildWithName(child, localZOrder, child->_name);
}

void Node::addChildWithTag(Node* child, int localZOrder, int tag) {
    // The empty name is ignored because setTag is true: the child keeps the name it had. The other
    // overloads set the name and leave the tag as it was.
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChildWithName(Node* child, int localZOrder, const std::string& name) {
    addChildHelper(child, localZOrder, kInvalidTag, name, false);
}

// The one path by which the overloads add a child. The child must have no parent yet; the list,
// the z-order, the identity and the parent link are all in place before enterAddedChild runs code
// that may look at them.
void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag) {
    TS_ASSERT_MAIN_THREAD();
    TS_ASSERT(child != nullptr, "addChild of a null node");
    TS_ASSERT(child->_parent == nullptr, "addChild of a node that already has a parent");
    TS_ASSERT(child != this, "addChild of a node to itself");
    if (_children.empty()) {
        _children.reserve(4);
    }
    // Makes the next visit send the transform flag down, so that the new child computes its
    // model-view matrix under this parent.
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->_localZOrder = localZOrder;
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    child->setParent(this);
    // The newest number puts the child after the siblings of equal z-order when the list is
    // sorted.
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    enterAddedChild(child);
}

void Node::enterAddedChild(Node* child) {
    // Off the stage nothing is called: the child is entered later by this node's own onEnter. The
    // transition call likewise waits until this node has had its own.
    if (_running) {
        child->onEnter();
        if (_transitionFinished) {
            child->onEnterTransitionDidFinish();
        }
    }
    // Only the new child takes the cascade: this node's displayed values are kept current by every
    // change, and cascading through every sibling again made adding n children cost n squared.
    if (_cascadeColorEnabled) {
        child->updateDisplayedColor(_displayedColor);
    }
    if (_cascadeOpacityEnabled) {
        child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Node::exitRemovedChild(Node* child, bool cleanup) {
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    // Cleared last, so the exit and cleanup calls above can still reach the parent and, through
    // it, the scene.
    child->setParent(nullptr);
}

// Looks at direct children and returns the first match in list order, so with a tag used twice the
// result depends on the sorting.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children) {
        if (child->_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    const size_t hash = hashName(name);
    for (Node* child : _children) {
        // The hash rules out most names cheaply; the strings are still compared, because different
        // names can share a hash.
        if (child->_nameHash == hash && child->_name == name) {
            return child;
        }
    }
    return nullptr;
}

// Calls the callback for nodes whose names match the pattern, until it returns true. Each part
// between slashes is a regular expression for one level below this node; a leading "//" starts the
// search at every level of the subtree.
void Node::enumerateChildren(const std::string& pattern, const std::function<bool(Node*)>& callback) const {
    TS_FAIL_IF(!callback, , "node: enumerateChildren('%s') without a callback", pattern.c_str());
    // Too short to hold "//" and a name after it, so there is no prefix to look for.
    if (pattern.size() < 3) {
        doEnumerate(pattern, callback);
        return;
    }
    std::string remaining = pattern;
    bool recursive = false;
    if (remaining.compare(0, 2, "//") == 0) {
        recursive = true;
        remaining.erase(0, 2);
    }
    // Tested on what is left after "//", so that a pattern like "//.." cannot lose more than it has.
    if (remaining.size() >= 4 && remaining.compare(remaining.size() - 3, 3, "/..") == 0) {
        // A trailing "/.." becomes a leading level that matches a name of letters and digits:
        // "abc/.." turns into "[[:alnum:]]+/abc", which finds nodes named abc one level deeper.
        remaining.erase(remaining.size() - 3);
        remaining.insert(0, "[[:alnum:]]+/");
    }
    if (recursive) {
        doEnumerateRecursive(this, remaining, callback);
    } else {
        doEnumerate(remaining, callback);
    }
}

bool Node::doEnumerateRecursive(const Node* node, const std::string& pattern,
                                const std::function<bool(Node*)>& callback) const {
    // The node's own children are tried first, then each subtree in turn. A true result means the
    // callback asked to stop, and it ends the whole recursion.
    if (node->doEnumerate(pattern, callback)) {
        return true;
    }
    if (node->_children.empty()) {
        return false;
    }
    // A copy: the callback may have removed children, and may remove more below.
    const RefVector<Node*> snapshot(node->_children);
    for (Node* child : snapshot) {
        if (child->_parent == node && doEnumerateRecursive(child, pattern, callback)) {
            return true;
        }
    }
    return false;
}

bool Node::doEnumerate(const std::string& pattern, const std::function<bool(Node*)>& callback) const {
    if (_children.empty()) {
        return false;
    }
    const size_t slash = pattern.find('/');
    const bool hasRest = slash != std::string::npos;
    // Only the part before the first slash is matched at this level: for "a[0-9]/b" the children
    // are tested against "a[0-9]" and "b" is handed to those that match.
    const std::string first = hasRest ? pattern.substr(0, slash) : pattern;
    const std::string rest = hasRest ? pattern.substr(slash + 1) : std::string();

    std::regex expression;
    try {
        // Assigning a malformed pattern throws; it is caught here so that a bad pattern finds
        // nothing and the search goes on without the exception reaching the caller.
        expression.assign(first, std::regex::ECMAScript);
    } catch (const std::regex_error&) {
        log("node: name pattern '%s' is not a valid regular expression", first.c_str());
        return false;
    }

    // A copy: the callback may remove the children it is given, or their siblings.
    const RefVector<Node*> snapshot(_children);
    for (Node* child : snapshot) {
        // regex_match needs the whole name to fit: "item" does not match a child named "item2".
        if (child->_parent != this || !std::regex_match(child->_name, expression)) {
            continue;
        }
        if (hasRest) {
            if (child->doEnumerate(rest, callback)) {
                return true;
            }
        } else if (callback(child)) {
            return true;
        }
    }
    return false;
}

void Node::setParent(Node* parent) {
    _parent = parent;
    // A new parent puts the node under a different chain of matrices even though its own fields
    // are unchanged.
    markTransformDirty();
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) {
        _parent->removeChild(this, cleanup);
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (_children.empty()) {
        return;
    }
    const std::ptrdiff_t index = _children.getIndex(child);
    // A negative index means the node is not a child of this one, and the call does nothing.
    if (index >= 0) {
        detachChild(child, static_cast<size_t>(index), cleanup);
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) {
        removeChild(child, cleanup);
    }
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    // Kept alive through its own exit calls, which may remove nodes (itself included).
    child->retain();
    exitRemovedChild(child, cleanup);
    // The exit calls may have removed siblings, so the index is checked before it is used.
    if (index >= _children.size() || _children.at(index) != child) {
        const std::ptrdiff_t found = _children.getIndex(child);
        // The list size serves as the mark for "already gone", so the erase below is skipped when
        // an exit call has removed the child itself.
        index = found >= 0 ? static_cast<size_t>(found) : _children.size();
    }
    if (index < _children.size()) {
        _children.erase(index);
    }
    child->release();
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // The list stays whole while the exit calls run and is emptied in one step afterwards.
    forEachChildSafely([this, cleanup](Node* child) { exitRemovedChild(child, cleanup); });
    // Children added by the exit calls above go too, with their link cleared.
    for (Node* child : _children) {
        if (child->_parent == this) {
            child->setParent(nullptr);
        }
    }
    _children.clear();
}

void Node::reorderChild(Node* child, int localZOrder) {
    TS_ASSERT(child != nullptr, "reorderChild of a null node");
    // Only marks the list; sorting waits for the next sortAllChildren, so many changes between two
    // visits cost one sort.
    _reorderChildDirty = true;
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->_localZOrder = localZOrder;
}

bool Node::compareChildOrder(Node* a, Node* b) {
    const int za = a->getLocalZOrder();
    const int zb = b->getLocalZOrder();
    // std::sort does not keep equal elements in order, so the arrival number decides ties. With z
    // 0 and arrivals 7 and 4, the child that arrived fourth comes first.
    return za < zb || (za == zb && a->_orderOfArrival < b->_orderOfArrival);
}

void Node::sortAllChildren() {
    if (_reorderChildDirty) {
        std::sort(_children.begin(), _children.end(), compareChildOrder);
        _reorderChildDirty = false;
    }
}

// --- Identity ------------------------------------------------------------------------------------------

void Node::setName(const std::string& name) {
    _name = name;
    // getChildByName compares this hash before the string, so the two must change together or the
    // node can no longer be found by name.
    _nameHash = hashName(name);
}

void Node::setUserObject(Ref* userObject) {
    // Retained before the old one is released, so setting the same object again cannot free it in
    // between.
    TS_SAFE_RETAIN(userObject);
    TS_SAFE_RELEASE(_userObject);
    _userObject = userObject;
}

// --- Lifecycle -----------------------------------------------------------------------------------------

void Node::onEnter() {
    // Runs while _running is still false: a child the callback adds is not entered by
    // enterAddedChild but by the loop below, and so only once.
    if (_onEnterCallback) {
        _onEnterCallback();
    }
    if (_componentContainer && !_componentContainer->isEmpty()) {
        _componentContainer->onEnter();
    }
    // Reset on each entry, so a child added before the transition ends does not get its finished
    // call early.
    _transitionFinished = false;
    forEachChildSafely([](Node* child) { child->onEnter(); });
    resume();
    _running = true;
}

void Node::onEnterTransitionDidFinish() {
    if (_onEnterTransitionDidFinishCallback) {
        _onEnterTransitionDidFinishCallback();
    }
    _transitionFinished = true;
    forEachChildSafely([](Node* child) { child->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    if (_onExitTransitionDidStartCallback) {
        _onExitTransitionDidStartCallback();
    }
    forEachChildSafely([](Node* child) { child->onExitTransitionDidStart(); });
}

void Node::onExit() {
    if (_onExitCallback) {
        _onExitCallback();
    }
    if (_componentContainer && !_componentContainer->isEmpty()) {
        _componentContainer->onExit();
    }
    pause();
    // Cleared before the children exit, so a child added by one of their exit calls is not entered
    // under a node that is leaving.
    _running = false;
    forEachChildSafely([](Node* child) { child->onExit(); });
}

// Drops the actions and timers of the node and its whole subtree. Event listeners are not touched;
// they go in the destructor. A node removed without cleanup keeps its actions and timers, paused
// by onExit, and resumes them on entering again.
void Node::cleanup() {
    if (_actionManager) {
        _actionManager->removeAllActionsFromTarget(this);
    }
    if (_scheduler) {
        _scheduler->unscheduleAllForTarget(this);
    }
    forEachChildSafely([](Node* child) { child->cleanup(); });
}

void Node::pause() {
    if (_scheduler) {
        _scheduler->pauseTarget(this);
    }
    if (_actionManager) {
        _actionManager->pauseTarget(this);
    }
    if (_eventDispatcher) {
        _eventDispatcher->pauseEventListenersForTarget(this, false);
    }
}

void Node::resume() {
    if (_scheduler) {
        _scheduler->resumeTarget(this);
    }
    if (_actionManager) {
        _actionManager->resumeTarget(this);
    }
    if (_eventDispatcher) {
        _eventDispatcher->resumeEventListenersForTarget(this, false);
    }
}

Scene* Node::getScene() const {
    // A node without a parent gives null even if it is a scene itself. The result is also null
    // when the topmost ancestor is not a Scene, as in a subtree not yet on the stage.
    if (!_parent) {
        return nullptr;
    }
    const Node* root = _parent;
    while (root->_parent) {
        root = root->_parent;
    }
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// --- Drawing -------------------------------------------------------------------------------------------

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

void Node::drawDefault() {
    // Uses the matrix left by the last visit; nothing is recomputed here.
    draw(_director->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY);
}

void Node::visitDefault() {
    // Takes the top of the director's model-view stack as the parent matrix and claims it is
    // dirty, so this node and the visible nodes below compute their matrices again.
    visit(_director->getRenderer(), _director->getMatrix(MatrixStackType::ModelView), FLAGS_TRANSFORM_DIRTY);
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    return takeParentFlags(parentTransform, parentFlags);
}

// Writes where the node's origin lands in its parent. Position (100, 50), anchor (50, 20) in
// points and scale 2 give (100 - 100, 50 - 40) = (0, 10), which puts the scaled anchor back on
// (100, 50). When the anchor is ignored for the position, it is first added unscaled, so at scale
// 1 the origin sits on the position itself.
inline void Node::translationWhenTranslatingAndScaling(float* out3) const {
    float x = _position.x;
    float y = _position.y;
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    const float ax = _anchorPointInPoints.x * _scaleX;
    const float ay = _anchorPointInPoints.y * _scaleY;
    // Not zero (either sign): tested on the bits, the same answer as two float compares in fewer steps.
    const uint32_t anchorBits =
        std::bit_cast<uint32_t>(_anchorPointInPoints.x) | std::bit_cast<uint32_t>(_anchorPointInPoints.y);
    // The shift drops the sign bit, so -0.0 counts as zero too.
    if ((anchorBits << 1) != 0) {
        x -= ax;
        y -= ay;
    }
    // Summed as the general form's products sum them, so the matrix has the same bits.
    out3[0] = (x + ax) + -ax;
    out3[1] = (y + ay) + -ay;
    out3[2] = _positionZ;
}

// Merges the parent's flags with the node's own changes and refreshes _modelViewTransform when
// something moved. The result goes to the children, so a change high in the tree reaches the
// visible nodes below it.
inline uint32_t Node::takeParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    if (_usingNormalizedPosition && ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) || _normalizedPositionDirty)) {
        // Without a parent there is no size to place against: the last position stays.
        if (_parent) {
            const Size& parentSize = _parent->getContentSize();
            // A fraction of (0.5, 0.25) in a parent of 400 x 200 gives (200, 50).
            _position.set(_normalizedPosition.x * parentSize.width,
                          _normalizedPosition.y * parentSize.height);
            markTransformDirty();
            _normalizedPositionDirty = false;
        }
    }
    uint32_t flags = parentFlags;
    if (_transformUpdated) {
        flags |= FLAGS_TRANSFORM_DIRTY;
    }
    if (_contentSizeDirty) {
        flags |= FLAGS_CONTENT_SIZE_DIRTY;
    }
    // With no flag set, neither the node nor anything above it changed, and the matrix of the last
    // visit still holds.
    if (flags & FLAGS_DIRTY_MASK) {
        if (_transformDirty && _translatesAndScalesOnly && _nodeToParentFromFields &&
            MatrixMath::isTranslationScale(parentTransform.m)) {
            // A moved node that only moves and scales, under a parent that does the same: the product
            // of the two is its scales and translation moved by the parent's, with no matrix between.
            // Equal (==) to the general product, element by element.
            const float* p = parentTransform.m;
            float t[3];
            translationWhenTranslatingAndScaling(t);
            float* m = _modelViewTransform.m;
            // For one axis: a parent with scale 2 at 10 and a node with scale 3 at 5 give scale 6
            // at 2 * 5 + 10 = 20. _transform is not written on this path, so _transformDirty stays
            // set and getNodeToParentTransform still builds it when asked.
            m[0] = p[0] * _scaleX;
            m[1] = 0.0f;
            m[2] = 0.0f;
            m[3] = 0.0f;
            m[4] = 0.0f;
            m[5] = p[5] * _scaleY;
            m[6] = 0.0f;
            m[7] = 0.0f;
            m[8] = 0.0f;
            m[9] = 0.0f;
            m[10] = p[10] * _scaleZ;
            m[11] = 0.0f;
            m[12] = p[0] * t[0] + p[12];
            m[13] = p[5] * t[1] + p[13];
            m[14] = p[10] * t[2] + p[14];
            m[15] = 1.0f;
        } else {
            // Straight into place: no product in a temporary and no copy of it.
            MatrixMath::multiply(parentTransform.m, getNodeToParentTransform().m, _modelViewTransform.m);
        }
    }
    // Cleared once the changes are in `flags`; a later visit then passes on just the parent's
    // flags until something changes again.
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

// Asks the processor to load the memory of children a few places ahead, so that it has arrived
// when the loop gets there. It changes no state, and near the end of the list the index tests skip
// it.
[[gnu::always_inline]] inline void Node::prefetchAhead(size_t index) const {
    if (index + kPrefetchChildDistance < _children.size()) {
        // The fields a visit reads come first in a node, through the end of _modelViewTransform.
        const Node* child = _children.at(index + kPrefetchChildDistance);
        const auto* bytes = reinterpret_cast<const char*>(child);
        const auto* end = reinterpret_cast<const char*>(&child->_modelViewTransform + 1);
        for (; bytes < end; bytes += 64) {
            __builtin_prefetch(bytes);
        }
        // The steps start at the object's address, which may lie inside a cache line, so the last
        // bytes can fall in a line the loop did not touch.
        __builtin_prefetch(end - 1);
    }
    if (index + kPrefetchDrawFieldsDistance < _children.size()) {
        const Node* child = _children.at(index + kPrefetchDrawFieldsDistance);
        // Zero bytes means the node has named no range of its own to load for its draw.
        if (child->_drawFieldsBytes > 0) {
            const auto* bytes = reinterpret_cast<const char*>(child) + child->_drawFieldsOffset;
            const char* end = bytes + child->_drawFieldsBytes;
            for (; bytes < end; bytes += 64) {
                __builtin_prefetch(bytes);
            }
            __builtin_prefetch(end - 1);
        }
    }
}

inline bool Node::seenByVisitingCamera() const {
    const Camera* camera = Camera::getVisitingCamera();
    // Without a visiting camera the node counts as seen. Otherwise the flag must share a bit with
    // the mask: flag 2 sees a mask of 3, not a mask of 1.
    return camera == nullptr || (camera->getCameraFlag() & _cameraMask) != 0;
}

// Hidden nodes end the walk here, and their whole subtree with them. For the others the order is
// fixed: matrix first, since draws and children read it, then the children behind, this node, and
// the children in front.
void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    const uint32_t flags = takeParentFlags(parentTransform, parentFlags);

    // Read once: the pop must match the push even if a draw changes the setting.
    const bool loadsStack = _drawReadsModelViewStack;
    // The stack is loaded only for nodes whose draw reads it; the others get the matrix as an
    // argument and save the push and pop.
    if (loadsStack) {
        _director->pushMatrix(MatrixStackType::ModelView);
        _director->loadMatrix(MatrixStackType::ModelView, _modelViewTransform);
    }

    // Decides about this node's own draw and nothing more: the children are visited either way and
    // test their own masks.
    const bool visibleByCamera = seenByVisitingCamera();
    if (!_children.empty()) {
        sortAllChildren();
        // Indices, not iterators, and re-read sizes: a visit must not crash if a child leaves the list.
        size_t i = 0;
        for (; i < _children.size(); ++i) {
            prefetchAhead(i);
            Node* child = _children.at(i);
            // The list is sorted, so the first child at 0 or above ends the part behind. With
            // children at -1, 0 and 2 the order is -1, this node, 0, 2; the second loop goes on
            // from the same index.
            if (child->getLocalZOrder() >= 0) {
                break;
            }
            child->visit(renderer, _modelViewTransform, flags);
        }
        if (visibleByCamera) {
            draw(renderer, _modelViewTransform, flags);
        }
        for (; i < _children.size(); ++i) {
            prefetchAhead(i);
            _children.at(i)->visit(renderer, _modelViewTransform, flags);
        }
    } else if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
    }

    if (loadsStack) {
        _director->popMatrix(MatrixStackType::ModelView);
    }
}

void Node::prefetchChildrenAfter(size_t index) const {
    prefetchAhead(index);
}

bool Node::isVisitableByVisitingCamera() const {
    return seenByVisitingCamera();
}

void Node::setGLProgramState(GLProgramState* state) {
    if (state == _glProgramState) {
        return;
    }
    // The new state is retained before the old one is released, then told which node it is bound
    // to. A null just drops the old state.
    TS_SAFE_RETAIN(state);
    TS_SAFE_RELEASE(_glProgramState);
    _glProgramState = state;
    if (state != nullptr) {
        state->setNodeBinding(this);
    }
}

void Node::setCameraMask(uint16_t mask, bool applyChildren) {
    _cameraMask = mask;
    // Reaches the children present now; one added later keeps the mask it has.
    if (applyChildren) {
        for (Node* child : _children) {
            child->setCameraMask(mask, true);
        }
    }
}

// The content rectangle in the parent's space, as the upright box around it when the node is
// turned. Children that stick out are not counted.
Rect Node::getBoundingBox() const {
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return rectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

// --- Transforms ----------------------------------------------------------------------------------------

void Node::updateTransform() {
    for (Node* child : _children) {
        child->updateTransform();
    }
}

namespace {

// The rotation of `q` (with the x and y axes turned by their own angles when the two Z rotations
// differ) about the anchor (ax, ay), placed at `translation`: translation x rotation x (-ax, -ay, 0).
void rotatedAboutAnchor(const Quaternion& q, float rotationZ_X, float rotationZ_Y, const Vec3& translation,
                        float ax, float ay, Mat4* out) {
    // When the two Z angles differ, `q` holds no Z rotation (updateRotationQuat leaves it out), so
    // the block below does not apply it a second time.
    Mat4::createRotation(q, out);
    if (rotationZ_X != rotationZ_Y) {
        // A rotation with skew: the x and y axes turn by their own angles (clockwise, y up).
        const float radiansX = rotationZ_X * kDegreesToRadians;
        const float radiansY = rotationZ_Y * kDegreesToRadians;
        const float cx = std::cos(radiansX);
        const float sx = std::sin(-radiansX);
        const float cy = std::cos(radiansY);
        const float sy = std::sin(-radiansY);
        float* m = out->m;
        // Copied first, because each new element mixes two old ones. On an unrotated matrix with a
        // Y angle of 90 and an X angle of 0, the x axis becomes (0, -1) and the y axis stays (0,
        // 1).
        const float m0 = m[0], m1 = m[1], m4 = m[4], m5 = m[5], m8 = m[8], m9 = m[9];
        m[0] = cy * m0 - sx * m1;
        m[4] = cy * m4 - sx * m5;
        m[8] = cy * m8 - sx * m9;
        m[1] = sy * m0 + cx * m1;
        m[5] = sy * m4 + cx * m5;
        m[9] = sy * m8 + cx * m9;
    }
    Mat4 placed;
    // Read from right to left: the anchor is moved to the origin, the rotation applied, and the
    // result put in its place, so the node turns about its anchor.
    Mat4::createTranslation(translation.x, translation.y, translation.z, &placed);
    *out = placed * *out;
    out->translate(-ax, -ay, 0.0f);
}

} // namespace

// Returns the cached matrix while it is clean and rebuilds it from the fields otherwise. The
// reference is to the node's own member, so its contents change with a later rebuild.
const Mat4& Node::getNodeToParentTransform() const {
    if (!_transformDirty) {
        return _transform;
    }
    if (!_translatesAndScalesOnly) {
        // Out of line and a tail call, so that a moved sprite's short rebuild below pays no stack frame.
        return rebuildGeneralTransform();
    }
    // Translation and scale only, what a moving sprite has: every element written once, with the bits
    // the general form gives (the identity's zeros scaled, so their signs follow the scales).
    const float sx = _scaleX;
    const float sy = _scaleY;
    const float sz = _scaleZ;
    float* m = _transform.m;
    m[0] = sx;
    m[1] = 0.0f * sx;
    m[2] = 0.0f * sx;
    m[3] = 0.0f;
    m[4] = 0.0f * sy;
    m[5] = sy;
    m[6] = 0.0f * sy;
    m[7] = 0.0f;
    m[8] = 0.0f * sz;
    m[9] = 0.0f * sz;
    m[10] = sz;
    m[11] = 0.0f;
    // Fills elements 12 to 14, the translation column.
    translationWhenTranslatingAndScaling(&m[12]);
    m[15] = 1.0f;
    _transformDirty = false;
    return _transform;
}

// Builds the matrix for nodes with rotation, skew or an additional matrix. A point goes through
// the additional matrix first, then skew, scale, rotation and translation, so the order of the
// steps below must stay.
const Mat4& Node::rebuildGeneralTransform() const {
    float x = _position.x;
    float y = _position.y;
    const float z = _positionZ;
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    const bool hasAnchor = _anchorPointInPoints.x != 0.0f || _anchorPointInPoints.y != 0.0f;
    const float ax = _anchorPointInPoints.x * _scaleX;
    const float ay = _anchorPointInPoints.y * _scaleY;
    const bool needsSkew = _skewX != 0.0f || _skewY != 0.0f;
    // With skew the anchor is left in for now: its offset depends on the skewed axes and is taken
    // off after they are known.
    if (!needsSkew && hasAnchor) {
        x -= ax;
        y -= ay;
    }
    const Quaternion& q = _rotationQuat;
    const bool unrotated =
        q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f && _rotationZ_X == _rotationZ_Y;
    if (unrotated) {
        // Unrotated but skewed or with an additional matrix: the two translations of the general form without
        // its matrix products, summed as the products sum them, so the matrix has the same bits.
        _transform = Mat4::IDENTITY;
        _transform.m[12] = (x + ax) + -ax;
        _transform.m[13] = (y + ay) + -ay;
        _transform.m[14] = z;
    } else {
        rotatedAboutAnchor(q, _rotationZ_X, _rotationZ_Y, Vec3(x + ax, y + ay, z), ax, ay, &_transform);
    }

    float* m = _transform.m;
    // Scaling whole columns equals multiplying by a scale matrix on the right, so the node is
    // scaled along its own axes before it is rotated. A factor of 1 is skipped.
    if (_scaleX != 1.0f) {
        m[0] *= _scaleX;
        m[1] *= _scaleX;
        m[2] *= _scaleX;
    }
    if (_scaleY != 1.0f) {
        m[4] *= _scaleY;
        m[5] *= _scaleY;
        m[6] *= _scaleY;
    }
    if (_scaleZ != 1.0f) {
        m[8] *= _scaleZ;
        m[9] *= _scaleZ;
        m[10] *= _scaleZ;
    }

    if (needsSkew) {
        Mat4 skew;
        skew.m[1] = std::tan(_skewY * kDegreesToRadians);
        skew.m[4] = std::tan(_skewX * kDegreesToRadians);
        // `m` stays valid, since the assignment writes into the same object. The skew is on the
        // right and so acts before scale and rotation.
        _transform = _transform * skew;
        if (hasAnchor) {
            const float px = _anchorPointInPoints.x;
            const float py = _anchorPointInPoints.y;
            // Takes off the anchor as the finished axes carry it. Unrotated at scale 1 with anchor
            // (50, 20) and an x skew of 45 degrees, x loses 50 + 20 = 70 and y loses 20, so the
            // anchor lands on the position.
            m[12] += -(m[0] * px + m[4] * py);
            m[13] += -(m[1] * px + m[5] * py);
        }
    }

    if (_useAdditionalTransform) {
        _transform = _transform * _additionalTransform;
    }
    _transformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    AffineTransform result;
    matrixToAffineTransform(getNodeToParentTransform(), &result);
    return result;
}

Mat4 Node::getNodeToParentTransformUpTo(const Node* ancestor) const {
    Mat4 result = getNodeToParentTransform();
    // The ancestor's own matrix is left out, so the result is in its space. If the ancestor is
    // null or not above this node, the walk runs up to the root.
    for (const Node* p = _parent; p != nullptr && p != ancestor; p = p->_parent) {
        // The parent goes on the left, so a point passes through the inner matrix first.
        result = p->getNodeToParentTransform() * result;
    }
    return result;
}

AffineTransform Node::getNodeToParentAffineTransformUpTo(const Node* ancestor) const {
    AffineTransform result = getNodeToParentAffineTransform();
    for (const Node* p = _parent; p != nullptr && p != ancestor; p = p->_parent) {
        result = affineTransformConcat(result, p->getNodeToParentAffineTransform());
    }
    return result;
}

// Puts a ready matrix in the cache without touching position, scale or rotation. It lasts until a
// change marks the transform dirty, when it is built from the fields again.
void Node::setNodeToParentTransform(const Mat4& transform) {
    _transform = transform;
    _transformDirty = false;
    _transformUpdated = true;
    _inverseDirty = true;
    ++s_transformEpoch;
}

void Node::setAdditionalTransform(const Mat4* additionalTransform) {
    if (additionalTransform) {
        // Copied, so the caller's matrix need not live on. Null switches the extra matrix off, and
        // the flag update below can then allow the short build again.
        _additionalTransform = *additionalTransform;
        _useAdditionalTransform = true;
    } else {
        _useAdditionalTransform = false;
    }
    markTransformDirty();
    updateTranslatesAndScalesOnly();
}

const Mat4& Node::getParentToNodeTransform() const {
    // Inverting is costly, so the result is kept until the transform changes.
    if (_inverseDirty) {
        _inverse = getNodeToParentTransform().getInversed();
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    AffineTransform result;
    matrixToAffineTransform(getParentToNodeTransform(), &result);
    return result;
}

Mat4 Node::getNodeToWorldTransform() const {
    return getNodeToParentTransformUpTo(nullptr);
}

AffineTransform Node::getNodeToWorldAffineTransform() const {
    return getNodeToParentAffineTransformUpTo(nullptr);
}

Mat4 Node::getWorldToNodeTransform() const {
    // Computed on each call, walking up to the root and inverting; a caller testing many points
    // does better to keep the result.
    return getNodeToWorldTransform().getInversed();
}

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return affineTransformInvert(getNodeToWorldAffineTransform());
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    Vec3 result;
    // The w of 1 makes this a point, so the translation applies. The z of the result is dropped,
    // which suits flat nodes.
    getWorldToNodeTransform().transformVector(worldPoint.x, worldPoint.y, 0.0f, 1.0f, &result);
    return {result.x, result.y};
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    Vec3 result;
    getNodeToWorldTransform().transformVector(nodePoint.x, nodePoint.y, 0.0f, 1.0f, &result);
    return {result.x, result.y};
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Measures from the anchor instead of the lower-left corner: with the anchor at (50, 20), the
    // node point (60, 25) comes back as (10, 5). convertToWorldSpaceAR adds the same offset before
    // converting.
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

// --- Managers ------------------------------------------------------------------------------------------

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher == _eventDispatcher) {
        return;
    }
    if (_eventDispatcher) {
        // The old dispatcher must forget this node first, since the destructor will clear only the
        // one held at that time. Listeners are not carried over.
        _eventDispatcher->removeEventListenersForTarget(this, false);
    }
    TS_SAFE_RETAIN(dispatcher);
    TS_SAFE_RELEASE(_eventDispatcher);
    _eventDispatcher = dispatcher;
}

void Node::setActionManager(ActionManager* actionManager) {
    if (actionManager == _actionManager) {
        return;
    }
    if (_actionManager) {
        // Running actions are dropped, not moved to the new manager.
        _actionManager->removeAllActionsFromTarget(this);
    }
    TS_SAFE_RETAIN(actionManager);
    TS_SAFE_RELEASE(_actionManager);
    _actionManager = actionManager;
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == _scheduler) {
        return;
    }
    if (_scheduler) {
        // Timers set on the old scheduler end here; the caller has to schedule them again on the
        // new one.
        _scheduler->unscheduleAllForTarget(this);
    }
    TS_SAFE_RETAIN(scheduler);
    TS_SAFE_RELEASE(_scheduler);
    _scheduler = scheduler;
}

Action* Node::runAction(Action* action) {
    TS_ASSERT(action != nullptr, "runAction(nullptr)");
    // The last argument is true while the node is off the stage; onEnter's resume() later resumes
    // this node in the action manager.
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() {
    _actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    _actionManager->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    _actionManager->removeAllActionsByTag(tag, this);
}

void Node::stopActionsByFlags(unsigned int flags) {
    if (flags != 0) {
        _actionManager->removeActionsByFlags(flags, this);
    }
}

Action* Node::getActionByTag(int tag) {
    return _actionManager->getActionByTag(tag, this);
}

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // Passes the same off-stage flag as runAction, so updates asked for before the node enters
    // wait for resume().
    _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::unscheduleUpdate() {
    _scheduler->unscheduleUpdate(this);
}

void Node::scheduleSelector(SEL_SCHEDULE selector) {
    scheduleSelectorInterval(selector, 0.0f);
}

void Node::scheduleSelectorInterval(SEL_SCHEDULE selector, float intervalSeconds) {
    _scheduler->schedule(selector, this, intervalSeconds, Timer::kRepeatForever, 0.0f, !_running);
}

void Node::scheduleCallback(const SchedulerFunc& callback, float intervalSeconds, unsigned int repeat,
                            float delaySeconds, const std::string& key) {
    _scheduler->schedule(callback, this, intervalSeconds, repeat, delaySeconds, !_running, key);
}

void Node::unscheduleSelector(SEL_SCHEDULE selector) {
    if (selector != nullptr) {
        _scheduler->unschedule(selector, this);
    }
}

void Node::unscheduleKey(const std::string& key) {
    _scheduler->unschedule(key, this);
}

void Node::update(float dt) {
    // Components are updated from here, so a subclass that overrides update has to call this one
    // to keep them running.
    if (_componentContainer && !_componentContainer->isEmpty()) {
        _componentContainer->update(dt);
    }
}

// --- Components ----------------------------------------------------------------------------------------

bool Node::addComponent(Component* component) {
    if (!_componentContainer) {
        // Made at the first component, so a node without any carries just a null pointer.
        _componentContainer = new ComponentContainer(this);
    }
    // On every call, so that the components are updated even after an update was unscheduled.
    scheduleUpdate();
    return _componentContainer->add(component);
}

Component* Node::getComponent(const std::string& name) const {
    return _componentContainer ? _componentContainer->get(name) : nullptr;
}

bool Node::removeComponentByName(const std::string& name) {
    return _componentContainer ? _componentContainer->remove(name) : false;
}

bool Node::removeComponent(Component* component) {
    return _componentContainer ? _componentContainer->remove(component) : false;
}

void Node::removeAllComponents() {
    if (_componentContainer) {
        _componentContainer->removeAll();
    }
}

// --- Colour and opacity --------------------------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    // The real value is the node's own; the displayed one is that value scaled by the parent's.
    // The call below works out the displayed value again.
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Computed from the real value each time, so repeated cascades do not darken the node step by
    // step. A node of 200 under 128 shows 100, and with cascading on passes 100 to its children.
    _displayedOpacity = cascadeChannel(_realOpacity, parentOpacity);
    updateColor();
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedOpacity(_displayedOpacity);
        }
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == _cascadeOpacityEnabled) {
        return;
    }
    _cascadeOpacityEnabled = enabled;
    if (enabled) {
        updateCascadeOpacity();
    } else {
        disableCascadeOpacity();
    }
}

void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    // A parent that does not cascade counts as fully opaque, so the node shows its own value.
    if (_parent && _parent->isCascadeOpacityEnabled()) {
        parentOpacity = _parent->getDisplayedOpacity();
    }
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    for (Node* child : _children) {
        // 255 is the neutral factor: each child goes back to its own opacity and passes that on if
        // it cascades.
        child->updateDisplayedOpacity(255);
    }
}

void Node::setColor(const ColorRGB& color) {
    // Works as setOpacity does, one channel at a time, with white as the neutral parent colour.
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const ColorRGB& parentColor) {
    _displayedColor.r = cascadeChannel(_realColor.r, parentColor.r);
    _displayedColor.g = cascadeChannel(_realColor.g, parentColor.g);
    _displayedColor.b = cascadeChannel(_realColor.b, parentColor.b);
    updateColor();
    if (_cascadeColorEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedColor(_displayedColor);
        }
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == _cascadeColorEnabled) {
        return;
    }
    _cascadeColorEnabled = enabled;
    if (enabled) {
        updateCascadeColor();
    } else {
        disableCascadeColor();
    }
}

void Node::updateCascadeColor() {
    ColorRGB parentColor = ColorRGB::WHITE;
    if (_parent && _parent->isCascadeColorEnabled()) {
        parentColor = _parent->getDisplayedColor();
    }
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    for (Node* child : _children) {
        child->updateDisplayedColor(ColorRGB::WHITE);
    }
}

// --- Hit test ------------------------------------------------------------------------------------------

bool isScreenPointInRect(const Vec2& screenPoint, const Camera* camera, const Mat4& worldToLocal,
                         const Rect& rect, Vec3* outPoint) {
    // An empty rectangle has no plane to hit: its edges would give a zero normal below.
    if (camera == nullptr || rect.size.width <= 0.0f || rect.size.height <= 0.0f) {
        return false;
    }
    // Two depths under the same screen point, taken back through the camera and into local space,
    // give the ray that the finger points along. This also works for tilted nodes and perspective
    // cameras.
    Vec3 nearPoint(screenPoint.x, screenPoint.y, -1.0f);
    Vec3 farPoint(screenPoint.x, screenPoint.y, 1.0f);
    nearPoint = camera->unprojectGL(nearPoint);
    farPoint = camera->unprojectGL(farPoint);
    worldToLocal.transformPoint(&nearPoint);
    worldToLocal.transformPoint(&farPoint);

    const Vec3 ray = farPoint - nearPoint;
    const Vec3 a(rect.origin.x, rect.origin.y, 0.0f);
    const Vec3 b = Vec3(rect.origin.x + rect.size.width, rect.origin.y, 0.0f) - a;
    const Vec3 c = Vec3(rect.origin.x, rect.origin.y + rect.size.height, 0.0f) - a;
    Vec3 normal;
    // The normal of the rectangle's plane: a 100 x 40 rectangle has edges (100, 0, 0) and (0, 40,
    // 0) and the normal (0, 0, 4000).
    Vec3::cross(b, c, &normal);
    const float normalDotRay = normal.dot(ray);
    // The ray runs parallel to the plane and has no single crossing point; dividing by this zero
    // would spoil `t`.
    if (normalDotRay == 0.0f) {
        return false;
    }
    // How far along the ray the plane lies. With that normal, a near point at z 10 and a ray of
    // -20 in z, t is -40000 / -80000 = 0.5, halfway between the two points.
    const float t = (normal.dot(a) - normal.dot(nearPoint)) / normalDotRay;
    const Vec3 hit = nearPoint + ray * t;
    // Written whenever the plane is crossed, also when the point lies outside the rectangle; the
    // early returns above leave it untouched.
    if (outPoint) {
        *outPoint = hit;
    }
    return rect.containsPoint(Vec2(hit.x, hit.y));
}

} // namespace tessel
