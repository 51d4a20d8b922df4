// How a node follows its parent's size, as the editor describes it: kept at a distance from the left,
// right, bottom or top edge (or both, optionally stretching between them), or placed and sized as
// fractions of the parent. Attached as the component "__ui_layout"; refreshLayout applies it to the
// owner and then to the owner's children.
#pragma once

#include "2d/Component.h"
#include "math/Vec2.h"

namespace tessel::ui {

class LayoutComponent : public Component {
public:
    static constexpr const char* kComponentName = "__ui_layout";

    enum class HorizontalEdge { NONE = 0, LEFT = 1, RIGHT = 2, BOTH = 3 };
    enum class VerticalEdge { NONE = 0, BOTTOM = 1, TOP = 2, BOTH = 3 };

    /// A new autoreleased component, or null when allocation fails.
    static LayoutComponent* create();
    /// The node's "__ui_layout" component, made and attached when it has none; null only when making
    /// one fails.
    static LayoutComponent* bindLayoutComponent(Node* node);

    /// Names the component "__ui_layout".
    bool init() override;

    // Edges. Setting an edge other than NONE turns the position percent of that axis off; the margins
    // and the percent position are recomputed from the owner's current geometry.
    void setHorizontalEdge(HorizontalEdge edge);
    HorizontalEdge getHorizontalEdge() const { return _horizontalEdge; }
    void setVerticalEdge(VerticalEdge edge);
    VerticalEdge getVerticalEdge() const { return _verticalEdge; }

    // Margins in points; stored only.
    void setLeftMargin(float margin) { _leftMargin = margin; }
    float getLeftMargin() const { return _leftMargin; }
    void setRightMargin(float margin) { _rightMargin = margin; }
    float getRightMargin() const { return _rightMargin; }
    void setBottomMargin(float margin) { _bottomMargin = margin; }
    float getBottomMargin() const { return _bottomMargin; }
    void setTopMargin(float margin) { _topMargin = margin; }
    float getTopMargin() const { return _topMargin; }

    // Position as fractions of the parent. Enabling an axis turns its edge to NONE; setting the value
    // moves the owner at once when it has a parent.
    void setPositionPercentXEnabled(bool enabled);
    bool isPositionPercentXEnabled() const { return _usingPositionPercentX; }
    void setPositionPercentX(float percent);
    float getPositionPercentX() const { return _positionPercentX; }
    void setPositionPercentYEnabled(bool enabled);
    bool isPositionPercentYEnabled() const { return _usingPositionPercentY; }
    void setPositionPercentY(float percent);
    float getPositionPercentY() const { return _positionPercentY; }

    // Size as fractions of the parent; percent and stretch of one axis exclude each other.
    void setPercentWidthEnabled(bool enabled);
    bool isPercentWidthEnabled() const { return _usingPercentWidth; }
    void setPercentWidth(float percent);
    float getPercentWidth() const { return _percentWidth; }
    void setPercentHeightEnabled(bool enabled);
    bool isPercentHeightEnabled() const { return _usingPercentHeight; }
    void setPercentHeight(float percent);
    float getPercentHeight() const { return _percentHeight; }
    /// Both percent flags at once; stretch is left as it is.
    void setUsingPercentContentSize(bool enabled);
    bool getUsingPercentContentSize() const { return _usingPercentWidth && _usingPercentHeight; }
    /// setPercentWidth(x), then setPercentHeight(y).
    void setPercentContentSize(const Vec2& percent);
    Vec2 getPercentContentSize() const { return Vec2(_percentWidth, _percentHeight); }
    void setStretchWidthEnabled(bool enabled);
    bool isStretchWidthEnabled() const { return _usingStretchWidth; }
    void setStretchHeightEnabled(bool enabled);
    bool isStretchHeightEnabled() const { return _usingStretchHeight; }

    /// The margins from the owner's current geometry in its parent.
    void refreshHorizontalMargin();
    void refreshVerticalMargin();
    /// Places and sizes the owner from its parent's size, then lays out the owner's children.
    void refreshLayout();

protected:
    LayoutComponent() = default;

    HorizontalEdge _horizontalEdge = HorizontalEdge::NONE;
    VerticalEdge _verticalEdge = VerticalEdge::NONE;
    float _leftMargin = 0.0f;
    float _rightMargin = 0.0f;
    float _bottomMargin = 0.0f;
    float _topMargin = 0.0f;
    bool _usingPositionPercentX = false;
    float _positionPercentX = 0.0f;
    bool _usingPositionPercentY = false;
    float _positionPercentY = 0.0f;
    bool _usingStretchWidth = false;
    bool _usingStretchHeight = false;
    float _percentWidth = 0.0f;
    bool _usingPercentWidth = false;
    float _percentHeight = 0.0f;
    bool _usingPercentHeight = false;
};

} // namespace tessel::ui
