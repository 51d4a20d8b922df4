// Layout clipping by pixels: nested stencil layouts, stencil layouts with clipping nodes, scissor
// layouts cut by their scissor parent, layouts anchored off their corner; and the GL state left as it
// was found.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "2d/ClippingNode.h"
#include "2d/DrawNode.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "support/LogCapture.h"
#include "support/SurfaceView.h"
#include "ui/Layout.h"

namespace tessel::test {
namespace {

using ui::Layout;

// Builds small trees of clipping layouts, covers them with red and samples single pixels to see
// where the red gets through. Sample points are chosen in pairs or threes: one inside all the
// clips, the others inside just one of them or outside. Content is shifted back by the offset of
// its clipping parents where the red has to cover the whole surface. Stencil tests clear the
// stencil buffer first, and scissor tests lend the director a view that they must take back before
// it goes out of scope.
class LayoutClipping : public SpriteSceneTest {
protected:
    // Position is the lower-left corner in the parent's space, as a layout made here keeps its
    // corner anchor unless the test changes it. The layout is handed to the parent, so the
    // returned pointer is only for further set-up.
    static Layout* clipper(Node* parent, float x, float y, float w, float h, Layout::ClippingType type) {
        Layout* layout = Layout::create();
        layout->setContentSize(Size(w, h));
        layout->setPositionXY(x, y);
        layout->setClippingType(type);
        layout->setClippingEnabled(true);
        parent->addChild(layout);
        return layout;
    }
    // A red rectangle over the whole surface, in the parent's space.
    static void fill(Node* parent) {
        parent->addChild(LayerColor::createWithColorSize(ColorRGBA{255, 0, 0, 255}, 200, 200));
    }
    void clearAll() {
        // Bits left over from an earlier render could let pixels pass or fail by chance. glClear
        // writes only the bits that the current stencil mask allows, so a narrowed mask would
        // leave some of them standing.
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
    }
};

TEST_F(LayoutClipping, NestedStencilLayoutsShowAChildOnlyWhereBothOverlapAndRestoreTheState) {
    clearAll();
    Layout* outer = clipper(scene(), 10, 10, 30, 30, Layout::ClippingType::STENCIL);
    Layout* inner = clipper(outer, 20, 20, 30, 30, Layout::ClippingType::STENCIL); // world 30..60
    inner->setPositionXY(20, 20);
    Node* content = Node::create();
    // The inner corner is at world 10 + 20 = 30, so -30 brings the content back to world 0. The
    // red then covers all three sample points, and a clear pixel can only come from clipping.
    content->setPositionXY(-30, -30);
    inner->addChild(content);
    fill(content);
    // The state is set to known values before the render, so the checks below can tell that
    // clipping put the test and the write mask back.
    glDisable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    renderScene();
    EXPECT_EQ(pixelAt(35, 35), kRed) << "inside both";
    EXPECT_EQ(pixelAt(15, 15), kClear) << "inside the outer only";
    EXPECT_EQ(pixelAt(50, 50), kClear) << "inside the inner only";
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    GLint mask = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &mask);
    EXPECT_EQ(mask & 0xFF, 0xFF);
    GLint func = 0;
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    EXPECT_EQ(func, GL_ALWAYS);
}

TEST_F(LayoutClipping, ALayoutPastTheStencilBitsDrawsUnclippedAndShowsNoStencilRectangle) {
    clearAll();
    LogCapture capture;
    Node* parent = scene();
    // Nine levels are one more than an eight-bit stencil buffer has bits for, at one bit a level.
    // The last layout therefore goes without a clip but still has to draw its children.
    for (int level = 0; level < 9; ++level) {
        parent = clipper(parent, 0, 0, 40, 40, Layout::ClippingType::STENCIL);
    }
    // The red layer is smaller than the layouts, so (30, 30) lies inside all of them but outside
    // the red. Any colour there would come from a stencil rectangle.
    parent->addChild(LayerColor::createWithColorSize(ColorRGBA{255, 0, 0, 255}, 10, 10));
    renderScene();
    EXPECT_EQ(pixelAt(5, 5), kRed);
    EXPECT_EQ(pixelAt(30, 30), kClear) << "the ninth layout's green rectangle writes no colour";
    EXPECT_TRUE(capture.sawLineContaining("layout"));
}

TEST_F(LayoutClipping, ClippingNodesAndStencilLayoutsNestEitherWayToTheIntersection) {
    for (bool layoutOutside : {true, false}) {
        SCOPED_TRACE(layoutOutside ? "layout around clipping node" : "clipping node around layout");
        clearAll();
        DrawNode* shape = DrawNode::create();
        const Vec2 square[4] = {Vec2(30, 30), Vec2(60, 30), Vec2(60, 60), Vec2(30, 60)};
        shape->drawPolygon(square, 4, ColorRGBAF{1, 1, 1, 1}, 0, ColorRGBAF{1, 1, 1, 1});
        ClippingNode* clipping = ClippingNode::createWithStencil(shape);
        ASSERT_NE(clipping, nullptr);
        if (layoutOutside) {
            Layout* layout = clipper(scene(), 10, 10, 30, 30, Layout::ClippingType::STENCIL);
            // Undoes the layout's offset so that the stencil square stays at world 30..60. With
            // the layout at 10..40, the overlap is 30..40 in either nesting, and the same three
            // points serve both.
            clipping->setPositionXY(-10, -10);
            layout->addChild(clipping);
        } else {
            scene()->addChild(clipping);
            Layout* layout = clipper(clipping, 10, 10, 30, 30, Layout::ClippingType::STENCIL);
            // Here the layout is the inner one, so its content needs the shift: the node at -10
            // puts the red back at world 0.
            Node* back = Node::create();
            back->setPositionXY(-10, -10);
            layout->addChild(back);
            fill(back);
        }
        if (layoutOutside) {
            fill(clipping);
        }
        renderScene();
        EXPECT_EQ(pixelAt(35, 35), kRed) << "in both";
        EXPECT_EQ(pixelAt(15, 15), kClear) << "in the layout only";
        EXPECT_EQ(pixelAt(55, 55), kClear) << "in the clipping node only";
        // The second nesting must start from an empty scene, or the first one's red would still be
        // drawn.
        scene()->removeAllChildren();
    }
}

TEST_F(LayoutClipping, AScissorLayoutHalfOutsideItsScissorParentIsCutToIt) {
    // The scissor box goes through the director's view.
    SurfaceView view;
    Director::getInstance()->setOpenGLView(&view);
    Layout* outer = clipper(scene(), 10, 10, 30, 30, Layout::ClippingType::SCISSOR);
    Layout* inner = clipper(outer, 20, 20, 30, 30, Layout::ClippingType::SCISSOR);
    Layout* away = clipper(outer, 100, 100, 10, 10, Layout::ClippingType::SCISSOR);
    fill(inner);
    // The outer box spans 10..40 and the inner one 30..60 in the world, which leaves 10 x 10 at
    // (30, 30). The far layout starts at 110 and shares nothing with the outer box, so its
    // rectangle is empty in at least one direction.
    EXPECT_TRUE(rectIs(inner->getClippingRect(), 30, 30, 10, 10));
    const Rect& outside = away->getClippingRect();
    EXPECT_TRUE(outside.size.width == 0.0f || outside.size.height == 0.0f);
    renderScene();
    EXPECT_EQ(pixelAt(35, 35), kRed);
    EXPECT_EQ(pixelAt(45, 45), kClear) << "inside the inner layout, outside its parent";
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // The view is a local object, so the director must let go of it before the test returns;
    // otherwise it would keep a pointer to a destroyed view.
    scene()->removeAllChildren();
    Director::getInstance()->setOpenGLView(nullptr);
}

TEST_F(LayoutClipping, ALayoutAnchoredAtItsCentreClipsToItsOwnBoxByEitherType) {
    // Local (0, 0) is the box's lower-left corner whatever the anchor: the scissor must not shift by it.
    SurfaceView view;
    Director::getInstance()->setOpenGLView(&view);
    for (const Layout::ClippingType type : {Layout::ClippingType::STENCIL, Layout::ClippingType::SCISSOR}) {
        SCOPED_TRACE(type == Layout::ClippingType::STENCIL ? "stencil" : "scissor");
        clearAll();
        Layout* layout = clipper(scene(), 32, 32, 20, 20, type);
        // With the anchor at the centre, the box runs from 32 - 10 = 22 to 42. The samples at 23
        // and 40 lie inside, those at 20 and 43 just outside; a box shifted by the anchor would
        // fail at least one of them.
        layout->setAnchorPoint(Vec2(0.5f, 0.5f));
        LayerColor* red = LayerColor::createWithColorSize(ColorRGBA{255, 0, 0, 255}, 100, 100);
        // From local -40 the red reaches to 60, past the box on all sides, so the edges seen are
        // those of the clip and not of the layer.
        red->setPositionXY(-40, -40);
        layout->addChild(red);
        EXPECT_TRUE(rectIs(layout->getClippingRect(), 22, 22, 20, 20));
        renderScene();
        EXPECT_EQ(pixelAt(23, 23), kRed);
        EXPECT_EQ(pixelAt(40, 40), kRed);
        EXPECT_EQ(pixelAt(20, 20), kClear) << "below and left of the box";
        EXPECT_EQ(pixelAt(43, 43), kClear) << "above and right of the box";
        scene()->removeAllChildren();
    }
    Director::getInstance()->setOpenGLView(nullptr);
}

} // namespace
} // namespace tessel::test
