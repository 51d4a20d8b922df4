/*
 * Checks how skin data numbers its names: skin bones come first and extra nodes follow in one
 * combined index, which the name, transform and child lookups share. The tests start from the same
 * three-bone skin, add extra nodes, and then look up by name or by index, including misses and a
 * full reset.
 */
#include "3d/SkinData.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

// Gives hip, spine and head the indices 0, 1 and 2, each with an identity transform, so the first
// extra node gets index 3. Inverse bind poses stay empty.
SkinData threeBoneSkin() {
    SkinData skin;
    for (const char* name : {"hip", "spine", "head"}) {
        skin.addSkinBoneName(name);
    }
    skin.boneTransforms.assign(3, Mat4::IDENTITY);
    return skin;
}

TEST(SkinData, GivesExtraNodesCombinedIndicesAfterTheSkinBones) {
    SkinData skin = threeBoneSkin();
    skin.addExtraNodeName("root");
    skin.addExtraNodeName("spine"); // a bone name may also be met as a node: it stays a bone
    skin.addExtraNodeName("tip");
    struct Row {
        const char* name;
        int32_t skinBoneIndex;
        int32_t boneIndex;
    };
    // "tip" is 5, not 4, because the extra "spine" still takes slot 4 after "root" at 3. Extra
    // nodes have no skin bone index, and "Hip" misses because case counts.
    const Row rows[] = {
        {"hip", 0, 0}, {"head", 2, 2}, {"root", -1, 3}, {"tip", -1, 5}, {"Hip", -1, -1}, {"", -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(skin.getSkinBoneIndex(row.name), row.skinBoneIndex);
        EXPECT_EQ(skin.getBoneIndex(row.name), row.boneIndex);
        if (row.boneIndex >= 0) {
            ASSERT_NE(skin.nameAt(row.boneIndex), nullptr);
            EXPECT_EQ(*skin.nameAt(row.boneIndex), row.name);
        }
    }
    // "spine" was appended to the extra nodes too, but the bone wins the combined lookup.
    EXPECT_EQ(skin.getBoneIndex("spine"), 1);
}

TEST(SkinData, AddsEachNameOnce) {
    SkinData skin = threeBoneSkin();
    // A repeat within the same list is dropped, so the indices of later names do not shift.
    skin.addSkinBoneName("spine");
    skin.addExtraNodeName("root");
    skin.addExtraNodeName("root");
    EXPECT_EQ(skin.boneNames.size(), 3u);
    EXPECT_EQ(skin.extraNodeNames.size(), 1u);
}

TEST(SkinData, FindsNoNameOrTransformOutsideItsLists) {
    SkinData skin = threeBoneSkin();
    skin.addExtraNodeName("root");
    Mat4 rootTransform;
    rootTransform.translate(1.0f, 2.0f, 3.0f);
    skin.extraNodeTransforms.push_back(rootTransform);
    skin.addExtraNodeName("named-as-parent-only");

    ASSERT_NE(skin.transformAt(3), nullptr);
    EXPECT_EQ(*skin.transformAt(3), rootTransform);
    EXPECT_EQ(skin.transformAt(4), nullptr); // named, but no transform stored
    EXPECT_NE(skin.nameAt(4), nullptr);
    // With three bones and two extra nodes the valid indices are 0 to 4, so 5 is the first one
    // past the end.
    for (int32_t index : {-1, 5, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(skin.nameAt(index), nullptr);
        EXPECT_EQ(skin.transformAt(index), nullptr);
    }
}

TEST(SkinData, ResetEmptiesEverythingAndClearsTheRoot) {
    SkinData skin = threeBoneSkin();
    skin.addExtraNodeName("root");
    skin.inverseBindPoses.assign(3, Mat4::IDENTITY);
    skin.extraNodeTransforms.push_back(Mat4::IDENTITY);
    // Keys and children are combined indices: "root" at 3 is made the parent of "hip" at 0.
    skin.childrenOf[3] = {0};
    skin.rootIndex = 3;

    skin.reset();
    EXPECT_TRUE(skin.boneNames.empty());
    EXPECT_TRUE(skin.extraNodeNames.empty());
    EXPECT_TRUE(skin.inverseBindPoses.empty());
    EXPECT_TRUE(skin.boneTransforms.empty());
    EXPECT_TRUE(skin.extraNodeTransforms.empty());
    EXPECT_TRUE(skin.childrenOf.empty());
    // -1 means no root, since 0 is a real bone index.
    EXPECT_EQ(skin.rootIndex, -1);
    EXPECT_EQ(skin.getBoneIndex("root"), -1);
}

} // namespace
} // namespace tessel
