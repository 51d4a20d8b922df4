// A node with a second child list, the protected children, that only the node's own class fills (the
// renderers and decorations of a widget). The ordinary child operations never see them; visiting, the
// lifecycle calls, colour and opacity and the camera mask treat both lists alike.
#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "base/RefVector.h"

namespace tessel {

class ProtectedNode : public Node {
public:
    /// A new autoreleased node, or null when init fails.
    static ProtectedNode* create();

    /// Clears each protected child's parent link before releasing it, so a child that outlives its
    /// owner points at nothing.
    ~ProtectedNode() override;

    /// Adds with the child's own z-order and tag.
    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChildWithZ(Node* child, int localZOrder);
    /// Retains the child, gives it the z-order, tag, this parent and a new arrival number, and enters it
    /// at once when this node runs. Refused with a log line: a null child, a child with a parent, this
    /// node itself or one of its ancestors.
    virtual void addProtectedChildWithTag(Node* child, int localZOrder, int tag);
    /// The first protected child with the tag, or null.
    virtual Node* getProtectedChildByTag(int tag);
    /// Exits the child when running, cleans it up when asked (otherwise its actions and timers stay,
    /// paused) and releases it. Nothing for a node that is not a protected child.
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    /// removeAllProtectedChildrenWithCleanup(true).
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    /// Moves the protected child to the z-order, behind the other protected children of that z-order.
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    /// Sorts the protected children, by the same order as the ordinary ones, when a change asked for it.
    virtual void sortAllProtectedChildren();

    const RefVector<Node*>& getProtectedChildren() const { return _protectedChildren; }

    /// Draws in this order: ordinary children with negative z-order, protected children with negative
    /// z-order, this node, the other protected children, the other ordinary children. The z-orders of
    /// the two lists are never compared with each other.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // The Node version first (ordinary children), then every protected child in list order.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

    /// Protected children always take this node's displayed opacity and colour, whatever the cascade
    /// flags say.
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const ColorRGB& parentColor) override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

    void setCameraMask(uint16_t mask, bool applyChildren = true) override;

protected:
    ProtectedNode() = default;

    RefVector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;

private:
    /// Calls f on each protected child, on a retained copy of the list, skipping children an earlier
    /// call took away: lifecycle callbacks may add and remove nodes.
    template <class F> void forEachProtectedChild(F f);
};

} // namespace tessel
