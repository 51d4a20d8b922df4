// The stateless helpers and the edge-and-percent layout component.
#include "ui/Helper.h"

#include <gtest/gtest.h>

#include <string>

#include "2d/NodeTestSupport.h"
#include "ui/LayoutComponent.h"
#include "ui/Widget.h"

namespace tessel::ui {
namespace {

using test::NodeTest;

// Checks text slicing, cap-inset clamping, edge and percent layout, and the search by tag against
// worked-out values. The layout tests bind a component to a child widget, set its edges, margins
// or fractions, and read back the size and position the child ends up with. Layout runs either
// through one component's refresh or through the helper that walks down from a root. A test that
// binds components has to remove them before it ends.
TEST(UIHelper, Utf8SubstringsCountCharactersNotBytes) {
    // A hex escape runs on until a character that is not a hex digit, so z may follow \xA9
    // directly; a letter from a to f there would be taken into the escape.
    const std::string text = "a\xC3\xA9z"; // a, e-acute (two bytes), z
    struct Row {
        const char* name;
        std::string text;
        size_t start;
        size_t length;
        std::string expected;
    };
    // Of the three characters in the text, start 1 is the accented one and start 3 is already past
    // the end. The bad byte in ab\xFF empties the result although only the first character was
    // asked for, while a last character cut short is kept with the bytes it has.
    const Row rows[] = {
        {"the two-byte character alone", text, 1, 1, "\xC3\xA9"},
        {"to the end", text, 1, std::string::npos, "\xC3\xA9z"},
        {"a zero length", text, 0, 0, ""},
        {"a start past the end", text, 3, 1, ""},
        {"a byte that begins no character", "ab\xFF", 0, 1, ""},
        {"a truncated last character ends at the text's end", "a\xE2\x82", 1, 5, "\xE2\x82"},
        {"a four-byte character", "\xF0\x9F\x98\x80x", 0, 1, "\xF0\x9F\x98\x80"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Helper::getSubStringOfUTF8String(row.text, row.start, row.length), row.expected);
    }
}

TEST(UIHelper, CapInsetsWiderThanTheTextureCollapseToItsMiddle) {
    // Each axis is judged alone. The inset width 80 exceeds the texture's 50, so x becomes 50 / 2
    // = 25 with width 1; the height 80 fits into 200, so y and height keep their values.
    const Rect wide = Helper::restrictCapInsetRect(Rect(10, 10, 80, 80), Size(50, 200));
    EXPECT_FLOAT_EQ(wide.origin.x, 25);
    EXPECT_FLOAT_EQ(wide.size.width, 1);
    EXPECT_FLOAT_EQ(wide.origin.y, 10);
    EXPECT_FLOAT_EQ(wide.size.height, 80);
    // A texture without size has no middle texel to fall back on, so the insets come out 0 wide,
    // not 1.
    const Rect none = Helper::restrictCapInsetRect(Rect(10, 10, 80, 80), Size(0, 0));
    EXPECT_FLOAT_EQ(none.size.width, 0);
    EXPECT_FLOAT_EQ(none.size.height, 0);
}

class UILayoutComponent : public NodeTest {};

// Both edges with stretch leave 640 - 20 - 30 = 590, and half of that past the left margin gives x
// = 315. Margins of 400 and 400 would leave -160, which is held at 0. A right edge puts the centre
// at 640 - 10 - 50 = 580, a left edge at 15 + 50 = 65.
TEST_F(UILayoutComponent, RefreshPlacesAndSizesTheOwnerByItsEdges) {
    struct Row {
        const char* name;
        LayoutComponent::HorizontalEdge edge;
        bool stretch;
        float left;
        float right;
        float expectedWidth;
        float expectedX;
    };
    // Parent 640 wide, owner 100 wide with anchor 0.5.
    const Row rows[] = {
        {"both with stretch", LayoutComponent::HorizontalEdge::BOTH, true, 20, 30, 590, 20 + 295},
        {"both with margins past the parent", LayoutComponent::HorizontalEdge::BOTH, true, 400, 400, 0, 400},
        {"right", LayoutComponent::HorizontalEdge::RIGHT, false, 0, 10, 100, 580},
        {"left", LayoutComponent::HorizontalEdge::LEFT, false, 15, 0, 100, 65},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Widget* parent = Widget::create();
        parent->setIgnoreSize(false);
        parent->setContentSize(Size(640, 960));
        Widget* owner = Widget::create();
        owner->setIgnoreSize(false);
        owner->setContentSize(Size(100, 40));
        parent->addChild(owner);
        LayoutComponent* component = LayoutComponent::bindLayoutComponent(owner);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(LayoutComponent::bindLayoutComponent(owner), component) << "one component per node";
        component->setHorizontalEdge(row.edge);
        component->setStretchWidthEnabled(row.stretch);
        component->setLeftMargin(row.left);
        component->setRightMargin(row.right);
        component->refreshLayout();
        EXPECT_FLOAT_EQ(owner->getContentSize().width, row.expectedWidth);
        EXPECT_FLOAT_EQ(owner->getPosition().x, row.expectedX);
        owner->removeAllComponents(); // its scheduled update would hold it
    }
}

TEST_F(UILayoutComponent, PercentPositionAndAnEdgeExcludeEachOther) {
    Widget* parent = Widget::create();
    parent->setIgnoreSize(false);
    parent->setContentSize(Size(200, 100));
    Widget* owner = Widget::create();
    parent->addChild(owner);
    LayoutComponent* component = LayoutComponent::bindLayoutComponent(owner);
    component->setHorizontalEdge(LayoutComponent::HorizontalEdge::LEFT);
    component->setPositionPercentXEnabled(true);
    EXPECT_EQ(component->getHorizontalEdge(), LayoutComponent::HorizontalEdge::NONE);
    // The setter moves the owner at once, to 0.25 * 200 = 50, with no refresh in between.
    component->setPositionPercentX(0.25f);
    EXPECT_FLOAT_EQ(owner->getPosition().x, 50);
    // The component keeps the fraction, not the x it led to, so a refresh in the wider parent
    // gives 0.25 * 400 = 100.
    parent->setContentSize(Size(400, 100));
    component->refreshLayout();
    EXPECT_FLOAT_EQ(owner->getPosition().x, 100);
    component->setHorizontalEdge(LayoutComponent::HorizontalEdge::RIGHT);
    EXPECT_FALSE(component->isPositionPercentXEnabled());
    owner->removeAllComponents();
}

TEST_F(UILayoutComponent, HelperLayoutReachesGrandchildrenAfterTheirParents) {
    Widget* root = Widget::create();
    root->setIgnoreSize(false);
    root->setContentSize(Size(100, 100));
    Widget* middle = Widget::create();
    Widget* leaf = Widget::create();
    root->addChild(middle);
    middle->addChild(leaf);
    LayoutComponent* middleLayout = LayoutComponent::bindLayoutComponent(middle);
    middleLayout->setStretchWidthEnabled(true);
    middleLayout->setHorizontalEdge(LayoutComponent::HorizontalEdge::BOTH);
    middleLayout->setLeftMargin(10);
    middleLayout->setRightMargin(10);
    LayoutComponent* leafLayout = LayoutComponent::bindLayoutComponent(leaf);
    leafLayout->setPercentWidthEnabled(true);
    leafLayout->setPercentWidth(0.5f);
    // The root has no component of its own, yet the walk still reaches both levels below it. The
    // middle must get its 100 - 10 - 10 = 80 first, because the leaf takes half of whatever width
    // its parent has at that moment.
    Helper::doLayout(root);
    EXPECT_FLOAT_EQ(middle->getContentSize().width, 80);
    EXPECT_FLOAT_EQ(leaf->getContentSize().width, 40) << "half of the parent's new width";
    middle->removeAllComponents();
    leaf->removeAllComponents();
}

TEST_F(UILayoutComponent, SeekingByActionTagSearchesWidgetChildrenDepthFirst) {
    Widget* root = Widget::create();
    Widget* a = Widget::create();
    Widget* b = Widget::create();
    Widget* deep = Widget::create();
    root->addChild(a);
    root->addChild(b);
    a->addChild(deep);
    deep->setActionTag(7);
    b->setActionTag(7);
    // Both deep and b carry tag 7. The search goes down through a before it turns to the sibling
    // b, so deep wins; a search level by level would return b.
    EXPECT_EQ(Helper::seekWidgetByActionTag(root, 7), deep);
    EXPECT_EQ(Helper::seekWidgetByActionTag(root, 8), nullptr);
    EXPECT_EQ(Helper::seekWidgetByActionTag(nullptr, 7), nullptr);
}

} // namespace
} // namespace tessel::ui
