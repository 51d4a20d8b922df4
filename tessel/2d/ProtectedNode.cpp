/*
 * Gives a node a second list of children, kept beside the ordinary one, and carries it through
 * drawing, enter and exit calls, colour, opacity and camera masks. Adding or reordering marks the
 * list as unsorted, and the next visit sorts it before walking it. In most overrides the base
 * class does its part first and the second list follows. Calls that may change the list while it
 * is walked go through forEachProtectedChild, which works on a copy.
 */
#include "2d/ProtectedNode.h"

#include <algorithm>
#include <new>

#include "base/Director.h"
#include "base/Macros.h"

namespace tessel {

ProtectedNode* ProtectedNode::create() {
    auto* node = new (std::nothrow) ProtectedNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ProtectedNode::~ProtectedNode() {
    // A child that something else still holds would otherwise keep a pointer to a destroyed
    // parent.
    for (Node* child : _protectedChildren) {
        child->setParent(nullptr);
    }
    _protectedChildren.clear();
}

// Calls f on a copy of the list, so f may add or remove children. A child that an earlier call
// removed is skipped by the check of parent and membership, and one added during the walk is not
// reached.
template <class F> void ProtectedNode::forEachProtectedChild(F f) {
    if (_protectedChildren.empty()) {
        return;
    }
    const RefVector<Node*> snapshot(_protectedChildren);
    for (Node* child : snapshot) {
        if (child->getParentConst() == this && _protectedChildren.contains(child)) {
            f(child);
        }
    }
}

void ProtectedNode::addProtectedChild(Node* child) {
    TS_FAIL_IF(child == nullptr, , "node: addProtectedChild of a null node to %s", getDescription().c_str());
    addProtectedChildWithTag(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChildWithZ(Node* child, int localZOrder) {
    TS_FAIL_IF(child == nullptr, , "node: addProtectedChild of a null node to %s", getDescription().c_str());
    addProtectedChildWithTag(child, localZOrder, child->getTag());
}

// The other two add calls end here, with the child's own tag and, for the shortest form, its own z
// order. A child that already has a parent is refused, so a node cannot be listed twice or under
// two parents.
void ProtectedNode::addProtectedChildWithTag(Node* child, int localZOrder, int tag) {
    TS_FAIL_IF(child == nullptr, , "node: addProtectedChild of a null node to %s", getDescription().c_str());
    TS_FAIL_IF(child->getParentConst() != nullptr, ,
               "node: addProtectedChild of %s, which already has a parent", child->getDescription().c_str());
    for (const Node* ancestor = this; ancestor != nullptr; ancestor = ancestor->getParentConst()) {
        // A node below itself would make the tree a loop.
        TS_FAIL_IF(ancestor == child, , "node: addProtectedChild of %s to itself or to a node below it",
                   child->getDescription().c_str());
    }

    if (_protectedChildren.empty()) {
        _protectedChildren.reserve(4);
    }
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    // The virtual setter: the child has no parent yet, so it only marks the child's listeners.
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    child->setParent(this);
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    // Comes last, so that whatever it sets off finds the child already listed, with its parent,
    // tag and order in place.
    enterAddedChild(child);
}

// When several children share a tag the first in the list is returned, and a sort can change which
// one that is. Null when none matches.
Node* ProtectedNode::getProtectedChildByTag(int tag) {
    for (Node* child : _protectedChildren) {
        if (child != nullptr && child->getTag() == tag) {
            return child;
        }
    }
    return nullptr;
}

// A null child, or one that is not in this list, is ignored.
void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
    if (_protectedChildren.empty() || child == nullptr || !_protectedChildren.contains(child)) {
        return;
    }
    // Kept alive through its own exit calls, which may remove nodes (itself included).
    child->retain();
    exitRemovedChild(child, cleanup);
    _protectedChildren.eraseObject(child);
    child->release();
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup) {
    if (Node* child = getProtectedChildByTag(tag)) {
        removeProtectedChild(child, cleanup);
    }
}

void ProtectedNode::removeAllProtectedChildren() {
    removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
    // Goes through the copying walk because exit calls may change the list; a child they have
    // already removed is not made to exit again.
    forEachProtectedChild([this, cleanup](Node* child) { exitRemovedChild(child, cleanup); });
    // Children added by the exit calls above go too, with their link cleared.
    for (Node* child : _protectedChildren) {
        if (child->getParentConst() == this) {
            child->setParent(nullptr);
        }
    }
    _protectedChildren.clear();
}

// Only marks the list as unsorted. The sort waits for the next visit, so several reorders in a row
// cost one sort.
void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder) {
    TS_FAIL_IF(child == nullptr, , "node: reorderProtectedChild of a null node in %s",
               getDescription().c_str());
    _reorderProtectedChildDirty = true;
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    // Through the child's parent this also reorders it in the ordinary list, which it is not in; that
    // hands it a second, larger arrival number and leaves the protected order right.
    child->setLocalZOrder(localZOrder);
}

void ProtectedNode::sortAllProtectedChildren() {
    if (_reorderProtectedChildDirty) {
        // std::sort promises nothing about elements that compare equal, so the order of ties has
        // to come from compareChildOrder and not from the place in the list.
        std::sort(_protectedChildren.begin(), _protectedChildren.end(), compareChildOrder);
        _reorderProtectedChildDirty = false;
    }
}

// Draws back to front in five steps: ordinary children with negative z, protected children with
// negative z, the node itself, the other protected children, the other ordinary children. With
// ordinary z values -1 and 2 and protected ones -3 and 0, the order is -1, -3, the node, 0, 2.
void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // Paired with the popMatrix at the end; a return added between the two would leave the stack
    // one matrix too deep.
    _director->pushMatrix(MatrixStackType::ModelView);
    _director->loadMatrix(MatrixStackType::ModelView, _modelViewTransform);

    sortAllChildren();
    sortAllProtectedChildren();
    // Indices, not iterators, and re-read sizes: a visit must not crash if a child leaves a list.
    size_t ordinary = 0;
    for (; ordinary < _children.size(); ++ordinary) {
        Node* child = _children.at(ordinary);
        // The list is sorted, so the first child at 0 or above ends this pass. The index is
        // declared outside the loop so that the later pass resumes at this child.
        if (child == nullptr || child->getLocalZOrder() >= 0) {
            break;
        }
        child->visit(renderer, _modelViewTransform, flags);
    }
    size_t protectedIndex = 0;
    for (; protectedIndex < _protectedChildren.size(); ++protectedIndex) {
        Node* child = _protectedChildren.at(protectedIndex);
        if (child == nullptr || child->getLocalZOrder() >= 0) {
            break;
        }
        child->visit(renderer, _modelViewTransform, flags);
    }
    // The camera test covers only the node's own drawing; its children are visited either way.
    if (isVisitableByVisitingCamera()) {
        draw(renderer, _modelViewTransform, flags);
    }
    for (; protectedIndex < _protectedChildren.size(); ++protectedIndex) {
        _protectedChildren.at(protectedIndex)->visit(renderer, _modelViewTransform, flags);
    }
    for (; ordinary < _children.size(); ++ordinary) {
        _children.at(ordinary)->visit(renderer, _modelViewTransform, flags);
    }

    _director->popMatrix(MatrixStackType::ModelView);
}

void ProtectedNode::onEnter() {
    Node::onEnter();
    // Children may add or remove siblings as they enter, hence the walk over a copy; the four
    // overrides below do the same for their calls.
    forEachProtectedChild([](Node* child) { child->onEnter(); });
}

void ProtectedNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    forEachProtectedChild([](Node* child) { child->onEnterTransitionDidFinish(); });
}

void ProtectedNode::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    forEachProtectedChild([](Node* child) { child->onExitTransitionDidStart(); });
}

void ProtectedNode::onExit() {
    Node::onExit();
    forEachProtectedChild([](Node* child) { child->onExit(); });
}

void ProtectedNode::cleanup() {
    Node::cleanup();
    forEachProtectedChild([](Node* child) { child->cleanup(); });
}

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The base call has to come first, because the loop hands on the _displayedOpacity that it
    // leaves behind. updateDisplayedColor follows the same order.
    Node::updateDisplayedOpacity(parentOpacity);
    for (Node* child : _protectedChildren) {
        child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void ProtectedNode::updateDisplayedColor(const ColorRGB& parentColor) {
    Node::updateDisplayedColor(parentColor);
    for (Node* child : _protectedChildren) {
        child->updateDisplayedColor(_displayedColor);
    }
}

void ProtectedNode::disableCascadeOpacity() {
    Node::disableCascadeOpacity();
    for (Node* child : _protectedChildren) {
        // 255 stands for a fully opaque parent, so this node's opacity no longer dims the child.
        child->updateDisplayedOpacity(255);
    }
}

void ProtectedNode::disableCascadeColor() {
    Node::disableCascadeColor();
    for (Node* child : _protectedChildren) {
        // White plays the part that 255 plays for opacity: a parent colour that does not tint the
        // child.
        child->updateDisplayedColor(ColorRGB::WHITE);
    }
}

void ProtectedNode::setCameraMask(uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    // Without applyChildren the protected children keep their masks; with it, true is passed on so
    // that their own children are reached as well.
    if (applyChildren) {
        for (Node* child : _protectedChildren) {
            child->setCameraMask(mask, true);
        }
    }
}

} // namespace tessel
