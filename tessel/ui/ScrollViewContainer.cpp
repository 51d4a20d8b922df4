#include "ui/ScrollViewContainer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <typeinfo>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "math/Vec3.h"
#include "renderer/RendererCameraHooks.h"
#include "ui/ImageView.h"
#include "ui/Scale9Sprite.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"

namespace tessel::ui {

namespace {

// The scissor is set in whole pixels: a box this far outside the region may still touch its edge pixels.
constexpr float kScissorMarginPoints = 4.0f;
// Outlines, shadows and glyphs that overhang their advance draw beyond a label's content size; the
// margin takes at least a line's height around it.
constexpr float kLabelMarginPoints = 16.0f;
// How far the default camera's projection may be from the identity for the scissor's region to be read
// as world coordinates.
constexpr float kProjectionTolerancePoints = 0.01f;

enum class Kind {
    Unknown,
    Leaf,      // draws inside its content rectangle; its ordinary children are walked
    Label,     // the same with a margin for its effects
    Sealed,    // its protected children (renderers) draw inside its content rectangle; ordinary walked
    Text,      // the same with a label's margin
    Protected, // its ordinary and protected children are walked
};

// Exact classes only: a subclass may draw anything. A widget whose renderers it fits to its own size at
// the visit is sealed: until that visit the renderers' places are out of date, the widget's own is not.
Kind kindOf(const Node& node) {
    const std::type_info& type = typeid(node);
    if (type == typeid(Node) || type == typeid(Sprite) || type == typeid(LayerColor) ||
        type == typeid(LayerGradient)) {
        return Kind::Leaf;
    }
    if (type == typeid(Label)) {
        return Kind::Label;
    }
    if (type == typeid(Scale9Sprite) || type == typeid(ImageView)) {
        return Kind::Sealed;
    }
    if (type == typeid(Text)) {
        // A text of a size of its own lays its label out in that size, where lines may run over.
        return static_cast<const Text&>(node).isIgnoreSize() ? Kind::Text : Kind::Unknown;
    }
    if (type == typeid(Widget)) {
        return Kind::Protected;
    }
    if (type == typeid(Layout)) {
        // Its backgrounds are placed when its size changes. Any type but absolute lays its children out
        // at the visit, from positions the walk cannot know yet.
        return static_cast<const Layout&>(node).getLayoutType() == Layout::Type::ABSOLUTE ? Kind::Protected
                                                                                          : Kind::Unknown;
    }
    return Kind::Unknown;
}

// The matrix moves points within the z = 0 plane and keeps w = 1: its 2D part is all of it.
bool isFlat(const Mat4& t) {
    const float* m = t.m;
    return m[2] == 0.0f && m[3] == 0.0f && m[6] == 0.0f && m[7] == 0.0f && m[8] == 0.0f && m[9] == 0.0f &&
           m[11] == 0.0f && m[14] == 0.0f && m[15] == 1.0f;
}

bool isUpright(const AffineTransform& t) {
    return t.b == 0.0f && t.c == 0.0f && t.a != 0.0f && t.d != 0.0f;
}

bool overlaps(const Rect& box, const Rect& region) {
    return box.getMaxX() > region.getMinX() && box.getMinX() < region.getMaxX() &&
           box.getMaxY() > region.getMinY() && box.getMinY() < region.getMaxY();
}

bool near(const Vec2& a, float x, float y) {
    return std::fabs(a.x - x) <= kProjectionTolerancePoints &&
           std::fabs(a.y - y) <= kProjectionTolerancePoints;
}

} // namespace

ScrollViewContainer* ScrollViewContainer::create(ScrollView* view) {
    auto* container = new (std::nothrow) ScrollViewContainer(view);
    if (container != nullptr && container->init()) {
        container->autorelease();
        return container;
    }
    delete container;
    return nullptr;
}

void ScrollViewContainer::removeChild(Node* child, bool cleanup) {
    _staleChildren.erase(child);
    Layout::removeChild(child, cleanup);
}

void ScrollViewContainer::removeAllChildrenWithCleanup(bool cleanup) {
    _staleChildren.clear();
    Layout::removeAllChildrenWithCleanup(cleanup);
}

bool ScrollViewContainer::findClippingRegion(Rect* outRegion) {
    const RendererCameraHooks* hooks = RendererCameraHooks::get();
    if (hooks == nullptr || !hooks->isVisitingDefaultCamera() || !_view->isClippingEnabled()) {
        return false;
    }
    const Mat4& toViewMatrix = getNodeToParentTransform();
    const AffineTransform toView = getNodeToParentAffineTransform();
    if (!isFlat(toViewMatrix) || !isUpright(toView)) {
        return false;
    }
    Rect inView;
    if (_view->getClippingType() == Layout::ClippingType::STENCIL) {
        // The stencil is the view's own rectangle, drawn through the same transforms as the children.
        inView = Rect(Vec2::ZERO, _view->getContentSize());
    } else {
        // The scissor takes the clipping rectangle in world coordinates as window points: read it so only
        // while the camera projects world points onto themselves.
        const AffineTransform viewToWorld = _view->getNodeToWorldAffineTransform();
        if (!isUpright(viewToWorld) || !near(hooks->projectWithVisitingCamera(Vec3(0, 0, 0)), 0, 0) ||
            !near(hooks->projectWithVisitingCamera(Vec3(1000, 0, 0)), 1000, 0) ||
            !near(hooks->projectWithVisitingCamera(Vec3(0, 1000, 0)), 0, 1000)) {
            return false;
        }
        inView = rectApplyAffineTransform(_view->getClippingRect(), affineTransformInvert(viewToWorld));
    }
    const Rect region = rectApplyAffineTransform(inView, affineTransformInvert(toView));
    *outRegion =
        Rect(region.getMinX() - kScissorMarginPoints, region.getMinY() - kScissorMarginPoints,
             region.size.width + 2 * kScissorMarginPoints, region.size.height + 2 * kScissorMarginPoints);
    return true;
}

bool ScrollViewContainer::drawsNothingInside(Node* node, const AffineTransform& parentToContainer) const {
    if (!node->isVisible()) {
        return true; // an invisible node's visit returns before it touches anything
    }
    const Kind kind = kindOf(*node);
    // A normalized position is resolved at the visit; a changed one is known only then.
    if (kind == Kind::Unknown || node->getGlobalZOrder() != _viewGlobalZOrder ||
        node->isUsingNormalizedPosition()) {
        return false;
    }
    const Mat4& matrix = node->getNodeToParentTransform();
    if (!isFlat(matrix)) {
        return false;
    }
    const AffineTransform toContainer = affineTransformConcat(
        AffineTransform(matrix.m[0], matrix.m[1], matrix.m[4], matrix.m[5], matrix.m[12], matrix.m[13]),
        parentToContainer);
    const Size& size = node->getContentSize();
    const float margin =
        kind == Kind::Label || kind == Kind::Text ? std::max(size.height, kLabelMarginPoints) : 0.0f;
    const Rect box(-margin, -margin, size.width + 2 * margin, size.height + 2 * margin);
    if (overlaps(rectApplyAffineTransform(box, toContainer), _region)) {
        return false;
    }
    for (Node* child : node->getChildren()) {
        if (!drawsNothingInside(child, toContainer)) {
            return false;
        }
    }
    if (kind == Kind::Protected) {
        for (Node* child : static_cast<const ProtectedNode*>(node)->getProtectedChildren()) {
            if (!drawsNothingInside(child, toContainer)) {
                return false;
            }
        }
    }
    return true;
}

void ScrollViewContainer::visitChild(Renderer* renderer, Node* child, uint32_t flags, bool culling) {
    const auto stale = _staleChildren.find(child);
    if (stale != _staleChildren.end()) {
        flags |= FLAGS_DIRTY_MASK;
    }
    if (culling && drawsNothingInside(child, AffineTransform::IDENTITY)) {
        if ((flags & FLAGS_DIRTY_MASK) != 0) {
            _staleChildren.insert(child);
        }
        return;
    }
    if (stale != _staleChildren.end()) {
        _staleChildren.erase(stale);
    }
    child->visit(renderer, _modelViewTransform, flags);
}

void ScrollViewContainer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) {
        return;
    }
    if (isClippingEnabled()) {
        // Clipping of its own is not what the view makes; left to the layout, with what was left out
        // brought up to date.
        if (!_staleChildren.empty()) {
            parentFlags |= FLAGS_DIRTY_MASK;
            _staleChildren.clear();
        }
        Layout::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // Layout's visit, then the protected node's, in one, with the filter on the ordinary children.
    adaptRenderers();
    doLayout();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(MatrixStackType::ModelView);
    _director->loadMatrix(MatrixStackType::ModelView, _modelViewTransform);
    sortAllChildren();
    sortAllProtectedChildren();
    _viewGlobalZOrder = _view->getGlobalZOrder();
    const bool culling = !_children.empty() && findClippingRegion(&_region);

    // Indices, not iterators, and re-read sizes: a visit must not crash if a child leaves a list.
    size_t ordinary = 0;
    for (; ordinary < _children.size(); ++ordinary) {
        Node* child = _children.at(ordinary);
        if (child == nullptr || child->getLocalZOrder() >= 0) {
            break;
        }
        visitChild(renderer, child, flags, culling);
    }
    size_t protectedIndex = 0;
    for (; protectedIndex < _protectedChildren.size(); ++protectedIndex) {
        Node* child = _protectedChildren.at(protectedIndex);
        if (child == nullptr || child->getLocalZOrder() >= 0) {
            break;
        }
        child->visit(renderer, _modelViewTransform, flags);
    }
    if (isVisitableByVisitingCamera()) {
        draw(renderer, _modelViewTransform, flags);
    }
    for (; protectedIndex < _protectedChildren.size(); ++protectedIndex) {
        _protectedChildren.at(protectedIndex)->visit(renderer, _modelViewTransform, flags);
    }
    for (; ordinary < _children.size(); ++ordinary) {
        visitChild(renderer, _children.at(ordinary), flags, culling);
    }
    _director->popMatrix(MatrixStackType::ModelView);
}

} // namespace tessel::ui
