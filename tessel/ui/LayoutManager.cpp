/*
 * Computes positions for a layout's widget children, with y growing upwards and a position naming
 * the widget's anchor point, so the formulas shift edges by the anchor's share of the size. The
 * two linear managers walk the children once, carrying the free edge from one widget to the next.
 * The relative manager collects the widgets, then runs repeated passes in which a widget that is
 * ready gets a base position, its margins and the move. Its helpers share results through member
 * fields, so they depend on the order in which doLayout calls them.
 */
#include "ui/LayoutManager.h"

#include <new>

#include "2d/Node.h"
#include "base/Create.h"
#include "ui/LayoutParameter.h"
#include "ui/LayoutProtocol.h"
#include "ui/Widget.h"

namespace tessel::ui {

namespace {

/// The child as a widget whose current parameter is linear, else null.
LinearLayoutParameter* linearParameterOf(Node* child, Widget** outWidget) {
    auto* widget = dynamic_cast<Widget*>(child);
    if (widget == nullptr) {
        return nullptr;
    }
    // Null too when the widget has no parameter or one of another kind. outWidget is set all the
    // same, so callers must test the returned parameter.
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter());
    *outWidget = widget;
    return parameter;
}

// The position helpers use the result for _widget unchecked, so doLayout has to filter out widgets
// that give null here.
RelativeLayoutParameter* relativeParameterOf(Widget* widget) {
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

} // namespace

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create() {
    return autoreleased(new (std::nothrow) LinearVerticalLayoutManager());
}

// Keeps in top the height still free: a widget hangs its top edge there, then lowers it. With an
// area 100 high and a widget 20 high, anchor 0.5, margins 5 above and 3 below, y is 100 - 10 - 5 =
// 85; a bottom boundary of 75 makes the next top 72.
void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size area = layout->getLayoutContentSize();
    // A copy: a child's setPosition may run code that changes the layout's children.
    const RefVector<Node*> children(layout->getLayoutElements());
    float top = area.height;
    for (Node* child : children) {
        Widget* widget = nullptr;
        LinearLayoutParameter* parameter = linearParameterOf(child, &widget);
        if (parameter == nullptr) {
            continue;
        }
        const Vec2 anchor = widget->getAnchorPoint();
        const Size size = widget->getContentSize();
        float x = anchor.x * size.width;
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::RIGHT:
            x = area.width - (1.0f - anchor.x) * size.width;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
            // Half the area less the anchor's distance from the widget's middle: area 200, widget
            // 40 and anchor 0 give 100 - 20 = 80, so the widget spans 80 to 120.
            x = area.width / 2.0f - (0.5f - anchor.x) * size.width;
            break;
        default:
            break;
        }
        float y = top - (1.0f - anchor.y) * size.height;
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        widget->setPositionXY(x, y);
        // Must follow setPositionXY, since the boundary has to reflect the new position. Skipped
        // children never get here and so take no room.
        top = widget->getBottomBoundary() - margin.bottom;
    }
}

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create() {
    return autoreleased(new (std::nothrow) LinearHorizontalLayoutManager());
}

// The column with its axes swapped: left is the first free x. From left 50, a widget 40 wide with
// anchor 0.5 and left margin 10 gets x = 50 + 20 + 10 = 80; a right boundary of 100 and right
// margin 5 make the next left 105.
void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size area = layout->getLayoutContentSize();
    const RefVector<Node*> children(layout->getLayoutElements());
    float left = 0.0f;
    for (Node* child : children) {
        Widget* widget = nullptr;
        LinearLayoutParameter* parameter = linearParameterOf(child, &widget);
        if (parameter == nullptr) {
            continue;
        }
        const Vec2 anchor = widget->getAnchorPoint();
        const Size size = widget->getContentSize();
        float x = left + anchor.x * size.width;
        float y = area.height - (1.0f - anchor.y) * size.height;
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::BOTTOM:
            y = anchor.y * size.height;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
            y = area.height / 2.0f - (0.5f - anchor.y) * size.height;
            break;
        default:
            break;
        }
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        widget->setPositionXY(x, y);
        left = widget->getRightBoundary() + margin.right;
    }
}

RelativeLayoutManager* RelativeLayoutManager::create() {
    return autoreleased(new (std::nothrow) RelativeLayoutManager());
}

void RelativeLayoutManager::getAllWidgets(LayoutProtocol* layout) {
    _widgetChildren.clear();
    for (Node* child : layout->getLayoutElements()) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget == nullptr) {
            continue;
        }
        // The flag lives in the parameter and outlasts an arrangement; without this reset doLayout
        // would skip the widgets it placed last time.
        if (RelativeLayoutParameter* parameter = relativeParameterOf(widget)) {
            parameter->setPlaced(false);
        }
        // Widgets without a relative parameter are collected too. They are neither moved nor found
        // as a reference, and only raise the pass count.
        _widgetChildren.pushBack(widget);
    }
    _unlayoutChildCount = int(_widgetChildren.size());
}

Widget* RelativeLayoutManager::getRelativeWidget(Widget* child) {
    const RelativeLayoutParameter* parameter = relativeParameterOf(child);
    const std::string& relativeTo = parameter->getRelativeToWidgetName();
    // Without this exit an empty name would match the first sibling that has no relative name of
    // its own.
    if (relativeTo.empty()) {
        return nullptr;
    }
    // With duplicate names the first in child order wins. The child itself is in the list, so one
    // that names itself can find itself, still unplaced, and with a sibling align code it then
    // waits through all passes.
    for (Widget* sibling : _widgetChildren) {
        RelativeLayoutParameter* siblingParameter = relativeParameterOf(sibling);
        if (siblingParameter != nullptr && siblingParameter->getRelativeName() == relativeTo) {
            _relativeWidgetLP = siblingParameter;
            return sibling;
        }
    }
    return nullptr;
}

bool RelativeLayoutManager::calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout) {
    using Align = RelativeLayoutParameter::RelativeAlign;
    const Vec2 anchor = _widget->getAnchorPoint();
    const Size size = _widget->getContentSize();
    const float w = size.width;
    const float h = size.height;
    const Size area = layout->getLayoutContentSize();
    const float W = area.width;
    const float H = area.height;

    _finalPositionX = 0.0f;
    _finalPositionY = 0.0f;
    // getRelativeWidget writes this only on a match, so clearing it first keeps the previous
    // widget's reference out of the ready check.
    _relativeWidgetLP = nullptr;
    Widget* reference = getRelativeWidget(_widget);
    const Align align = relativeParameterOf(_widget)->getAlign();
    const int code = int(align);
    // Relies on the sibling codes being numbered without gaps from 10 to 21; a sibling code
    // outside this range would miss the ready check.
    if (code >= int(Align::LOCATION_ABOVE_LEFTALIGN) && code <= int(Align::LOCATION_BELOW_RIGHTALIGN)) {
        if (reference == nullptr) {
            return true; // placed against the origin, then the margins
        }
        if (_relativeWidgetLP != nullptr && !_relativeWidgetLP->isPlaced()) {
            return false;
        }
    }
    float refLeft = 0.0f;
    float refRight = 0.0f;
    float refBottom = 0.0f;
    float refTop = 0.0f;
    Size refSize;
    if (reference != nullptr) {
        refLeft = reference->getLeftBoundary();
        refRight = reference->getRightBoundary();
        refBottom = reference->getBottomBoundary();
        refTop = reference->getTopBoundary();
        refSize = reference->getContentSize();
    }

    float& x = _finalPositionX;
    float& y = _finalPositionY;
    // Adding anchor times size puts the widget's left or bottom edge on a line; subtracting (1 -
    // anchor) times size puts its right or top edge there. With W 200, w 40 and anchor.x 0.25,
    // PARENT_TOP_RIGHT gives x = 200 - 30 = 170, so the widget spans 160 to 200.
    switch (align) {
    case Align::NONE:
    case Align::PARENT_TOP_LEFT:
        x = anchor.x * w;
        y = H - (1.0f - anchor.y) * h;
        break;
    case Align::PARENT_TOP_CENTER_HORIZONTAL:
        x = W / 2.0f - (0.5f - anchor.x) * w;
        y = H - (1.0f - anchor.y) * h;
        break;
    case Align::PARENT_TOP_RIGHT:
        x = W - (1.0f - anchor.x) * w;
        y = H - (1.0f - anchor.y) * h;
        break;
    case Align::PARENT_LEFT_CENTER_VERTICAL:
        x = anchor.x * w;
        y = H / 2.0f - (0.5f - anchor.y) * h;
        break;
    case Align::CENTER_IN_PARENT:
        x = W / 2.0f - (0.5f - anchor.x) * w;
        y = H / 2.0f - (0.5f - anchor.y) * h;
        break;
    case Align::PARENT_RIGHT_CENTER_VERTICAL:
        x = W - (1.0f - anchor.x) * w;
        y = H / 2.0f - (0.5f - anchor.y) * h;
        break;
    case Align::PARENT_LEFT_BOTTOM:
        x = anchor.x * w;
        y = anchor.y * h;
        break;
    case Align::PARENT_BOTTOM_CENTER_HORIZONTAL:
        x = W / 2.0f - (0.5f - anchor.x) * w;
        y = anchor.y * h;
        break;
    case Align::PARENT_RIGHT_BOTTOM:
        x = W - (1.0f - anchor.x) * w;
        y = anchor.y * h;
        break;
    case Align::LOCATION_ABOVE_LEFTALIGN:
        x = refLeft + anchor.x * w;
        y = refTop + anchor.y * h;
        break;
    case Align::LOCATION_ABOVE_CENTER:
        // Middle on middle: refLeft 100, reference width 60, w 20 and anchor 0 give 100 + 30 + 0 -
        // 10 = 120, so both middles lie at 130.
        x = refLeft + refSize.width / 2.0f + anchor.x * w - w / 2.0f;
        y = refTop + anchor.y * h;
        break;
    case Align::LOCATION_ABOVE_RIGHTALIGN:
        x = refRight - (1.0f - anchor.x) * w;
        y = refTop + anchor.y * h;
        break;
    case Align::LOCATION_LEFT_OF_TOPALIGN:
        x = refLeft - (1.0f - anchor.x) * w;
        y = refTop - (1.0f - anchor.y) * h;
        break;
    case Align::LOCATION_LEFT_OF_CENTER:
        x = refLeft - (1.0f - anchor.x) * w;
        y = refBottom + refSize.height / 2.0f + anchor.y * h - h / 2.0f;
        break;
    case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
        x = refLeft - (1.0f - anchor.x) * w;
        y = refBottom + anchor.y * h;
        break;
    case Align::LOCATION_RIGHT_OF_TOPALIGN:
        x = refRight + anchor.x * w;
        y = refTop - (1.0f - anchor.y) * h;
        break;
    case Align::LOCATION_RIGHT_OF_CENTER:
        x = refRight + anchor.x * w;
        y = refBottom + refSize.height / 2.0f + anchor.y * h - h / 2.0f;
        break;
    case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
        x = refRight + anchor.x * w;
        y = refBottom + anchor.y * h;
        break;
    case Align::LOCATION_BELOW_LEFTALIGN:
        x = refLeft + anchor.x * w;
        y = refBottom - (1.0f - anchor.y) * h;
        break;
    case Align::LOCATION_BELOW_CENTER:
        x = refLeft + refSize.width / 2.0f + anchor.x * w - w / 2.0f;
        y = refBottom - (1.0f - anchor.y) * h;
        break;
    case Align::LOCATION_BELOW_RIGHTALIGN:
        x = refRight - (1.0f - anchor.x) * w;
        y = refBottom - (1.0f - anchor.y) * h;
        break;
    default:
        break; // codes past 21 stay at the origin
    }
    return true;
}

// Pushes the base position away from the edges it was aligned to; a centred axis takes no margin.
// Beside a sibling the facing side counts: a widget left of it uses its own right margin, so x 90
// with margin 5 becomes 85. The sibling's own margins are not read.
void RelativeLayoutManager::calculateFinalPositionWithRelativeAlign() {
    using Align = RelativeLayoutParameter::RelativeAlign;
    const RelativeLayoutParameter* parameter = relativeParameterOf(_widget);
    const Margin& m = parameter->getMargin();
    float& x = _finalPositionX;
    float& y = _finalPositionY;
    switch (parameter->getAlign()) {
    case Align::NONE:
    case Align::PARENT_TOP_LEFT:
    case Align::LOCATION_RIGHT_OF_TOPALIGN:
    case Align::LOCATION_BELOW_LEFTALIGN:
        x += m.left;
        y -= m.top;
        break;
    case Align::PARENT_TOP_CENTER_HORIZONTAL:
    case Align::LOCATION_BELOW_CENTER:
        y -= m.top;
        break;
    case Align::PARENT_TOP_RIGHT:
    case Align::LOCATION_LEFT_OF_TOPALIGN:
    case Align::LOCATION_BELOW_RIGHTALIGN:
        x -= m.right;
        y -= m.top;
        break;
    case Align::PARENT_LEFT_CENTER_VERTICAL:
    case Align::LOCATION_RIGHT_OF_CENTER:
        x += m.left;
        break;
    case Align::PARENT_RIGHT_CENTER_VERTICAL:
    case Align::LOCATION_LEFT_OF_CENTER:
        x -= m.right;
        break;
    case Align::PARENT_LEFT_BOTTOM:
    case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
    case Align::LOCATION_ABOVE_LEFTALIGN:
        x += m.left;
        y += m.bottom;
        break;
    case Align::PARENT_BOTTOM_CENTER_HORIZONTAL:
    case Align::LOCATION_ABOVE_CENTER:
        y += m.bottom;
        break;
    case Align::PARENT_RIGHT_BOTTOM:
    case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
    case Align::LOCATION_ABOVE_RIGHTALIGN:
        x -= m.right;
        y += m.bottom;
        break;
    default:
        break; // the centre of the parent, and codes past 21, ignore the margins
    }
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout) {
    getAllWidgets(layout);
    // A pass that places nothing changes nothing for the next, so n widgets need at most n passes.
    // If C names B and B names A, the child order C, B, A takes three passes, while A, B, C is
    // done in one.
    const int passes = _unlayoutChildCount;
    for (int pass = 0; pass < passes; ++pass) {
        // A copy: placing a widget runs its setPosition, which may change the layout's children.
        const RefVector<Widget*> widgets(_widgetChildren);
        for (Widget* widget : widgets) {
            RelativeLayoutParameter* parameter = relativeParameterOf(widget);
            if (parameter == nullptr || parameter->isPlaced()) {
                continue;
            }
            _widget = widget;
            if (!calculateFinalPositionWithRelativeWidget(layout)) {
                continue;
            }
            calculateFinalPositionWithRelativeAlign();
            widget->setPositionXY(_finalPositionX, _finalPositionY);
            // Set only after the move, because widgets later in this same pass may now read the
            // new boundaries.
            parameter->setPlaced(true);
        }
    }
    // The list has to last until here, as getRelativeWidget searches it in every pass; after this
    // the manager refers to no widget.
    _widget = nullptr;
    _relativeWidgetLP = nullptr;
    _widgetChildren.clear();
}

} // namespace tessel::ui
