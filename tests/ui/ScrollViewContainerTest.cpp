// The scroll view's inner container leaves out of its visit only the children that draw nothing inside
// the view: what it skips is read from the model-view matrices (a skipped child keeps the one of its last
// visit), and items that come back into view draw where they belong, by pixels.
#include "ui/ScrollViewContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/DrawNode.h"
#include "FontTestSupport.h"
#include "ScrollViewTestSupport.h"
#include "base/TextJoin.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"

namespace tessel::test {
namespace {

using ui::ScrollView;

class ScrollViewContainerTest : public ScrollViewTestBase {
public: // the cases' makers call bar
    // A 40 x 40 vertical view at (10, 10) over a 40 x 400 container, without its bar.
    ScrollView* view40(ui::Layout::ClippingType clipping) {
        ScrollView* scroll = ScrollView::create();
        scroll->setContentSize(Size(40, 40));
        scroll->setInnerContainerSize(Size(40, 400));
        scroll->setScrollBarEnabled(false);
        scroll->setClippingType(clipping);
        scroll->setPositionXY(10, 10);
        scene()->addChild(scroll);
        return scroll;
    }
    // A 40 x 10 image of one colour with its lower left corner at (0, y).
    ui::ImageView* bar(const std::string& file, uint32_t rgba, float y) {
        ui::ImageView* image = ui::ImageView::create(flatImage(file, 40, 10, rgba));
        image->setAnchorPoint(Vec2::ZERO);
        image->setPositionXY(0, y);
        return image;
    }
};

struct SkipCase {
    const char* name;
    // Makes the child, whose content rectangle lies wholly outside the view unless the case says not.
    std::function<Node*(ScrollViewContainerTest&)> make;
    bool visited;
};

TEST_F(ScrollViewContainerTest, LeavesOutExactlyTheChildrenThatDrawNothingInsideTheView) {
    // The container at y = -100 shows its band from 100 to 140; the region grows 4 points on each side
    // for the scissor's rounding to pixels. Each child is placed in container coordinates.
    const std::vector<SkipCase> cases = {
        {"an image inside the view", [](auto& t) { return t.bar("in.png", kRed, 120); }, true},
        {"an image cut by the view's lower edge", [](auto& t) { return t.bar("cut.png", kRed, 95); }, true},
        {"an image far below", [](auto& t) { return t.bar("below.png", kRed, 20); }, false},
        {"an image far above", [](auto& t) { return t.bar("above.png", kRed, 300); }, false},
        {"an image 2 points below, inside the margin", [](auto& t) { return t.bar("near.png", kRed, 88); },
         true},
        {"an image 5 points above, past the margin", [](auto& t) { return t.bar("past.png", kRed, 145); },
         false},
        {"an image rotated into the view by its corner",
         [](auto& t) {
             ui::ImageView* image = t.bar("turned.png", kRed, 70);
             image->setRotation(-60);
             return image;
         },
         true},
        {"an image below with a global z-order of its own",
         [](auto& t) {
             ui::ImageView* image = t.bar("z.png", kRed, 20);
             image->setGlobalZOrder(1);
             return image;
         },
         true},
        {"a layout below whose child reaches into the view",
         [](auto& t) {
             ui::Layout* item = ui::Layout::create();
             item->setContentSize(Size(40, 10));
             item->setPositionXY(0, 20);
             item->addChild(t.bar("reach.png", kRed, 100));
             return item;
         },
         true},
        {"a layout below holding an image below",
         [](auto& t) {
             ui::Layout* item = ui::Layout::create();
             item->setContentSize(Size(40, 10));
             item->setPositionXY(0, 20);
             item->addChild(t.bar("inner.png", kRed, 0));
             return item;
         },
         false},
        {"a vertical layout below, laid out at its visit",
         [](auto&) {
             ui::Layout* item = ui::Layout::create();
             item->setLayoutType(ui::Layout::Type::VERTICAL);
             item->setContentSize(Size(40, 10));
             item->setPositionXY(0, 20);
             return item;
         },
         true},
        {"a text far below, sized by its string",
         [](auto&) {
             ui::Text* text = ui::Text::create("Hi", kDejaVuSans, 10);
             text->setPositionXY(20, 20);
             return text;
         },
         false},
        {"a text far below in a size of its own, where lines may run over",
         [](auto&) {
             ui::Text* text = ui::Text::create("Hi", kDejaVuSans, 10);
             text->setIgnoreSize(false);
             text->setContentSize(Size(10, 4));
             text->setPositionXY(20, 20);
             return text;
         },
         true},
        {"a draw node below, whose drawing has no bounds",
         [](auto&) {
             DrawNode* node = DrawNode::create();
             node->setPositionXY(0, 20);
             return node;
         },
         true},
        {"a node below placed by a normalized position",
         [](auto&) {
             Node* node = Node::create();
             node->setNormalizedPosition(Vec2(0, 0.05f));
             return node;
         },
         true},
        {"a node moved back to a normalized position of (0, 0)",
         [](auto&) {
             Node* node = Node::create();
             node->setNormalizedPosition(Vec2(0, 0.05f));
             node->setNormalizedPosition(Vec2::ZERO);
             return node;
         },
         true},
        {"a node far below raised out of the plane",
         [](auto&) {
             Node* node = Node::create();
             node->setPositionXY(0, 20);
             node->setPositionZ(1);
             return node;
         },
         true},
    };
    for (const auto clipping : {ui::Layout::ClippingType::STENCIL, ui::Layout::ClippingType::SCISSOR}) {
        SCOPED_TRACE(clipping == ui::Layout::ClippingType::STENCIL ? "stencil" : "scissor");
        ScrollView* scroll = view40(clipping);
        std::vector<Node*> children;
        for (const SkipCase& row : cases) {
            children.push_back(row.make(*this));
            scroll->addChild(children.back());
        }
        scroll->setInnerContainerPosition(Vec2(0, -90));
        renderScene();
        std::vector<float> before;
        for (Node* child : children) {
            before.push_back(child->getModelViewTransform().m[13]);
        }
        // A visit in the new place moves a child's matrix by the 10 points; one left out keeps it.
        scroll->setInnerContainerPosition(Vec2(0, -100));
        renderScene();
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            const bool moved = children[i]->getModelViewTransform().m[13] != before[i];
            EXPECT_EQ(moved, cases[i].visited);
        }
        scroll->removeFromParent();
    }
}

TEST_F(ScrollViewContainerTest, ItemsScrolledIntoViewDrawWhereTheyBelong) {
    // Twenty 40 x 10 items, each a layout holding an image in one of four colours by turn, the first at
    // the top.
    ui::ListView* list = ui::ListView::create();
    list->setContentSize(Size(40, 40));
    list->setPositionXY(10, 10);
    list->setScrollBarEnabled(false);
    const uint32_t colours[] = {kRed, kGreen, kBlue, kWhite};
    for (int i = 0; i < 20; ++i) {
        ui::Layout* item = ui::Layout::create();
        item->setContentSize(Size(40, 10));
        item->addChild(bar(tessel::joinText("item", i % 4, ".png"), colours[i % 4], 0));
        list->pushBackCustomItem(item);
    }
    scene()->addChild(list);
    // Rows 45, 35, 25 and 15 of the surface lie in the first to fourth item shown.
    auto expectShown = [&](int firstItem) {
        renderScene();
        for (int k = 0; k < 4; ++k) {
            const int row = 45 - 10 * k;
            EXPECT_EQ(pixelsInRow(row, colours[(firstItem + k) % 4], 10, 50), 40)
                << "row " << row << " shows item " << firstItem + k;
        }
        EXPECT_EQ(pixelsInRow(55, kRed) + pixelsInRow(55, kGreen) + pixelsInRow(55, kBlue), 0)
            << "nothing above the view";
    };
    list->jumpToTop();
    {
        SCOPED_TRACE("the top");
        expectShown(0);
    }
    list->jumpToBottom();
    {
        SCOPED_TRACE("the bottom, left out at the top");
        expectShown(16);
    }
    {
        // The 2nd item (green), drawn at the top and left out while the container moved to the bottom,
        // shows its image where the 17th is (hidden) by a move of the image alone: the item's matrix must
        // follow the move it missed.
        SCOPED_TRACE("an image moved into view inside an item left out since");
        list->getItem(16)->setVisible(false);
        Node* image = list->getItem(1)->getChildren().at(0);
        image->setPositionXY(0, -150);
        renderScene();
        EXPECT_EQ(pixelsInRow(45, kGreen, 10, 50), 40);
        image->setPositionXY(0, 0);
        list->getItem(16)->setVisible(true);
    }
    list->jumpToPercentVertical(50);
    {
        SCOPED_TRACE("the middle");
        expectShown(8);
    }
}

} // namespace
} // namespace tessel::test
