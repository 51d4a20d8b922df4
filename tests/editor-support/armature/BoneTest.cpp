// How a bone combines its tween frame, its bone data and its node properties into world values, takes
// its parent's transform, and is recomputed only when it or a parent changed.
#include "editor-support/armature/Bone.h"

#include <gtest/gtest.h>

#include "ArmatureSceneTest.h"
#include "base/TextJoin.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/BaseData.h"
#include "editor-support/armature/DisplayManager.h"
#include "editor-support/armature/FrameData.h"

namespace tessel::test {
namespace {

using mosaic::Armature;
using mosaic::Bone;

using BoneTest = ArmatureSceneTest;

TEST_F(BoneTest, WorldValuesAddTheBoneDataFromDataVersionZeroPointThree) {
    const struct {
        float version;
        // The key frame gives 5 and the bone data 10, so the sum is 15 where the bone data is
        // added and 5 where it is not. The row with 0.3 tests the limit itself, which belongs to
        // the newer side.
        float worldX;
    } rows[] = {{1.6f, 15.0f}, {0.3f, 15.0f}, {0.2f, 5.0f}};
    int made = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        // Each row has its own name, so its data cannot be mistaken for that of a row loaded
        // before it.
        const std::string name = tessel::joinText("v", made++);
        rig::Frame frame = keyAt(0, rig::Transform{}.at(5, 0));
        if (row.version < 0.3f) {
            frame.duration = 1; // older data counts frames by duration
        }
        rig::Armature armature =
            oneBone(name, {}, {movementOf("idle", 1, {frame})}, rig::Transform{}.at(10, 0));
        armature.version = row.version;
        rig::File file;
        file.armatures = {armature};
        load(file, {}, name);
        Armature* a = Armature::create(name);
        ASSERT_NE(a, nullptr);
        const mosaic::BaseData* world = a->getBone("bone")->getWorldInfo();
        EXPECT_EQ(world->x, row.worldX);
        EXPECT_EQ(world->scaleX, 1.0f) << "both scales of 1 combine to 1";
    }
}

TEST_F(BoneTest, TheBoneNodesOwnPropertiesApplyOnTop) {
    rig::File file;
    file.armatures = {oneBone("nodal", {}, {movementOf("idle", 1, {keyAt(0)})})};
    load(file);
    Armature* armature = Armature::create("nodal");
    Bone* bone = armature->getBone("bone");
    bone->setRotation(90);
    bone->setPositionXY(3, 4);
    bone->setScale(2);
    // The mark makes the next update recompute the bone, and the update by 0 does so without
    // moving the clock.
    bone->setTransformDirty(true);
    armature->update(0);
    const mosaic::BaseData* world = bone->getWorldInfo();
    // The node takes its rotation in degrees while world values are in radians. A rotation is
    // stored as two skews of equal size and opposite sign, so 90 degrees becomes a quarter turn in
    // one and minus a quarter turn in the other.
    EXPECT_NEAR(world->skewX, kQuarterTurn, 1e-5f);
    EXPECT_NEAR(world->skewY, -kQuarterTurn, 1e-5f);
    EXPECT_EQ(world->x, 3.0f);
    EXPECT_EQ(world->y, 4.0f);
    EXPECT_EQ(world->scaleX, 2.0f);
}

TEST_F(BoneTest, AChildTakesItsParentsTurnScaleAndPlace) {
    rig::Armature arm;
    arm.name = "arm";
    rig::Bone upper;
    upper.name = "upper";
    upper.transform.at(10, 0).rotated(kQuarterTurn).scaled(2, 2);
    rig::Bone lower;
    lower.name = "lower";
    lower.parent = "upper";
    lower.transform.at(5, 0);
    arm.bones = {upper, lower};
    rig::File file;
    file.armatures = {arm};
    load(file);
    Armature* armature = Armature::create("arm");
    // The child's (5, 0) is doubled to (10, 0), turned to (0, -10) and added to the parent's (10,
    // 0), which gives (10, -10). Leaving out the scale would give y = -5, and adding the places
    // without the turn would give (15, 0).
    const mosaic::BaseData* world = armature->getBone("lower")->getWorldInfo();
    // (5, 0) through the parent's turn and scale: 10 down from the parent's place.
    EXPECT_NEAR(world->x, 10.0f, 1e-4f);
    EXPECT_NEAR(world->y, -10.0f, 1e-4f);
    EXPECT_EQ(world->scaleX, 2.0f);
    EXPECT_NEAR(world->skewX, kQuarterTurn, 1e-5f);
}

TEST_F(BoneTest, ABoneIsRecomputedOnlyWhenItOrAParentChanged) {
    rig::Armature arm;
    arm.name = "lazy";
    rig::Bone upper;
    upper.name = "upper";
    rig::Bone lower;
    lower.name = "lower";
    lower.parent = "upper";
    arm.bones = {upper, lower};
    rig::File file;
    file.armatures = {arm};
    load(file);
    Armature* armature = Armature::create("lazy");
    Bone* parent = armature->getBone("upper");
    Bone* child = armature->getBone("lower");
    // The tween value is written directly, which does not mark the bone as changed. That makes it
    // visible whether an update recomputes the bone: the world value stays at 0 until something is
    // marked.
    child->getTweenData()->x = 7;
    armature->update(0);
    EXPECT_EQ(child->getWorldInfo()->x, 0.0f) << "nothing marked the bone";
    // Marking the parent alone must reach the child, as the child's world values are built on the
    // parent's. The parent stays at the origin, so the child's 7 arrives unchanged.
    parent->setTransformDirty(true);
    armature->update(0);
    EXPECT_EQ(child->getWorldInfo()->x, 7.0f) << "its parent changed";
    // The update clears the mark, or the bone would be recomputed on each later update.
    EXPECT_FALSE(child->isTransformDirty());
}

TEST_F(BoneTest, RemovingAChildBoneWithItsSubtreeHidesThemButKeepsThemInTheArmature) {
    rig::Armature arm;
    arm.name = "chain";
    for (const auto& [name, parent] :
         std::vector<std::pair<std::string, std::string>>{{"a", ""}, {"b", "a"}, {"c", "b"}}) {
        rig::Bone bone;
        bone.name = name;
        bone.parent = parent;
        bone.displays = {rig::Display::sprite("red.png")};
        arm.bones.push_back(bone);
    }
    rig::Movement idle;
    idle.name = "idle";
    idle.duration = 1;
    for (const char* name : {"a", "b", "c"}) {
        rig::MovementBone keys;
        keys.name = name;
        keys.frames = {keyAt(0)};
        idle.bones.push_back(keys);
    }
    arm.movements = {idle};
    rig::File file;
    file.armatures = {arm};
    rig::SolidSheet sheet;
    sheet.frames = {{"red.png", 4, 4, kRed}};
    load(file, sheet);
    Armature* armature = Armature::create("chain");
    Bone* a = armature->getBone("a");
    Bone* b = armature->getBone("b");
    Bone* c = armature->getBone("c");
    // The last bone must show a skin at this point, or the checks for a missing display further
    // down would pass without proving anything.
    ASSERT_NE(c->getDisplayRenderNode(), nullptr);
    // With true the removal goes down the subtree: b leaves a, c leaves b, and both lose their
    // displays.
    a->removeChildBone(b, true);
    EXPECT_EQ(b->getParentBone(), nullptr);
    EXPECT_EQ(c->getParentBone(), nullptr);
    EXPECT_TRUE(a->getChildBones().empty());
    EXPECT_EQ(b->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(c->getDisplayRenderNode(), nullptr);
    // Leaving the bone tree is not leaving the armature, which still finds c by name and keeps the
    // three bones as children, so the pointers b and c stay usable.
    EXPECT_EQ(armature->getBone("c"), c);
    EXPECT_EQ(armature->getChildrenCount(), 3u);
}

} // namespace
} // namespace tessel::test
