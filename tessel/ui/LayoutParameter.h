// What a widget tells the layout managers about itself: a margin, and either a gravity (linear layouts)
// or an align code with names to place it against a sibling (relative layouts). A widget holds at most
// one parameter of each kind.
#pragma once

#include <string>

#include "base/Ref.h"

namespace tessel::ui {

/// Distances in points kept free around a widget, in the order left, top, right, bottom.
struct Margin {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    constexpr Margin() = default;
    constexpr Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    constexpr bool operator==(const Margin&) const = default;
};

class LayoutParameter : public Ref {
public:
    /// The kind of a parameter; a widget files its parameters under it.
    enum class Type { NONE = 0, LINEAR = 1, RELATIVE = 2 };

    /// A parameter of kind NONE with a zero margin, autoreleased; null when allocation fails.
    static LayoutParameter* create();

    /// A new autoreleased parameter of the same class with the same values (createCloneInstance, then
    /// copyProperties).
    LayoutParameter* clone();
    /// A new autoreleased parameter of the same class with default values.
    virtual LayoutParameter* createCloneInstance();
    /// Copies the margin, and what the subclass adds when the other parameter is of its kind.
    virtual void copyProperties(LayoutParameter* model);

    void setMargin(const Margin& margin) { _margin = margin; }
    const Margin& getMargin() const { return _margin; }
    Type getLayoutType() const { return _layoutParameterType; }

protected:
    LayoutParameter() = default;

    Margin _margin;
    Type _layoutParameterType = Type::NONE;
};

/// The parameter of children of vertical and horizontal layouts.
class LinearLayoutParameter : public LayoutParameter {
public:
    /// Where a child lies across the layout's axis. Gravities that do not apply to an axis mean the
    /// layout's default side (left in a vertical layout, top in a horizontal one).
    enum class LinearGravity {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6
    };

    /// Gravity NONE, zero margin, autoreleased; null when allocation fails.
    static LinearLayoutParameter* create();

    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

    void setGravity(LinearGravity gravity) { _linearGravity = gravity; }
    LinearGravity getGravity() const { return _linearGravity; }

protected:
    LinearLayoutParameter() { _layoutParameterType = Type::LINEAR; }

    LinearGravity _linearGravity = LinearGravity::NONE;
};

/// The parameter of children of relative layouts: an align code against the layout or against the
/// sibling whose relative name equals this one's relative-to name.
class RelativeLayoutParameter : public LayoutParameter {
public:
    enum class RelativeAlign {
        NONE = 0,
        PARENT_TOP_LEFT = 1,
        PARENT_TOP_CENTER_HORIZONTAL = 2,
        PARENT_TOP_RIGHT = 3,
        PARENT_LEFT_CENTER_VERTICAL = 4,
        CENTER_IN_PARENT = 5,
        PARENT_RIGHT_CENTER_VERTICAL = 6,
        PARENT_LEFT_BOTTOM = 7,
        PARENT_BOTTOM_CENTER_HORIZONTAL = 8,
        PARENT_RIGHT_BOTTOM = 9,
        LOCATION_ABOVE_LEFTALIGN = 10,
        LOCATION_ABOVE_CENTER = 11,
        LOCATION_ABOVE_RIGHTALIGN = 12,
        LOCATION_LEFT_OF_TOPALIGN = 13,
        LOCATION_LEFT_OF_CENTER = 14,
        LOCATION_LEFT_OF_BOTTOMALIGN = 15,
        LOCATION_RIGHT_OF_TOPALIGN = 16,
        LOCATION_RIGHT_OF_CENTER = 17,
        LOCATION_RIGHT_OF_BOTTOMALIGN = 18,
        LOCATION_BELOW_LEFTALIGN = 19,
        LOCATION_BELOW_CENTER = 20,
        LOCATION_BELOW_RIGHTALIGN = 21
    };

    /// Align NONE, no names, zero margin, autoreleased; null when allocation fails.
    static RelativeLayoutParameter* create();

    LayoutParameter* createCloneInstance() override;
    /// The margin, the align code and both names; never the placed flag.
    void copyProperties(LayoutParameter* model) override;

    void setAlign(RelativeAlign align) { _relativeAlign = align; }
    RelativeAlign getAlign() const { return _relativeAlign; }
    /// The relative name of the sibling this widget is placed against.
    void setRelativeToWidgetName(const std::string& name) { _relativeWidgetName = name; }
    const std::string& getRelativeToWidgetName() const { return _relativeWidgetName; }
    /// The name siblings use to refer to this widget.
    void setRelativeName(const std::string& name) { _relativeLayoutName = name; }
    const std::string& getRelativeName() const { return _relativeLayoutName; }

    /// Bookkeeping of the relative manager during one arrangement.
    void setPlaced(bool placed) { _put = placed; }
    bool isPlaced() const { return _put; }

protected:
    RelativeLayoutParameter() { _layoutParameterType = Type::RELATIVE; }

    RelativeAlign _relativeAlign = RelativeAlign::NONE;
    std::string _relativeWidgetName;
    std::string _relativeLayoutName;
    bool _put = false;
};

/// What a layout manager asks of a child: its current layout parameter.
class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    /// The parameter of the kind the widget last set, or null.
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

} // namespace tessel::ui
