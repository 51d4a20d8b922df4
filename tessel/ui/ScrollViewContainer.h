// The scroll view's inner container: a layout whose visit leaves out the children that provably draw
// nothing inside the view's clipping region, so that a long list costs about what it shows. Made only by
// ScrollView; nothing about it is part of the scroll view's interface.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "math/AffineTransform.h"
#include "math/Rect.h"
#include "ui/Layout.h"

namespace tessel::ui {

class ScrollView;

class ScrollViewContainer : public Layout {
public:
    /// A new autoreleased container for the view (which owns it and outlives it), or null.
    static ScrollViewContainer* create(ScrollView* view);

    /// Layout's visit, except that an ordinary child is left out while everything its subtree can draw
    /// lies outside the view's clipping region and leaving it out changes nothing: no node of it has its
    /// own global z-order (which would draw outside the clipping), a 3D transform, a position resolved at
    /// the visit or a layout still to be done, and every one is of a class whose drawing stays inside its
    /// content rectangle (plain nodes, sprites, labels with a margin for their effects, colour layers,
    /// nine-slice sprites, and plain widgets, image views, texts sized by their string and absolute
    /// layouts). Visits with another camera than the scene's default one, or without clipping, leave
    /// nothing out.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

private:
    explicit ScrollViewContainer(ScrollView* view) : _view(view) {}

    /// The region the view's clipping lets through, in this container's space and grown by a margin for
    /// the rounding of the scissor to pixels: true and the region, or false when it cannot be known as an
    /// upright rectangle (rotated or skewed transforms, a moved default camera).
    bool findClippingRegion(Rect* outRegion);
    /// True when the node's subtree draws nothing inside the region and may go unvisited.
    bool drawsNothingInside(Node* node, const AffineTransform& parentToContainer) const;
    void visitChild(Renderer* renderer, Node* child, uint32_t flags, bool culling);

    ScrollView* _view;
    Rect _region;
    float _viewGlobalZOrder = 0.0f;
    // Children left out of a visit that carried dirty transform flags: their matrices are out of date,
    // so their next visit gets those flags whatever the frame's own say.
    std::unordered_set<const Node*> _staleChildren;
};

} // namespace tessel::ui
