// Focus moves of a layout: along its axis among the children, into nested layouts (to the child nearest
// to or farthest from where focus was), and out to the enclosing layout at the ends.
#include <cfloat>
#include <cmath>

#include "ui/Layout.h"

namespace tessel::ui {

namespace {

bool isLinear(const Layout* layout, Layout::Type type) {
    return layout->getLayoutType() == type;
}

/// Distances are compared as whole points, as the nearest and farthest searches of nested layouts do.
float truncated(float distance) {
    return std::trunc(distance);
}

} // namespace

// The searches read -1 as "not one of my children", which covers null too.
int Layout::indexOfChild(Node* child) const {
    return child != nullptr ? int(_children.getIndex(child)) : -1;
}

Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    // Focus is coming down into this layout, either because another layout set the flag before
    // calling or because the layout itself is focused. Otherwise the call is a move along or out
    // of this layout, starting at current.
    if (_isFocusPassing || isFocused()) {
        auto* parentLayout = dynamic_cast<Layout*>(_parent);
        // The flag holds for one call. Left set, it would send the next ordinary move down into
        // the children instead of along the axis.
        _isFocusPassing = false;
        if (_passFocusToChild) {
            Widget* widget = passFocusToChild(direction, current);
            if (widget == nullptr) {
                return nullptr;
            }
            if (dynamic_cast<Layout*>(widget) != nullptr && parentLayout != nullptr) {
                parentLayout->_isFocusPassing = true;
                return parentLayout->findNextFocusedWidget(direction, this);
            }
            return widget;
        }
        if (parentLayout == nullptr) {
            return this;
        }
        parentLayout->_isFocusPassing = true;
        return parentLayout->findNextFocusedWidget(direction, this);
    }
    if (current == nullptr) {
        return nullptr;
    }
    // A move starts from the focused widget or from a layout passing the move on; for another
    // widget nothing changes.
    if (!current->isFocused() && dynamic_cast<Layout*>(current) == nullptr) {
        return current;
    }

    const bool vertical = isLinear(this, Type::VERTICAL);
    const bool horizontal = isLinear(this, Type::HORIZONTAL);
    // Absolute and relative layouts have no axis to step along, so focus stays where it is.
    if (!vertical && !horizontal) {
        return current;
    }
    // In a vertical layout UP steps back and DOWN steps on, while LEFT and RIGHT cross the axis
    // and make both flags false; a horizontal layout swaps the roles.
    const bool backwards = vertical ? direction == FocusDirection::UP : direction == FocusDirection::LEFT;
    const bool forwards = vertical ? direction == FocusDirection::DOWN : direction == FocusDirection::RIGHT;
    if (backwards) {
        return getPreviousFocusedWidget(direction, current);
    }
    if (forwards) {
        return getNextFocusedWidget(direction, current);
    }
    // Across the axis: out to the enclosing layout, unless this is the end of everything.
    if (isLastWidgetInContainer(this, direction) && !isAncestorLoopingFocus(current, direction)) {
        return current;
    }
    return Widget::findNextFocusedWidget(direction, this);
}

bool Layout::hasFocusEnabledChild() const {
    for (Node* child : _children) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget != nullptr && widget->isFocusEnabled()) {
            return true;
        }
    }
    return false;
}

Widget* Layout::findChildWidgetByIndex(size_t index) {
    const size_t count = _children.size();
    // Starts at the index and wraps, so with children node, A, node and index 2 the order tried is
    // 2, 0, 1 and A is found. An index past the end is folded back by the remainder, and with no
    // children the loop never runs, so there is no division by zero.
    for (size_t step = 0; step < count; ++step) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at((index + step) % count))) {
            return widget;
        }
    }
    return nullptr;
}

Widget* Layout::keptFocus(Widget* current) const {
    // The walk may have moved current on to a widget that refused focus, so for a plain widget the
    // answer is the one that really holds focus.
    return dynamic_cast<Layout*>(current) != nullptr ? current : s_focusedWidget;
}

Widget* Layout::focusPastContainerEnd(FocusDirection direction, Widget* current) {
    // Focus leaves this layout when there is somewhere to go: a further sibling of some linear
    // layout above, or a layout above that loops along this direction.
    if (!isLastWidgetInContainer(current, direction) || isAncestorLoopingFocus(this, direction)) {
        // The qualified name matters: a plain call would come back into this class's override
        // instead of the base search.
        return Widget::findNextFocusedWidget(direction, this);
    }
    return keptFocus(current);
}

Widget* Layout::passFocus(FocusDirection direction, Widget* current, Widget* taken) {
    // A layout taking focus hands it on to its own first candidate.
    if (auto* layout = dynamic_cast<Layout*>(taken)) {
        // The flag makes the call below go down into the layout's children. No event is sent at
        // this level, because the layout that finally picks a plain widget sends it.
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, taken);
    return taken;
}

Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current) {
    // Each refused candidate becomes current, and wrapping lookups can bring the same ones round
    // again, so the passes are bounded: 5 at most for 3 children.
    for (size_t guard = 0; guard <= _children.size() + 1; ++guard) {
        const int index = indexOfChild(current);
        // When current is not a child here, the search begins at the first child.
        const size_t candidateIndex = index < 0 ? 0 : size_t(index) + 1;
        Widget* taken = nullptr;
        if (candidateIndex < _children.size()) {
            Widget* candidate = findChildWidgetByIndex(candidateIndex);
            if (candidate == nullptr) {
                return current;
            }
            if (!candidate->isFocusEnabled()) {
                current = candidate;
                continue;
            }
            taken = candidate;
        } else if (!_loopFocus) {
            return focusPastContainerEnd(direction, current);
        } else {
            // Checked before wrapping round, since without a child that accepts focus there is
            // nothing to wrap to.
            if (!hasFocusEnabledChild()) {
                return keptFocus(current);
            }
            Widget* first = findChildWidgetByIndex(0);
            if (first == nullptr) {
                return current;
            }
            if (!first->isFocusEnabled()) {
                current = first;
                continue;
            }
            taken = first;
        }
        return passFocus(direction, current, taken);
    }
    return current; // every candidate refused focus
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current) {
    for (size_t guard = 0; guard <= _children.size() + 1; ++guard) {
        const int index = indexOfChild(current);
        Widget* taken = nullptr;
        // Index 0 and -1 both fall through to the end handling below: nothing lies before the
        // first child, nor before a widget that is not a child.
        if (index > 0) {
            // Backwards: the first widget at or before the index.
            Widget* candidate = nullptr;
            // Scans backwards itself because findChildWidgetByIndex scans forwards. With children
            // A, B, node, C and focus on C, a forward lookup from index 2 would return C again,
            // while this finds B.
            for (int i = index - 1; i >= 0 && candidate == nullptr; --i) {
                candidate = dynamic_cast<Widget*>(_children.at(size_t(i)));
            }
            if (candidate == nullptr) {
                candidate = findChildWidgetByIndex(size_t(index - 1));
            }
            if (candidate == nullptr) {
                return current;
            }
            if (!candidate->isFocusEnabled()) {
                current = candidate;
                continue;
            }
            taken = candidate;
        } else if (!_loopFocus) {
            return focusPastContainerEnd(direction, current);
        } else {
            if (!hasFocusEnabledChild()) {
                return keptFocus(current);
            }
            Widget* last = nullptr;
            // Counts from the size down and reads i - 1, so the unsigned index never goes below 0.
            for (size_t i = _children.size(); i > 0 && last == nullptr; --i) {
                last = dynamic_cast<Widget*>(_children.at(i - 1));
            }
            if (last == nullptr) {
                return current;
            }
            if (!last->isFocusEnabled()) {
                current = last;
                continue;
            }
            taken = last;
        }
        return passFocus(direction, current, taken);
    }
    return current;
}

bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const {
    // Climbs one layout at a time, and each linear layout has a say only along its own axis. For
    // RIGHT, the last widget of a row passes, and the row's place in a column above it is not
    // tested.
    for (Widget* node = widget; node != nullptr;) {
        auto* parent = dynamic_cast<Layout*>(node->getParent());
        if (parent == nullptr) {
            // A parent that is not a layout, or no parent, ends the chain: no level below it had a
            // further sibling.
            return true;
        }
        const RefVector<Node*>& siblings = parent->getChildren();
        const int index = int(siblings.getIndex(node));
        const int last = int(siblings.size()) - 1;
        switch (parent->getLayoutType()) {
        case Type::HORIZONTAL:
            if (direction == FocusDirection::LEFT && index != 0) {
                return false;
            }
            if (direction == FocusDirection::RIGHT && index != last) {
                return false;
            }
            break;
        case Type::VERTICAL:
            if (direction == FocusDirection::UP && index != 0) {
                return false;
            }
            if (direction == FocusDirection::DOWN && index != last) {
                return false;
            }
            break;
        default:
            // Without an order among the children there is no end to be at, so the caller looks
            // further out.
            return false;
        }
        node = parent;
    }
    return true;
}

bool Layout::isAncestorLoopingFocus(Widget* widget, FocusDirection direction) const {
    for (Node* node = widget != nullptr ? widget->getParent() : nullptr; node != nullptr;
         node = node->getParent()) {
        auto* layout = dynamic_cast<Layout*>(node);
        if (layout == nullptr) {
            // The chain of layouts must be unbroken: a parent of another kind stops the search,
            // even if a looping layout lies above it.
            return false;
        }
        if (!layout->isLoopFocus()) {
            continue;
        }
        switch (layout->getLayoutType()) {
        case Type::VERTICAL:
            if (direction == FocusDirection::UP || direction == FocusDirection::DOWN) {
                return true;
            }
            // Loops across the asked direction, so it does not count, but a layout higher up still
            // may.
            break;
        case Type::HORIZONTAL:
            if (direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT) {
                return true;
            }
            break;
        default:
            return false;
        }
    }
    return false;
}

Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current) {
    if (!hasFocusEnabledChild()) {
        return this;
    }
    // Distances are measured from the widget that holds focus, not from current, because passFocus
    // hands in the layout itself as current.
    Widget* previous = s_focusedWidget;
    // Must run before the callback is read, since it installs the nearest or farthest search for
    // this move.
    findProperSearchingFunctor(direction, previous);
    const int index = onPassFocusToChild ? onPassFocusToChild(direction, previous) : 0;
    // A negative index counts as 0, and so does having no callback. The child found is not asked
    // again whether it accepts focus, so the callback has to return one that does.
    Widget* child = findChildWidgetByIndex(size_t(index < 0 ? 0 : index));
    if (child == nullptr) {
        return this;
    }
    if (auto* layout = dynamic_cast<Layout*>(child)) {
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, child);
    return child;
}

void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget) {
    if (baseWidget == nullptr) {
        return;
    }
    Widget* firstWidget = findFirstNonLayoutWidget();
    if (firstWidget == nullptr) {
        return; // nothing to compare with: the search callback stays as it is
    }
    // Compares where focus is with the first plain widget below, to tell a move towards this
    // layout from one that wraps round to it. Going RIGHT from x 100 to a first widget at 300
    // takes the nearest child; from x 500 to one at 100 it takes the farthest, which enters at the
    // left end.
    const Vec2 base = getWorldCenterPoint(baseWidget);
    const Vec2 first = getWorldCenterPoint(firstWidget);
    bool nearest = true;
    switch (direction) {
    case FocusDirection::LEFT:
        nearest = base.x > first.x;
        break;
    case FocusDirection::RIGHT:
        nearest = !(base.x > first.x);
        break;
    case FocusDirection::UP:
        nearest = base.y < first.y;
        break;
    case FocusDirection::DOWN:
        nearest = base.y > first.y;
        break;
    }
    if (nearest) {
        // The lambda captures this, so it searches this layout's children and must not outlive the
        // layout.
        onPassFocusToChild = [this](FocusDirection d, Widget* w) {
            return findNearestChildWidgetIndex(d, w);
        };
    } else {
        onPassFocusToChild = [this](FocusDirection d, Widget* w) {
            return findFarthestChildWidgetIndex(d, w);
        };
    }
}

int Layout::findFirstFocusEnabledWidgetIndex() {
    for (size_t i = 0; i < _children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(_children.at(i));
        if (widget != nullptr && widget->isFocusEnabled()) {
            return int(i);
        }
    }
    // Also the answer when no child accepts focus; passFocusToChild rules that case out before it
    // searches.
    return 0;
}

int Layout::findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget) {
    // There is no other place to measure from, so order decides instead of distance.
    if (baseWidget == nullptr || baseWidget == this) {
        return findFirstFocusEnabledWidgetIndex();
    }
    if (int(direction) < 0 || int(direction) > 3) {
        return 0;
    }
    const Vec2 base = getWorldCenterPoint(baseWidget);
    float best = FLT_MAX;
    int found = 0;
    for (size_t i = 0; i < _children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(_children.at(i));
        if (widget == nullptr || !widget->isFocusEnabled()) {
            continue;
        }
        float distance = 0.0f;
        if (auto* layout = dynamic_cast<Layout*>(widget)) {
            // Comes back in whole points, while a direct child is measured exactly. With 10.8
            // inside a nested layout and 10.6 for a direct child, 10 is less than 10.6 and the
            // nested layout is chosen.
            distance = layout->calculateNearestDistance(baseWidget);
        } else {
            distance = getWorldCenterPoint(widget).distance(base);
        }
        // The strict test keeps the earlier child on a tie. It also passes over a nested layout
        // with nothing to focus, whose distance is FLT_MAX.
        if (distance < best) {
            best = distance;
            found = int(i);
        }
    }
    return found;
}

int Layout::findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget) {
    if (baseWidget == nullptr || baseWidget == this) {
        return findFirstFocusEnabledWidgetIndex();
    }
    if (int(direction) < 0 || int(direction) > 3) {
        return 0;
    }
    const Vec2 base = getWorldCenterPoint(baseWidget);
    // Mirrors the nearest search with the lowest start value, so that even a distance of 0 counts
    // as an improvement.
    float best = -FLT_MAX;
    int found = 0;
    for (size_t i = 0; i < _children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(_children.at(i));
        if (widget == nullptr || !widget->isFocusEnabled()) {
            continue;
        }
        float distance = 0.0f;
        if (auto* layout = dynamic_cast<Layout*>(widget)) {
            distance = layout->calculateFarthestDistance(baseWidget);
        } else {
            distance = getWorldCenterPoint(widget).distance(base);
        }
        if (distance > best) {
            best = distance;
            found = int(i);
        }
    }
    return found;
}

float Layout::calculateNearestDistance(Widget* baseWidget) {
    const Vec2 base = getWorldCenterPoint(baseWidget);
    float best = FLT_MAX;
    for (Node* child : _children) {
        float distance = FLT_MAX;
        // Goes down through nested layouts to the plain widgets and measures only those that
        // accept focus; a layout's own centre does not count here.
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            distance = layout->calculateNearestDistance(baseWidget);
        } else if (auto* widget = dynamic_cast<Widget*>(child);
                   widget != nullptr && widget->isFocusEnabled()) {
            distance = truncated(getWorldCenterPoint(widget).distance(base));
        } else {
            continue;
        }
        if (distance < best) {
            best = distance;
        }
    }
    // Still FLT_MAX when nothing below accepts focus, which makes this layout lose each comparison
    // in the caller.
    return best;
}

float Layout::calculateFarthestDistance(Widget* baseWidget) {
    const Vec2 base = getWorldCenterPoint(baseWidget);
    float best = -FLT_MAX;
    for (Node* child : _children) {
        float distance = -FLT_MAX;
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            distance = layout->calculateFarthestDistance(baseWidget);
        } else if (auto* widget = dynamic_cast<Widget*>(child);
                   widget != nullptr && widget->isFocusEnabled()) {
            distance = truncated(getWorldCenterPoint(widget).distance(base));
        } else {
            continue;
        }
        if (distance > best) {
            best = distance;
        }
    }
    // Still -FLT_MAX when nothing below accepts focus, so the caller's greater-than test skips
    // this layout.
    return best;
}

Widget* Layout::findFirstNonLayoutWidget() {
    for (Node* child : _children) {
        // A nested layout without plain widgets does not end the search; the next child is tried.
        // Focus is not asked about, because the result serves only as a position to compare with.
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            if (Widget* found = layout->findFirstNonLayoutWidget()) {
                return found;
            }
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            return widget;
        }
    }
    return nullptr;
}

Vec2 Layout::getWorldCenterPoint(Widget* widget) const {
    auto* layout = dynamic_cast<Layout*>(widget);
    // A layout is measured by what it holds, so its centre follows its children even when its own
    // content size differs. The widget must not be null.
    const Size size = layout != nullptr ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f));
}

Size Layout::getLayoutAccumulatedSize() const {
    Size size;
    // Counts the plain widgets among the direct children, whose number divides the summed size
    // across the axis below.
    int widgetCount = 0;
    for (Node* child : _children) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            size = size + layout->getLayoutAccumulatedSize();
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            ++widgetCount;
            Margin margin;
            if (const LayoutParameter* parameter = widget->getLayoutParameter()) {
                margin = parameter->getMargin();
            }
            // Margins count half: 10 on the left and 10 on the right add 10 to the width.
            size = size + widget->getContentSize() +
                   Size(margin.left + margin.right, margin.top + margin.bottom) * 0.5f;
        }
    }
    // Without widgets that are not layouts there is nothing to share out.
    if (widgetCount > 0) {
        const float n = float(widgetCount);
        if (_layoutType == Type::VERTICAL) {
            // Leaves the sum divided by n, an average across the axis. Three widgets of 100 x 20
            // without margins in a column sum to 300 x 60, and 300 - 2 * 300 / 3 = 100 gives 100 x
            // 60. Other layout types keep both sums.
            size.width -= (n - 1.0f) * size.width / n;
        } else if (_layoutType == Type::HORIZONTAL) {
            size.height -= (n - 1.0f) * size.height / n;
        }
    }
    return size;
}

} // namespace tessel::ui
