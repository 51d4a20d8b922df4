// List views: the item margin on every item after the first, the container sized to the items, the
// gravity table, the selected index kept through removals, and the selection events of highlighted items
// through the touch path.
#include "ui/ListView.h"

#include <gtest/gtest.h>

#include <vector>

#include "ScrollViewTestSupport.h"
#include "ui/Button.h"
#include "ui/LayoutParameter.h"

namespace tessel::test {
namespace {

using ui::ListView;

// Lists made by list() report to the one `events` member. googletest builds a fresh fixture for
// each test, so recorded events carry over only between steps of the same test.
class ListViewTest : public ScrollViewTestBase {
protected:
    // A 40 x 40 vertical list at (10, 10) with `count` buttons of 40 x 10, margin 5.
    ListView* list(int count) {
        ListView* lv = ListView::create();
        EXPECT_NE(lv, nullptr);
        lv->setContentSize(Size(40, 40));
        lv->setPositionXY(10, 10);
        lv->setItemsMargin(5);
        for (int i = 0; i < count; ++i) {
            lv->pushBackCustomItem(item(40, 10));
        }
        scene()->addChild(lv);
        renderScene(); // the container places the items at its visit
        lv->addEventListener([this](Ref*, ListView::EventType type) { events.push_back(type); });
        return lv;
    }
    ui::Button* item(float w, float h) {
        ui::Button* button = ui::Button::createWithTextures(flatImage("item.png", 4, 4, kRed));
        // With ignore size on, a widget takes its picture's natural size, here 4 x 4, so it goes
        // off before the size is set.
        button->setIgnoreSize(false);
        button->setContentSize(Size(w, h));
        return button;
    }

    std::vector<ListView::EventType> events;
};

TEST_F(ListViewTest, ItemsAfterTheFirstGetTheMarginAndTheContainerTheirLength) {
    ListView* lv = list(4);
    EXPECT_TRUE(sizeIs(lv->getInnerContainerSize(), 40, 4 * 10 + 3 * 5));
    const float top = lv->getInnerContainerSize().height;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ui::Widget* item = lv->getItem(i);
        // Each step down is one item plus one margin, 10 + 5 = 15: in the 55-point container the
        // tops lie at 55, 40, 25 and 10.
        EXPECT_FLOAT_EQ(item->getTopBoundary(), top - float(i) * 15);
        EXPECT_FLOAT_EQ(item->getLayoutParameter()->getMargin().top, i == 0 ? 0 : 5);
    }
    // The y axis points up, so showing the top of a 55-point container in a 40-point view puts its
    // lower edge at -15.
    EXPECT_FLOAT_EQ(lv->getInnerContainerPosition().y, 40 - 55) << "the top stays shown";
}

TEST_F(ListViewTest, AnEmptyListsContainerHasTheViewsSizeWhateverTheMargin) {
    ListView* lv = list(0);
    // Margins count only between items. A length worked out with (count - 1) margins would be -100
    // here, yet the container must keep the view's 40 points.
    lv->setItemsMargin(100);
    lv->doLayout();
    EXPECT_TRUE(sizeIs(lv->getInnerContainerSize(), 40, 40));
}

TEST_F(ListViewTest, AJumpAfterAPushLaysTheListOutFirst) {
    ListView* lv = list(2);
    lv->doLayout();
    lv->pushBackCustomItem(item(40, 30));
    // No render comes between the push and the jump, so the jump itself has to bring the length up
    // to 10 + 5 + 10 + 5 + 30 = 60. At y 0 the container's lower edge meets the view's; with the
    // top shown, y would be 40 - 60 = -20.
    lv->jumpToBottom();
    EXPECT_TRUE(sizeIs(lv->getInnerContainerSize(), 40, 60));
    EXPECT_FLOAT_EQ(lv->getInnerContainerPosition().y, 0);
}

TEST_F(ListViewTest, GravityAppliesOnlyAcrossTheListsAxis) {
    using LinearGravity = ui::LinearLayoutParameter::LinearGravity;
    struct Row {
        ui::ScrollView::Direction direction;
        ListView::Gravity gravity;
        LinearGravity expected;
    };
    // TOP in a vertical list and LEFT in a horizontal one lie along the list's own axis, where the
    // item order decides the place, so both become NONE.
    const Row rows[] = {
        {ui::ScrollView::Direction::VERTICAL, ListView::Gravity::LEFT, LinearGravity::LEFT},
        {ui::ScrollView::Direction::VERTICAL, ListView::Gravity::RIGHT, LinearGravity::RIGHT},
        {ui::ScrollView::Direction::VERTICAL, ListView::Gravity::CENTER_HORIZONTAL,
         LinearGravity::CENTER_HORIZONTAL},
        {ui::ScrollView::Direction::VERTICAL, ListView::Gravity::TOP, LinearGravity::NONE},
        {ui::ScrollView::Direction::HORIZONTAL, ListView::Gravity::TOP, LinearGravity::TOP},
        {ui::ScrollView::Direction::HORIZONTAL, ListView::Gravity::BOTTOM, LinearGravity::BOTTOM},
        {ui::ScrollView::Direction::HORIZONTAL, ListView::Gravity::CENTER_VERTICAL,
         LinearGravity::CENTER_VERTICAL},
        {ui::ScrollView::Direction::HORIZONTAL, ListView::Gravity::LEFT, LinearGravity::NONE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.gravity));
        ListView* lv = ListView::create();
        lv->setDirection(row.direction);
        lv->setGravity(row.gravity);
        ui::Widget* widget = item(10, 10);
        lv->pushBackCustomItem(widget);
        // This list never joins the scene, so no visit lays it out; the explicit call does, before
        // the item's parameter is read.
        lv->doLayout();
        auto* parameter = dynamic_cast<ui::LinearLayoutParameter*>(widget->getLayoutParameter());
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getGravity(), row.expected);
    }
}

TEST_F(ListViewTest, TheSelectedIndexIsKeptThroughRemovals) {
    struct Row {
        const char* name;
        int removed;
        int expected;
    };
    const Row rows[] = {
        {"an item before it shifts it down", 0, 1},
        {"the selected item clears it", 2, -1},
        {"an item after it leaves it", 3, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ListView* lv = list(4);
        lv->jumpToBottom(); // item 2 lies at y 25 .. 35 of the surface
        view.down(30, 30);
        view.up(30, 30);
        // The row that removes the selected item expects -1, which says something only if item 2
        // was really selected first.
        ASSERT_EQ(lv->getCurSelectedIndex(), 2);
        lv->removeChild(lv->getItem(row.removed));
        EXPECT_EQ(lv->getCurSelectedIndex(), row.expected);
        EXPECT_EQ(lv->getItems().size(), 3u);
        scene()->removeAllChildren();
    }
}

TEST_F(ListViewTest, RemovingAllChildrenClearsTheItemsAndTheSelection) {
    ListView* lv = list(3);
    // Three items fill the view exactly, 3 x 10 + 2 x 5 = 40, so item 0 lies at y 40 .. 50 of the
    // surface and y 45 hits its middle.
    view.down(30, 45);
    view.up(30, 45);
    ASSERT_EQ(lv->getCurSelectedIndex(), 0);
    Node* plain = Node::create();
    lv->addChild(plain);
    EXPECT_EQ(lv->getItems().size(), 3u) << "a plain node is no item";
    lv->removeAllChildren();
    EXPECT_TRUE(lv->getItems().empty());
    EXPECT_EQ(lv->getCurSelectedIndex(), -1);
}

TEST_F(ListViewTest, ATapReportsStartAndEndButADragThatTakesTheItemOverReportsNoEnd) {
    ListView* lv = list(3);
    view.down(30, 45);
    EXPECT_EQ(events, std::vector<ListView::EventType>{ListView::EventType::ON_SELECTED_ITEM_START});
    view.up(30, 45);
    // The outer parentheses keep the preprocessor from splitting the list at its comma into two
    // macro arguments.
    EXPECT_EQ(events, (std::vector<ListView::EventType>{ListView::EventType::ON_SELECTED_ITEM_START,
                                                        ListView::EventType::ON_SELECTED_ITEM_END}));
    EXPECT_EQ(lv->getCurSelectedIndex(), 0);

    events.clear();
    // The touch starts on the top edge of item 2, which spans y 10 .. 20, and moves upward. Once
    // the list takes the touch over, lifting it no longer counts as a tap.
    const Vec2 end = drag(Vec2(30, 20), steps(4, Vec2(0, 5)), 16);
    lift(end, 300);
    EXPECT_EQ(events, std::vector<ListView::EventType>{ListView::EventType::ON_SELECTED_ITEM_START});
}

} // namespace
} // namespace tessel::test
