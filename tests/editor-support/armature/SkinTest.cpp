// Skins: their place inside the bone from the skin data, the quad in armature space (flips, hidden
// skins) and the frames they are made from.
#include "editor-support/armature/Skin.h"

#include <gtest/gtest.h>

#include "2d/SpriteFrameCache.h"
#include "ArmatureSceneTest.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/Bone.h"

namespace tessel::test {
namespace {

using mosaic::Skin;

class SkinTest : public ArmatureSceneTest {
protected:
    Skin* skinOnBone(float boneX, float boneY, float pivotX = 0.0f, float pivotY = 0.0f) {
        rig::File file;
        file.armatures = {oneBone("skinned", {"bar.png"}, {movementOf("idle", 1, {keyAt(0)})},
                                  rig::Transform{}.at(boneX, boneY))};
        file.textures = {rig::SolidSheet::texture({"bar.png", 8, 4, kRed}, pivotX, pivotY)};
        rig::SolidSheet sheet;
        sheet.frames = {{"bar.png", 8, 4, kRed}};
        load(file, sheet);
        armature = mosaic::Armature::create("skinned");
        return dynamic_cast<Skin*>(armature->getBone("bone")->getDisplayRenderNode());
    }
    mosaic::Armature* armature = nullptr;
};

TEST_F(SkinTest, SkinDataSkewsBecomeRotationSkewsInDegrees) {
    Skin* skin = skinOnBone(0, 0);
    ASSERT_NE(skin, nullptr);
    mosaic::BaseData data;
    data.skewX = 0.5f;
    data.skewY = 0.5f;
    data.x = 3;
    skin->setSkinData(data);
    EXPECT_NEAR(skin->getRotationSkewX(), 28.6479f, 1e-3f);
    EXPECT_NEAR(skin->getRotationSkewY(), -28.6479f, 1e-3f);
    EXPECT_EQ(skin->getPosition(), Vec2(3, 0));
    EXPECT_EQ(skin->getSkinData().skewX, 0.5f);
}

TEST_F(SkinTest, TheQuadIsInArmatureSpaceMirroredWhenFlippedAndDegenerateWhenHidden) {
    Skin* skin = skinOnBone(10, 20);
    ASSERT_NE(skin, nullptr);
    skin->updateTransform();
    EXPECT_EQ(skin->getQuad().bl.vertices, Vec3(10, 20, 0));
    EXPECT_EQ(skin->getQuad().tr.vertices, Vec3(18, 24, 0));
    skin->setFlippedX(true);
    skin->updateTransform();
    EXPECT_EQ(skin->getQuad().bl.vertices, Vec3(18, 20, 0)) << "the bottom left at the right edge";
    EXPECT_EQ(skin->getQuad().br.vertices, Vec3(10, 20, 0));
    skin->setVisible(false);
    skin->updateTransform();
    for (const Vec3& v : {skin->getQuad().bl.vertices, skin->getQuad().br.vertices,
                          skin->getQuad().tl.vertices, skin->getQuad().tr.vertices}) {
        EXPECT_EQ(v, Vec3(0, 0, 0));
    }
}

TEST_F(SkinTest, TheTexturePivotIsTheSkinsAnchor) {
    Skin* skin = skinOnBone(0, 0, 0.25f, 0.5f);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->getAnchorPoint(), Vec2(0.25f, 0.5f));
    skin->updateTransform();
    EXPECT_EQ(skin->getQuad().bl.vertices, Vec3(-2, -2, 0));
}

TEST_F(SkinTest, AFrameMissingFromTheCacheMakesNoSkin) {
    EXPECT_EQ(Skin::createWithSpriteFrameName("nowhere.png"), nullptr);
    Skin* blank = Skin::create();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->getDisplayName(), "");
}

} // namespace
} // namespace tessel::test
