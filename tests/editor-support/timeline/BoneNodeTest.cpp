// Bones on their own: the bone and skin lists beside the child list, skins shown and hidden, the blend
// function handed to skins, the integer debug sizes, and the kite a free bone draws on the headless
// surface with its draw counters.
#include "editor-support/timeline/BoneNode.h"

#include <gtest/gtest.h>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/SpriteTestSupport.h"
#include "renderer/Renderer.h"

namespace mosaic::timeline {
namespace {

using tessel::ColorRGBA;
using tessel::LayerColor;
using tessel::Node;
using tessel::test::pixelAt;

// Adds one skin factory to the sprite scene fixture. The tests look at a bone's lists and flags
// first and at drawn pixels last.
class BoneNodeTest : public tessel::test::SpriteSceneTest {
protected:
    // Red by default so the pixel checks can compare with kRed. Names need not be unique, and
    // displaySkin() by name depends on that.
    static LayerColor* skin(const char* name, ColorRGBA color = ColorRGBA(255, 0, 0, 255)) {
        LayerColor* layer = LayerColor::createWithColorSize(color, 8, 8);
        layer->setName(name);
        return layer;
    }
};

TEST_F(BoneNodeTest, ChildrenGoToTheBoneOrSkinListAndRemoveAllChildrenLeavesBothLists) {
    BoneNode* bone = BoneNode::create();
    ASSERT_NE(bone, nullptr);
    BoneNode* child = BoneNode::create();
    LayerColor* picture = skin("picture");
    bone->addChild(child);
    // The order and tag overload must sort nodes into the two lists just as addChild() does; a
    // layer is no bone, so it lands among the skins.
    bone->addChildWithTag(picture, 3, 7);
    ASSERT_EQ(bone->getChildBones().size(), 1u);
    EXPECT_EQ(bone->getChildBones().at(0), child);
    ASSERT_EQ(bone->getSkins().size(), 1u);
    EXPECT_EQ(bone->getSkins().at(0), picture);
    EXPECT_EQ(picture->getTag(), 7);

    bone->removeChild(picture, true);
    // Removing a single child also takes it out of its list, unlike removeAllChildren() further
    // down.
    EXPECT_TRUE(bone->getSkins().empty());
    EXPECT_EQ(bone->getChildrenCount(), 1u);
    // A node that is not a child leaves everything as it was.
    Node* stranger = Node::create();
    bone->removeChild(stranger, true);
    EXPECT_EQ(bone->getChildBones().size(), 1u);

    bone->addChild(skin("again"));
    bone->removeAllChildren();
    EXPECT_EQ(bone->getChildrenCount(), 0u);
    // The child list is empty now while the bone and skin lists still hold one entry each, so the
    // lists must not be read as a mirror of the children.
    EXPECT_EQ(bone->getChildBones().size(), 1u);
    EXPECT_EQ(bone->getSkins().size(), 1u);
}

TEST_F(BoneNodeTest, AddingAndDisplayingSkinsShowsTheChosenOnesOnly) {
    BoneNode* bone = BoneNode::create();
    LayerColor* first = skin("arm");
    LayerColor* second = skin("leg");
    LayerColor* third = skin("arm");
    bone->addSkin(first, true);
    bone->addSkin(second, true);
    EXPECT_TRUE(first->isVisible());
    // The third argument hides the skins already present; without it, as in the two calls above,
    // skins pile up visibly.
    bone->addSkin(third, true, true);
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(third->isVisible());
    ASSERT_EQ(bone->getVisibleSkins().size(), 1u);

    // Two skins are called "arm", so both are shown and only "leg" is hidden.
    bone->displaySkin("arm", true);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(third->isVisible());
    EXPECT_EQ(bone->getVisibleSkins().size(), 2u);

    // Choosing by pointer picks exactly one skin, whatever names are shared.
    bone->displaySkin(second, true);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    // A skin the bone does not hold is not shown.
    LayerColor* loose = skin("loose");
    // Hidden beforehand, so that any attempt by the bone to show it would be noticed.
    loose->setVisible(false);
    bone->displaySkin(loose, false);
    EXPECT_FALSE(loose->isVisible());
}

TEST_F(BoneNodeTest, TheBlendFunctionReachesSkinsWhenAddedAndWhenItChanges) {
    // Differs from both values the bone takes in this test, so it is clear whether the bone has
    // written to the skin.
    const tessel::BlendFunc additive{1, 1};
    BoneNode* bone = BoneNode::create();
    EXPECT_EQ(bone->getBlendFunc(), tessel::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    LayerColor* picture = skin("picture");
    picture->setBlendFunc(additive);
    bone->addChild(picture);
    EXPECT_EQ(picture->getBlendFunc(), tessel::BlendFunc::ALPHA_NON_PREMULTIPLIED);

    // The same value again touches no skin.
    picture->setBlendFunc(additive);
    // The bone already has this value and stops there, although the skin's own value has been
    // changed since. The comparison is with the bone's value, not with those of its skins.
    bone->setBlendFunc(tessel::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(picture->getBlendFunc(), additive);
    bone->setBlendFunc(tessel::BlendFunc::DISABLE);
    EXPECT_EQ(picture->getBlendFunc(), tessel::BlendFunc::DISABLE);
}

TEST_F(BoneNodeTest, DebugSizesAreWholePointsAndShapeTheKiteFromTheAnchor) {
    BoneNode* bone = BoneNode::create();
    EXPECT_EQ(bone->getDebugDrawLength(), 50.0f);
    EXPECT_EQ(bone->getDebugDrawWidth(), 20.0f);
    // The fraction is cut off toward zero: 12.9 becomes 12, and -3.7 becomes -3 where rounding
    // down would give -4.
    bone->setDebugDrawLength(12.9f);
    bone->setDebugDrawWidth(-3.7f);
    EXPECT_EQ(bone->getDebugDrawLength(), 12.0f);
    EXPECT_EQ(bone->getDebugDrawWidth(), -3.0f);

    bone->setDebugDrawWidth(10.0f);
    bone->setContentSize(tessel::Size(4, 2));
    bone->setAnchorPoint(tessel::Vec2(0.5f, 0.5f));
    const tessel::Vec2* corners = bone->getShapeVertices();
    // Length 12 and width 10 put the widest point at 12 / 10 = 1.2, five points to either side.
    // The anchor adds (0.5 * 4, 0.5 * 2) = (2, 1) to each corner.
    const tessel::Vec2 expected[4] = {{1.2f + 2, -5 + 1}, {2, 1}, {1.2f + 2, 5 + 1}, {12 + 2, 1}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(corners[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(corners[i].y, expected[i].y);
    }
}

TEST_F(BoneNodeTest, AFreeBoneDrawsItsKiteWithOneCommandOfFourVertices) {
    BoneNode* bone = BoneNode::create();
    bone->setPositionXY(10, 32);
    bone->setDebugDrawColor(tessel::ColorRGBAF(1, 0, 0, 1));
    scene()->addChild(bone);

    // Debug drawing is off at first, so a bare bone issues no draw command.
    EXPECT_EQ(renderScene(), 0u);
    bone->setDebugDrawEnabled(true);
    EXPECT_EQ(renderScene(), 1u);
    EXPECT_EQ(renderer()->getDrawnVertices(), 4u);

    // With the default 50 by 20 the kite runs from x 10 to 60 and is widest at x 15, from y 22 to
    // 42. At x 56 the half width is 10 * 4 / 45, under one point, so y 40 is outside.
    const struct {
        const char* name;
        int x, y;
        uint32_t expected;
    } rows[] = {
        {"along the bone", 40, 32, tessel::test::kRed},     {"at its widest", 15, 40, tessel::test::kRed},
        {"behind the anchor", 8, 32, tessel::test::kClear}, {"beside the tip", 56, 40, tessel::test::kClear},
        {"past the tip", 62, 32, tessel::test::kClear},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(pixelAt(row.x, row.y), row.expected);
    }
}

TEST_F(BoneNodeTest, AFreeBonesSkinsAreDrawnAsItsChildren) {
    BoneNode* bone = BoneNode::create();
    bone->setPositionXY(20, 20);
    bone->addSkin(skin("picture"), true);
    scene()->addChild(bone);
    // Debug drawing was not switched on, so the one command belongs to the skin. It covers x 20 to
    // 28, which puts 24 inside and 30 outside.
    EXPECT_EQ(renderScene(), 1u);
    EXPECT_EQ(pixelAt(24, 24), tessel::test::kRed);
    EXPECT_EQ(pixelAt(30, 24), tessel::test::kClear);
}

} // namespace
} // namespace mosaic::timeline
