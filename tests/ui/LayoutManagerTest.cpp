// The three managers place widget children by their parameters, once, at the layout's next arrangement.
#include "ui/LayoutManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "2d/NodeTestSupport.h"
#include "ui/Layout.h"
#include "ui/LayoutParameter.h"

namespace tessel::ui {
namespace {

using test::NodeTest;
using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

// Builds a layout of one type, adds widgets of known size, sets their parameters and compares the
// positions after an arrangement with values worked out by hand. The layout's type decides which
// kind of parameter a child has, so a child is added before its parameter is fetched and changed.
// Forcing the arrangement makes those later changes count. Expected positions are centres, because
// the widgets are anchored at (0.5, 0.5), and y grows upwards.
Widget* sizedWidget(float w, float h) {
    Widget* widget = Widget::create();
    widget->setIgnoreSize(false);
    widget->setContentSize(Size(w, h));
    return widget;
}

// The type is set before any child comes in, since the children's parameters have to match it.
Layout* layoutOf(Layout::Type type, float w, float h) {
    Layout* layout = Layout::create();
    layout->setLayoutType(type);
    layout->setContentSize(Size(w, h));
    return layout;
}

// Gives null when the widget has no parameter or one of the other kind. The tests use the result
// unchecked, so the widget must already be in a vertical or horizontal layout.
LinearLayoutParameter* linear(Widget* widget) {
    return dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter());
}

// The same for children of a relative layout.
RelativeLayoutParameter* relative(Widget* widget) {
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

class LayoutManagers : public NodeTest {};

TEST_F(LayoutManagers, AVerticalLayoutStacksFromTheTopWithTheMarginsOfEachChild) {
    struct Row {
        const char* name;
        Margin first;
        Margin second;
        float firstY;
        float secondY;
    };
    // Margins are given as left, top, right, bottom. Without them the centres are at 300 - 50 =
    // 250 and 300 - 100 - 50 = 150. The second's top margin of 10 takes it to 140, and the first's
    // bottom margin of 5 adds to that rather than merging with it, giving 135.
    const Row rows[] = {
        {"no margins", Margin(), Margin(), 250, 150},
        {"the second's top margin moves it down", Margin(), Margin(0, 10, 0, 0), 250, 140},
        {"the first's bottom margin moves the next down", Margin(0, 0, 0, 5), Margin(0, 10, 0, 0), 250, 135},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Layout* layout = layoutOf(Layout::Type::VERTICAL, 200, 300);
        Widget* first = sizedWidget(40, 100);
        Widget* second = sizedWidget(40, 100);
        layout->addChild(first);
        layout->addChild(second);
        linear(first)->setMargin(row.first);
        linear(second)->setMargin(row.second);
        layout->forceDoLayout();
        EXPECT_FLOAT_EQ(first->getPosition().y, row.firstY);
        EXPECT_FLOAT_EQ(second->getPosition().y, row.secondY);
        // With no gravity set, a vertical layout keeps children at its left side: half of the
        // width 40.
        EXPECT_FLOAT_EQ(first->getPosition().x, 20);
        EXPECT_FLOAT_EQ(second->getPosition().x, 20);
    }
}

TEST_F(LayoutManagers, LinearGravitiesPlaceAChildAcrossTheAxis) {
    struct Row {
        const char* name;
        Layout::Type type;
        Gravity gravity;
        Margin margin;
        Vec2 expected;
    };
    // Child 40 x 20, anchor (0.5, 0.5), in a 200 x 100 layout.
    const Row rows[] = {
        {"vertical right", Layout::Type::VERTICAL, Gravity::RIGHT, Margin(), Vec2(180, 90)},
        {"vertical centre", Layout::Type::VERTICAL, Gravity::CENTER_HORIZONTAL, Margin(5, 0, 0, 0),
         Vec2(105, 90)},
        {"horizontal top", Layout::Type::HORIZONTAL, Gravity::NONE, Margin(), Vec2(20, 90)},
        {"horizontal bottom takes the top margin off", Layout::Type::HORIZONTAL, Gravity::BOTTOM,
         Margin(0, 10, 0, 0), Vec2(20, 0)},
        {"horizontal centre", Layout::Type::HORIZONTAL, Gravity::CENTER_VERTICAL, Margin(), Vec2(20, 50)},
    };
    // Gravity acts across the stacking direction only. To the right, x is 200 - 20 = 180; centred
    // with a left margin of 5 it is 100 + 5 = 105; and y stays 100 - 10 = 90 in both, as the first
    // place from the top. In a horizontal layout no gravity means the top, and the vertical centre
    // is 100 / 2 = 50.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Layout* layout = layoutOf(row.type, 200, 100);
        Widget* child = sizedWidget(40, 20);
        layout->addChild(child);
        linear(child)->setGravity(row.gravity);
        linear(child)->setMargin(row.margin);
        layout->forceDoLayout();
        EXPECT_FLOAT_EQ(child->getPosition().x, row.expected.x);
        EXPECT_FLOAT_EQ(child->getPosition().y, row.expected.y);
    }
}

TEST_F(LayoutManagers, AHorizontalLayoutStartsEachChildAfterThePreviousAndItsRightMargin) {
    Layout* layout = layoutOf(Layout::Type::HORIZONTAL, 300, 100);
    Widget* first = sizedWidget(50, 20);
    Widget* second = sizedWidget(30, 20);
    layout->addChild(first);
    layout->addChild(second);
    linear(first)->setMargin(Margin(0, 0, 7, 0));
    layout->forceDoLayout();
    EXPECT_FLOAT_EQ(first->getPosition().x, 25);
    // The first child's width, its right margin, then half of the second's own width: 72.
    EXPECT_FLOAT_EQ(second->getPosition().x, 50 + 7 + 15);
}

TEST_F(LayoutManagers, ChildrenArePlacedAtTheNextArrangementNotWhenAdded) {
    Layout* layout = layoutOf(Layout::Type::VERTICAL, 100, 300);
    Widget* child = sizedWidget(10, 100);
    child->setPositionXY(1, 2);
    layout->addChild(child);
    EXPECT_FLOAT_EQ(child->getPosition().y, 2) << "adding only asks for an arrangement";
    layout->doLayout();
    EXPECT_FLOAT_EQ(child->getPosition().y, 250);
    // Moving a child by hand does not ask for a new arrangement, so the second call has nothing to
    // do and leaves the child there. The first call placed it at 300 - 50 = 250 because adding it
    // had asked for one.
    child->setPositionXY(1, 2);
    layout->doLayout();
    EXPECT_FLOAT_EQ(child->getPosition().y, 2) << "nothing changed since, so nothing is placed again";
}

TEST_F(LayoutManagers, RelativeAlignCodesPlaceAgainstTheLayoutWithTheirMargins) {
    struct Row {
        Align align;
        Vec2 expected;
    };
    // Child 20 x 10, anchor (0.5, 0.5), margins (1, 2, 3, 4), layout 100 x 50.
    const Row rows[] = {
        {Align::NONE, Vec2(11, 43)},
        {Align::PARENT_TOP_LEFT, Vec2(11, 43)},
        {Align::PARENT_TOP_CENTER_HORIZONTAL, Vec2(50, 43)},
        {Align::PARENT_TOP_RIGHT, Vec2(87, 43)},
        {Align::PARENT_LEFT_CENTER_VERTICAL, Vec2(11, 25)},
        {Align::CENTER_IN_PARENT, Vec2(50, 25)},
        {Align::PARENT_RIGHT_CENTER_VERTICAL, Vec2(87, 25)},
        {Align::PARENT_LEFT_BOTTOM, Vec2(11, 9)},
        {Align::PARENT_BOTTOM_CENTER_HORIZONTAL, Vec2(50, 9)},
        {Align::PARENT_RIGHT_BOTTOM, Vec2(87, 9)},
        {Align(22), Vec2(0, 0)},
    };
    // Left gives x = 1 + 10 = 11 and right 100 - 3 - 10 = 87; top gives y = 50 - 2 - 5 = 43 and
    // bottom 4 + 5 = 9. A centred axis ignores the margins and gives 50 or 25. The value cast from
    // 22 ends at (0, 0), with neither margin nor half size added.
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.align));
        Layout* layout = layoutOf(Layout::Type::RELATIVE, 100, 50);
        Widget* child = sizedWidget(20, 10);
        layout->addChild(child);
        relative(child)->setAlign(row.align);
        relative(child)->setMargin(Margin(1, 2, 3, 4));
        layout->forceDoLayout();
        EXPECT_FLOAT_EQ(child->getPosition().x, row.expected.x);
        EXPECT_FLOAT_EQ(child->getPosition().y, row.expected.y);
    }
}

TEST_F(LayoutManagers, RelativeChildrenWaitForTheSiblingTheyArePlacedAgainst) {
    struct Row {
        Align align;
        Vec2 expected;
    };
    // A: 40 x 20 at the layout's centre (100, 50) of 200 x 100; B: 10 x 10, margins (1, 2, 3, 4).
    const Row rows[] = {
        {Align::LOCATION_ABOVE_LEFTALIGN, Vec2(86, 69)},
        {Align::LOCATION_ABOVE_CENTER, Vec2(100, 69)},
        {Align::LOCATION_ABOVE_RIGHTALIGN, Vec2(112, 69)},
        {Align::LOCATION_LEFT_OF_TOPALIGN, Vec2(72, 53)},
        {Align::LOCATION_LEFT_OF_CENTER, Vec2(72, 50)},
        {Align::LOCATION_LEFT_OF_BOTTOMALIGN, Vec2(72, 49)},
        {Align::LOCATION_RIGHT_OF_TOPALIGN, Vec2(126, 53)},
        {Align::LOCATION_RIGHT_OF_CENTER, Vec2(126, 50)},
        {Align::LOCATION_RIGHT_OF_BOTTOMALIGN, Vec2(126, 49)},
        {Align::LOCATION_BELOW_LEFTALIGN, Vec2(86, 33)},
        {Align::LOCATION_BELOW_CENTER, Vec2(100, 33)},
        {Align::LOCATION_BELOW_RIGHTALIGN, Vec2(112, 33)},
    };
    // A spans x 80..120 and y 40..60. Above it, B's centre is at y = 60 + 4 + 5 = 69, and below at
    // 40 - 2 - 5 = 33; to the left x = 80 - 3 - 5 = 72, to the right 120 + 1 + 5 = 126. Aligned
    // sides also use B's margin, as in 80 + 1 + 5 = 86 for the left, but centring uses none.
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.align));
        Layout* layout = layoutOf(Layout::Type::RELATIVE, 200, 100);
        Widget* b = sizedWidget(10, 10);
        Widget* a = sizedWidget(40, 20);
        layout->addChild(b); // before its reference: placed in the second pass
        layout->addChild(a);
        relative(a)->setAlign(Align::CENTER_IN_PARENT);
        // The reference goes by this name in the parameter, not by a pointer or the widget's own
        // name, so the two strings must be equal.
        relative(a)->setRelativeName("a");
        relative(b)->setAlign(row.align);
        relative(b)->setRelativeToWidgetName("a");
        relative(b)->setMargin(Margin(1, 2, 3, 4));
        layout->forceDoLayout();
        EXPECT_FLOAT_EQ(b->getPosition().x, row.expected.x);
        EXPECT_FLOAT_EQ(b->getPosition().y, row.expected.y);
    }
}

TEST_F(LayoutManagers, ACycleOfReferencesLeavesItsMembersWhereTheyWere) {
    Layout* layout = layoutOf(Layout::Type::RELATIVE, 200, 100);
    Widget* a = sizedWidget(10, 10);
    Widget* b = sizedWidget(10, 10);
    layout->addChild(a);
    layout->addChild(b);
    a->setPositionXY(3, 4);
    b->setPositionXY(5, 6);
    relative(a)->setRelativeName("a");
    relative(a)->setRelativeToWidgetName("b");
    relative(a)->setAlign(Align::LOCATION_BELOW_CENTER);
    relative(b)->setRelativeName("b");
    relative(b)->setRelativeToWidgetName("a");
    relative(b)->setAlign(Align::LOCATION_ABOVE_CENTER);
    // Each of the two waits for the other to be placed, so neither can go first. The arrangement
    // has to end all the same, and the start positions differ from any aligned result, so a move
    // would be seen.
    layout->forceDoLayout();
    EXPECT_FLOAT_EQ(a->getPosition().x, 3);
    EXPECT_FLOAT_EQ(b->getPosition().y, 6);
}

TEST_F(LayoutManagers, ParametersCloneTheirKindAndValuesButNotThePlacedFlag) {
    RelativeLayoutParameter* parameter = RelativeLayoutParameter::create();
    parameter->setAlign(Align::LOCATION_BELOW_CENTER);
    parameter->setRelativeName("me");
    parameter->setRelativeToWidgetName("you");
    parameter->setMargin(Margin(1, 2, 3, 4));
    // The flag records progress within an arrangement and is no setting of the child. It is set
    // here so that a clone copying it would be caught; a new parameter might be unplaced anyway.
    parameter->setPlaced(true);
    auto* copy = dynamic_cast<RelativeLayoutParameter*>(parameter->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getAlign(), Align::LOCATION_BELOW_CENTER);
    EXPECT_EQ(copy->getRelativeName(), "me");
    EXPECT_EQ(copy->getRelativeToWidgetName(), "you");
    EXPECT_EQ(copy->getMargin(), Margin(1, 2, 3, 4));
    EXPECT_FALSE(copy->isPlaced());
}

} // namespace
} // namespace tessel::ui
