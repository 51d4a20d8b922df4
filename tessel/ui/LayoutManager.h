// The three arrangements of a layout's widget children: a column from the top, a row from the left, and
// placement against the layout or a named sibling. A manager is made for one arrangement and dropped;
// it only moves children (one setPosition each), never resizes them.
#pragma once

#include "base/Ref.h"
#include "base/RefVector.h"

namespace tessel::ui {

class LayoutProtocol;
class RelativeLayoutParameter;
class Widget;

class LayoutManager : public Ref {
public:
    /// Places the layout's children whose current parameter is of this manager's kind.
    virtual void doLayout(LayoutProtocol* layout) = 0;

protected:
    LayoutManager() = default;
};

/// Children one below the other from the top edge; the gravity places them across.
class LinearVerticalLayoutManager : public LayoutManager {
public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

protected:
    LinearVerticalLayoutManager() = default;
};

/// Children one after the other from the left edge; the gravity places them across.
class LinearHorizontalLayoutManager : public LayoutManager {
public:
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

protected:
    LinearHorizontalLayoutManager() = default;
};

/// Each child by its align code, against the layout (codes 0 to 9) or against the sibling it names
/// (10 to 21). A child whose sibling is not placed yet waits for a later pass; there are as many passes
/// as widget children, so any chain that resolves at all is resolved, and a cycle leaves its members
/// where they were.
class RelativeLayoutManager : public LayoutManager {
public:
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

protected:
    RelativeLayoutManager() = default;

    /// Collects the widget children and clears the placed flag of their relative parameters.
    void getAllWidgets(LayoutProtocol* layout);
    /// The collected widget whose relative name is the child's relative-to name, or null; its parameter
    /// is remembered for the ready check.
    Widget* getRelativeWidget(Widget* child);
    /// The position before margins; false when the sibling it is placed against is not placed yet.
    bool calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout);
    /// Adds the margins the align code uses.
    void calculateFinalPositionWithRelativeAlign();

    int _unlayoutChildCount = 0;
    RefVector<Widget*> _widgetChildren;
    Widget* _widget = nullptr;
    float _finalPositionX = 0.0f;
    float _finalPositionY = 0.0f;
    RelativeLayoutParameter* _relativeWidgetLP = nullptr;
};

} // namespace tessel::ui
