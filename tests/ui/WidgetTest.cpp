// Widget sizes and positions in points and percents, looks, mirroring, layout parameters, cloning and
// focus, without drawing.
#include "ui/Widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/NodeTestSupport.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventFocus.h"
#include "ui/Layout.h"

namespace tessel::ui {
namespace {

using test::NodeTest;
using Direction = Widget::FocusDirection;

// Counts the look hooks and size changes.
class Recording : public Widget {
public:
    // Follows the usual create pattern: the autorelease pool owns the new widget, so a test may
    // use the plain pointer until the pool is emptied, and has to retain it to keep it longer.
    static Recording* create() {
        auto* widget = new Recording();
        widget->init();
        widget->autorelease();
        return widget;
    }
    int normal = 0;
    int pressed = 0;
    int disabled = 0;
    int sizeChanges = 0;

protected:
    void onPressStateChangedToNormal() override { ++normal; }
    void onPressStateChangedToPressed() override { ++pressed; }
    void onPressStateChangedToDisabled() override { ++disabled; }
    // The base version still runs after the count, so the widget resizes as an ordinary one would.
    void onSizeChanged() override {
        ++sizeChanges;
        Widget::onSizeChanged();
    }
};

// Gives a layout that has entered the scene without a real scene around it. Pair it with leave(),
// which undoes both the entering and the retain.
Layout* runningLayout(float w, float h) {
    Layout* layout = Layout::create();
    layout->setContentSize(Size(w, h));
    layout->retain(); // held by the test while entered; released by leave()
    layout->onEnter();
    return layout;
}

// Exits before releasing: the release may drop the last reference, and the layout must not be
// destroyed while it is still running.
void leave(Layout* layout) {
    layout->onExit();
    layout->release();
}

class WidgetModel : public NodeTest {};

TEST_F(WidgetModel, PercentSizesApplyOnEnteringAndFollowTheParentsResize) {
    Layout* layout = Layout::create();
    layout->setContentSize(Size(640, 960));
    Widget* child = Widget::create();
    child->setIgnoreSize(false);
    child->setSizeType(Widget::SizeType::PERCENT);
    // The percents are set before the layout runs and take effect on entering: 0.5 x 640 = 320 and
    // 0.25 x 960 = 240. Halving the parent later halves both, to 160 and 120, without touching the
    // child.
    child->setSizePercent(Vec2(0.5f, 0.25f));
    layout->addChild(child);
    layout->retain();
    layout->onEnter();
    EXPECT_FLOAT_EQ(child->getContentSize().width, 320);
    EXPECT_FLOAT_EQ(child->getContentSize().height, 240);
    layout->setContentSize(Size(320, 480));
    EXPECT_FLOAT_EQ(child->getContentSize().width, 160);
    EXPECT_FLOAT_EQ(child->getContentSize().height, 120);
    leave(layout);
}

TEST_F(WidgetModel, PositionPercentFollowsTheWidgetParentAndIsZeroUnderAParentOfNoSize) {
    Layout* layout = runningLayout(640, 960);
    Widget* child = Widget::create();
    layout->addChild(child);
    // Setting a position in points also derives the percent from the parent's size: 320 / 640 and
    // 480 / 960 both give 0.5.
    child->setPositionXY(320, 480);
    EXPECT_FLOAT_EQ(child->getPositionPercent().x, 0.5f);
    EXPECT_FLOAT_EQ(child->getPositionPercent().y, 0.5f);
    // One side of zero is enough to make both percents zero, although 100 / 960 could be worked
    // out. This keeps the division by a zero width from happening.
    layout->setContentSize(Size(0, 960));
    child->setPositionXY(100, 100);
    EXPECT_FLOAT_EQ(child->getPositionPercent().x, 0.0f);
    EXPECT_FLOAT_EQ(child->getPositionPercent().y, 0.0f);
    // The other direction multiplies, which is harmless with a zero side: 0.5 x 0 = 0 and 0.5 x
    // 960 = 480.
    child->setPositionPercent(Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(child->getPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(child->getPosition().y, 480.0f);
    leave(layout);
}

TEST_F(WidgetModel, IgnoreSizeKeepsTheAskedSizeForLater) {
    Recording* widget = Recording::create();
    // Creation may already have run the hook, so the test compares with the count at this point
    // instead of zero.
    const int before = widget->sizeChanges;
    widget->setContentSize(widget->getContentSize());
    EXPECT_EQ(widget->sizeChanges, before) << "the same size runs no hook";
    // While the widget ignores its size, the request is stored as the custom size. Switching
    // ignore size off applies the stored 100 x 100 without asking again.
    widget->setContentSize(Size(100, 100));
    EXPECT_FLOAT_EQ(widget->getCustomSize().width, 100);
    widget->setIgnoreSize(false);
    EXPECT_FLOAT_EQ(widget->getContentSize().width, 100);
    EXPECT_FLOAT_EQ(widget->getContentSize().height, 100);
}

TEST_F(WidgetModel, LooksRunTheHooksTheStatesAskFor) {
    Recording* widget = Recording::create();
    // Creation may run look hooks too, so the counts start from zero here.
    widget->normal = widget->pressed = widget->disabled = 0;
    widget->setHighlighted(true);
    widget->setHighlighted(true);
    EXPECT_EQ(widget->pressed, 1) << "an unchanged look runs no hook";
    widget->setHighlighted(false);
    EXPECT_EQ(widget->normal, 1);
    // Disabling also clears bright, which is why the later request for the highlighted look ends
    // in the disabled hook and leaves the pressed count at 1.
    widget->setEnabled(false);
    EXPECT_EQ(widget->disabled, 1);
    EXPECT_FALSE(widget->isBright());
    widget->setHighlighted(true);
    EXPECT_EQ(widget->disabled, 2) << "not bright: the disabled look whatever is asked";
    EXPECT_EQ(widget->pressed, 1);
    // The normal count was 1 after the highlight was removed. Both calls run the hook, the second
    // one without any change of state, and so it reaches 3.
    widget->setBright(true);
    widget->setBright(true);
    EXPECT_EQ(widget->normal, 3) << "bright always runs the normal hook";
}

TEST_F(WidgetModel, MirroringIsTheSignOfTheNodesScale) {
    Widget* widget = Widget::create();
    widget->setScale(2.0f);
    // Mirroring is kept apart from the scale a caller sees: getScaleX still answers 2, while the
    // transform's a, the x factor, becomes -2. Code that reads the scale back and sets it again
    // therefore does not undo the mirroring.
    widget->setFlippedX(true);
    EXPECT_FLOAT_EQ(widget->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(widget->getNodeToParentAffineTransform().a, -2.0f);
    widget->setFlippedX(false);
    EXPECT_FLOAT_EQ(widget->getNodeToParentAffineTransform().a, 2.0f);
}

TEST_F(WidgetModel, OneParameterOfEachKindIsKeptAndTheLastSetIsCurrent) {
    Widget* widget = Widget::create();
    LinearLayoutParameter* first = LinearLayoutParameter::create();
    // Retained so that its reference count can still be read after the widget has let go of it.
    first->retain();
    widget->setLayoutParameter(first);
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    widget->setLayoutParameter(relative);
    EXPECT_EQ(widget->getLayoutParameter(), relative);
    // The linear parameter is still found by its type after the relative one has become current,
    // so parameters of different kinds do not displace each other.
    EXPECT_EQ(widget->getLayoutParameter(LayoutParameter::Type::LINEAR), first);
    const unsigned held = first->getReferenceCount();
    LinearLayoutParameter* second = LinearLayoutParameter::create();
    // The second linear parameter takes the place of the first, and the widget's reference to the
    // first goes, which lowers its count by one.
    widget->setLayoutParameter(second);
    EXPECT_EQ(first->getReferenceCount(), held - 1) << "the replaced one is released";
    EXPECT_EQ(widget->getLayoutParameter(), second);
    // Null is ignored: the current parameter stays and cannot be removed this way.
    widget->setLayoutParameter(nullptr);
    EXPECT_EQ(widget->getLayoutParameter(), second);
    first->release();
}

TEST_F(WidgetModel, ACloneCopiesWidgetChildrenAndPropertiesButNoPlainNodes) {
    Layout* layout = Layout::create();
    layout->setLayoutType(Layout::Type::VERTICAL);
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    layout->setBackGroundColor(ColorRGB{10, 20, 30});
    layout->setContentSize(Size(30, 40));
    Widget* button = Widget::create();
    button->setName("button");
    button->setTag(5);
    button->setFlippedY(true);
    int clicks = 0;
    // The lambda holds clicks by reference, so the original and a copied callback add to the same
    // counter.
    button->addClickEventListener([&clicks](Ref*) { ++clicks; });
    layout->addChild(button);
    layout->addChild(Node::create());

    auto* copy = dynamic_cast<Layout*>(layout->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getChildrenCount(), 1u) << "the plain node is not cloned";
    auto* copiedButton = dynamic_cast<Widget*>(copy->getChildByName("button"));
    ASSERT_NE(copiedButton, nullptr);
    EXPECT_NE(copiedButton, button);
    EXPECT_EQ(copiedButton->getTag(), 5);
    EXPECT_TRUE(copiedButton->isFlippedY());
    // No parameter was given to the button. The vertical layout supplied a linear one when the
    // button was added, and the copy has it as well.
    EXPECT_NE(dynamic_cast<LinearLayoutParameter*>(copiedButton->getLayoutParameter()), nullptr);
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::VERTICAL);
    EXPECT_EQ(copy->getBackGroundColor().g, 20);
    EXPECT_EQ(copy->getClippingType(), Layout::ClippingType::SCISSOR);
    EXPECT_FLOAT_EQ(copy->getContentSize().height, 40);
    // Drives the copy's click directly, without a touch. The counter rises although the listener
    // was added to the original button.
    copiedButton->releaseUpEvent();
    EXPECT_EQ(clicks, 1) << "the click callback is copied";
}

TEST_F(WidgetModel, FocusChangesRunTheGainingWidgetsCallbackFirst) {
    Widget* a = Widget::create();
    Widget* b = Widget::create();
    std::vector<std::string> order;
    // Each callback notes its name and then passes both widgets on to onFocusChange, so the list
    // shows the order of the calls.
    a->setFocusChangedCallback([&](Widget* lost, Widget* gained) {
        order.push_back("a");
        a->onFocusChange(lost, gained);
    });
    b->setFocusChangedCallback([&](Widget* lost, Widget* gained) {
        order.push_back("b");
        b->onFocusChange(lost, gained);
    });
    // Null stands for no former holder, so this gives a the focus to start from, and the list is
    // cleared before the change under test.
    a->dispatchFocusEvent(nullptr, a);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    order.clear();
    a->dispatchFocusEvent(a, b);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"})) << "the gaining widget first";
    EXPECT_TRUE(b->isFocused());
    EXPECT_FALSE(a->isFocused());
    order.clear();
    b->dispatchFocusEvent(b, b);
    EXPECT_TRUE(order.empty()) << "to itself nothing happens";
    order.clear();
    // The widget named as the loser is not trusted: a does not hold the focus, so the real holder
    // b takes its place. The gaining a is called first, then b. The same call with b above did
    // nothing because b really was focused.
    a->dispatchFocusEvent(a, a); // a is not focused: the focused widget, b, loses focus instead
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(a->isFocused());
    EXPECT_FALSE(b->isFocused());
}

TEST_F(WidgetModel, TheFocusedWidgetIsForgottenWhenItDies) {
    Widget* widget = Widget::create();
    widget->retain();
    widget->dispatchFocusEvent(nullptr, widget);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), widget);
    // Drops the test's reference, and endFrame empties the pool that holds the other. The widget
    // dies there and has to clear the shared focus pointer, which would otherwise point to freed
    // memory.
    widget->release();
    endFrame();
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
}

// A column of focusable widgets, the first one focused.
struct Column {
    Layout* layout;
    // The layout's children in the order they were added, as plain pointers that the layout keeps
    // alive.
    std::vector<Widget*> items;
};

// Builds the layout without focusing anything. A test gives the focus itself, to whichever item it
// starts from.
Column column(int count) {
    Column c{Layout::create(), {}};
    c.layout->setLayoutType(Layout::Type::VERTICAL);
    for (int i = 0; i < count; ++i) {
        Widget* item = Widget::create();
        item->setIgnoreSize(false);
        item->setContentSize(Size(10, 10));
        c.layout->addChild(item);
        c.items.push_back(item);
    }
    return c;
}

TEST_F(WidgetModel, FocusMovesAlongAVerticalLayoutAndStaysAtItsEnd) {
    Column c = column(3);
    c.items[0]->dispatchFocusEvent(nullptr, c.items[0]);
    // The search does more than look: it also moves the focus to the widget it returns, as the
    // check of the current widget shows.
    Widget* next = c.items[0]->findNextFocusedWidget(Direction::DOWN, c.items[0]);
    EXPECT_EQ(next, c.items[1]);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), c.items[1]);
    next = next->findNextFocusedWidget(Direction::DOWN, next);
    EXPECT_EQ(next, c.items[2]);
    // There is no outer layout to go on in, so the search returns the widget it started from
    // instead of null or the first child.
    next = next->findNextFocusedWidget(Direction::DOWN, next);
    EXPECT_EQ(next, c.items[2]) << "the last child of the outermost layout keeps focus";
    next = next->findNextFocusedWidget(Direction::UP, next);
    EXPECT_EQ(next, c.items[1]);
}

TEST_F(WidgetModel, FocusLeavesANestedLayoutIntoTheOuterOne) {
    Layout* outer = Layout::create();
    outer->setLayoutType(Layout::Type::VERTICAL);
    Column inner = column(2);
    outer->addChild(inner.layout);
    Widget* after = Widget::create();
    outer->addChild(after);
    // The start is the inner layout's last item, so DOWN finds nothing further inside. Because
    // this layout has a parent layout, the search goes on there and reaches the widget after it,
    // where a lone column would have stayed put.
    inner.items[1]->dispatchFocusEvent(nullptr, inner.items[1]);
    Widget* next = inner.items[1]->findNextFocusedWidget(Direction::DOWN, inner.items[1]);
    EXPECT_EQ(next, after);
    EXPECT_TRUE(after->isFocused());
}

TEST_F(WidgetModel, FocusSearchesWithoutAReferenceStartAtTheFirstFocusableChild) {
    Column c = column(3);
    // With the first item out of the running, entering the layout has to skip it and take
    // items[1].
    c.items[0]->setFocusEnabled(false);
    EXPECT_EQ(c.layout->findNextFocusedWidget(Direction::DOWN, nullptr), nullptr)
        << "an unfocused layout and no current widget give nothing";
    // Once the layout itself holds the focus, the search goes down into its children instead of on
    // to a sibling.
    c.layout->dispatchFocusEvent(nullptr, c.layout);
    Widget* entered = c.layout->findNextFocusedWidget(Direction::DOWN, c.layout);
    EXPECT_EQ(entered, c.items[1]);
}

} // namespace
} // namespace tessel::ui
