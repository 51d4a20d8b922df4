// Skeletons: the name index, the ordered bone list and its rebuilds, the skins of all bones drawn in
// z-order after the children, the one batched command for every bone's debug shape (also under a nested
// skeleton), the cross, and the bounds.
#include "editor-support/timeline/SkeletonNode.h"

#include <gtest/gtest.h>

#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/SpriteTestSupport.h"
#include "renderer/Renderer.h"

namespace mosaic::timeline {
namespace {

using tessel::ColorRGBA;
using tessel::LayerColor;
using tessel::test::kClear;
using tessel::test::kGreen;
using tessel::test::kRed;
using tessel::test::kWhite;
using tessel::test::pixelAt;

class SkeletonNodeTest : public tessel::test::SpriteSceneTest {
protected:
    static BoneNode* bone(const char* name, int z = 0) {
        BoneNode* made = BoneNode::create();
        made->setName(name);
        made->setLocalZOrder(z);
        return made;
    }
    static LayerColor* square(ColorRGBA color, float x, float y) {
        LayerColor* layer = LayerColor::createWithColorSize(color, 20, 20);
        layer->setPositionXY(x, y);
        return layer;
    }
    static std::vector<std::string> namesOf(const tessel::RefVector<BoneNode*>& bones) {
        std::vector<std::string> names;
        for (BoneNode* b : bones) {
            names.push_back(b->getName());
        }
        return names;
    }
};

TEST_F(SkeletonNodeTest, BonesAtAnyDepthJoinTheIndexAndTheFirstOfANameKeepsIt) {
    SkeletonNode* skeleton = SkeletonNode::create();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->getRootSkeletonNode(), skeleton);
    EXPECT_EQ(skeleton->getDebugDrawLength(), 20.0f);
    // A subtree built before it joins: all of it is indexed when it is added.
    BoneNode* arm = bone("arm");
    BoneNode* hand = bone("hand");
    arm->addChild(hand);
    skeleton->addChild(arm);
    EXPECT_EQ(hand->getRootSkeletonNode(), skeleton);
    EXPECT_EQ(skeleton->getBoneNode("hand"), hand);

    BoneNode* twin = bone("arm");
    skeleton->addChild(twin);
    EXPECT_EQ(skeleton->getBoneNode("arm"), arm);
    EXPECT_EQ(twin->getRootSkeletonNode(), skeleton);

    // Renaming the first moves its entry; the twin's rename finds no entry of its own to move.
    arm->setName("shoulder");
    EXPECT_EQ(skeleton->getBoneNode("shoulder"), arm);
    EXPECT_EQ(skeleton->getBoneNode("arm"), nullptr);
    twin->setName("hand");
    EXPECT_EQ(skeleton->getBoneNode("hand"), hand);

    // Taking a subtree out unlinks it and frees its names.
    skeleton->removeChild(arm, true);
    EXPECT_EQ(hand->getRootSkeletonNode(), nullptr);
    EXPECT_EQ(skeleton->getBoneNode("shoulder"), nullptr);
    EXPECT_EQ(skeleton->getBoneNode("hand"), nullptr);
}

TEST_F(SkeletonNodeTest, RemovingASecondBoneOfANameLeavesTheFirstOnesEntry) {
    SkeletonNode* skeleton = SkeletonNode::create();
    BoneNode* first = bone("arm");
    BoneNode* second = bone("arm");
    skeleton->addChild(first);
    skeleton->addChild(second);
    skeleton->removeChild(second, true);
    EXPECT_EQ(skeleton->getBoneNode("arm"), first);
    EXPECT_EQ(second->getRootSkeletonNode(), nullptr);
}

TEST_F(SkeletonNodeTest, SubBonesAreFoundLastPushedFirst) {
    BoneNode* root = bone("A");
    BoneNode* b = bone("B");
    BoneNode* c = bone("C");
    b->addChild(bone("D"));
    c->addChild(bone("E"));
    root->addChild(b);
    root->addChild(c);
    EXPECT_EQ(namesOf(root->getAllSubBones()), (std::vector<std::string>{"C", "E", "B", "D"}));
}

TEST_F(SkeletonNodeTest, SkinsOfAllBonesAreDrawnAfterTheChildrenInBoneZOrder) {
    // Bone "front" (z 2) under the first parent, "back" (z 1) under the second: in the scene graph the
    // second parent's subtree comes last, in the skeleton the higher bone.
    SkeletonNode* skeleton = SkeletonNode::create();
    BoneNode* firstParent = bone("first");
    BoneNode* secondParent = bone("second");
    BoneNode* front = bone("front", 2);
    BoneNode* back = bone("back", 1);
    front->addSkin(square(ColorRGBA(255, 0, 0, 255), 10, 10), true);
    back->addSkin(square(ColorRGBA(0, 255, 0, 255), 20, 20), true);
    firstParent->addChild(front);
    secondParent->addChild(back);
    skeleton->addChild(firstParent);
    skeleton->addChild(secondParent);
    scene()->addChild(skeleton);

    // One draw per skin: the bones leave their skins to the skeleton.
    EXPECT_EQ(renderScene(), 2u);
    EXPECT_EQ(namesOf(skeleton->getOrderedBones()),
              (std::vector<std::string>{"first", "second", "back", "front"}));
    EXPECT_EQ(pixelAt(25, 25), kRed);
    EXPECT_EQ(pixelAt(15, 15), kRed);
    EXPECT_EQ(pixelAt(35, 35), kGreen);

    // A hidden bone takes its subtree out of the list at the next visit, and back in when shown.
    firstParent->setVisible(false);
    renderScene();
    EXPECT_EQ(namesOf(skeleton->getOrderedBones()), (std::vector<std::string>{"second", "back"}));
    EXPECT_EQ(pixelAt(15, 15), kClear);
    EXPECT_EQ(pixelAt(25, 25), kGreen);
    firstParent->setVisible(true);
    back->setLocalZOrder(3);
    renderScene();
    EXPECT_EQ(pixelAt(15, 15), kRed);
    EXPECT_EQ(pixelAt(25, 25), kGreen);
}

TEST_F(SkeletonNodeTest, InsideASkeletonBonesDrawNothingAndAllShapesShareOneBatch) {
    SkeletonNode* skeleton = SkeletonNode::create();
    BoneNode* arm = bone("arm");
    BoneNode* hand = bone("hand");
    arm->setDebugDrawEnabled(true);
    arm->addChild(hand);
    arm->setPositionXY(4, 10);
    hand->setPositionXY(0, 30);
    skeleton->addChild(arm);
    scene()->addChild(skeleton);

    EXPECT_EQ(renderScene(), 0u);
    EXPECT_EQ(renderer()->getDrawnVertices(), 0u);

    // The cross and one batch of every bone, debug flag or not.
    skeleton->setDebugDrawEnabled(true);
    EXPECT_EQ(renderScene(), 2u);
    EXPECT_EQ(renderer()->getDrawnVertices(), 8u + 2 * 4u);
    EXPECT_EQ(skeleton->getBatchedVertexCount(), 8);
    EXPECT_EQ(skeleton->getBatchCapacity(), 100u);
    // Both kites in their default white; the skeleton's cross at the origin is transparent until coloured.
    EXPECT_EQ(pixelAt(30, 10), kWhite);
    EXPECT_EQ(pixelAt(30, 40), kWhite);
    EXPECT_EQ(pixelAt(30, 25), kClear);
    skeleton->setPositionXY(32, 50);
    arm->setPositionXY(-28, -40);
    renderScene();
    EXPECT_EQ(pixelAt(32, 50), kClear);
    skeleton->setDebugDrawColor(tessel::ColorRGBAF(1, 0, 0, 1));
    renderScene();
    EXPECT_EQ(pixelAt(32, 50), kRed);
    EXPECT_EQ(pixelAt(30, 10), kWhite);
}

TEST_F(SkeletonNodeTest, TheBatchListsGrowByAHundredWhenEightMoreWouldNotFit) {
    SkeletonNode* skeleton = SkeletonNode::create();
    skeleton->setDebugDrawEnabled(true);
    BoneNode* parent = skeleton;
    for (int i = 0; i < 30; ++i) {
        BoneNode* next = bone("b");
        parent->addChild(next);
        parent = next;
    }
    scene()->addChild(skeleton);
    renderScene();
    EXPECT_EQ(skeleton->getBatchedVertexCount(), 120);
    // 100 on the first bone, then 96 + 100 when the count reached 96.
    EXPECT_EQ(skeleton->getBatchCapacity(), 196u);
    renderScene();
    EXPECT_EQ(skeleton->getBatchCapacity(), 196u);
}

TEST_F(SkeletonNodeTest, ANestedSkeletonsBonesAreBatchedIntoTheSkeletonThatDraws) {
    SkeletonNode* outer = SkeletonNode::create();
    SkeletonNode* inner = SkeletonNode::create();
    BoneNode* holder = bone("holder");
    BoneNode* innerBone = bone("inner bone");
    inner->addChild(innerBone);
    holder->addChild(inner);
    outer->addChild(holder);
    outer->setDebugDrawEnabled(true);
    holder->setPositionXY(4, 10);
    innerBone->setPositionXY(0, 30);
    scene()->addChild(outer);

    // The nested skeleton keeps its bones; the outer one collects them for drawing.
    EXPECT_EQ(innerBone->getRootSkeletonNode(), inner);
    EXPECT_EQ(outer->getBoneNode("inner bone"), nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(renderScene(), 2u);
        EXPECT_EQ(outer->getBatchedVertexCount(), 3 * 4);
        EXPECT_EQ(outer->getBatchCapacity(), 100u);
        EXPECT_EQ(inner->getBatchCapacity(), 0u);
    }
    EXPECT_EQ(namesOf(outer->getOrderedBones()), (std::vector<std::string>{"inner bone", "", "holder"}));
    EXPECT_EQ(pixelAt(30, 40), kWhite);
}

TEST_F(SkeletonNodeTest, BoundsCoverTheVisibleSkinsOfAllBonesInTheParentsSpace) {
    SkeletonNode* skeleton = SkeletonNode::create();
    skeleton->setPositionXY(5, 6);
    EXPECT_TRUE(tessel::test::rectIs(skeleton->getBoundingBox(), 5, 6, 0, 0));

    BoneNode* arm = bone("arm");
    arm->setPositionXY(100, 0);
    arm->addSkin(LayerColor::createWithColorSize(ColorRGBA(255, 0, 0, 255), 10, 4), true);
    skeleton->addChild(arm);
    skeleton->addSkin(LayerColor::createWithColorSize(ColorRGBA(255, 0, 0, 255), 2, 2), true);
    EXPECT_TRUE(tessel::test::rectIs(skeleton->getBoundingBox(), 5, 6, 110, 4));
    arm->getSkins().at(0)->setVisible(false);
    EXPECT_TRUE(tessel::test::rectIs(skeleton->getBoundingBox(), 5, 6, 2, 2));
}

} // namespace
} // namespace mosaic::timeline
