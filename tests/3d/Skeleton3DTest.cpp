// Skeletons built from skeleton node records: bones in post-order, names looked up first-wins, and the
// per-frame matrix update.
#include "3d/Skeleton3D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "3d/Bone3D.h"
#include "SkeletonTestSupport.h"
#include "support/TesselTest.h"

namespace tessel::test {

using Skeleton3DTest = TesselTest;

namespace {

int s_action;

std::vector<std::string> namesOf(const Skeleton3D* skeleton) {
    std::vector<std::string> names;
    for (size_t i = 0; i < skeleton->getBoneCount(); ++i) {
        names.push_back(skeleton->getBoneByIndex(i)->getName());
    }
    return names;
}

// hip -> (knee -> foot, tail); a second tree: root -> knee (a name repeated across the trees).
void makeTwoTrees(NodeDatas* nodes) {
    nodes->skeletonRoots.push_back(
        makeNode("hip", translation(1, 2, 3),
                 {makeNode("knee", translatedQuarterTurnZ(0, 5, 0), {makeNode("foot", translation(2, 0, 0))}),
                  makeNode("tail", translation(0, -1, 0))}));
    nodes->skeletonRoots.push_back(
        makeNode("root", translation(10, 0, 0), {makeNode("knee", Mat4::IDENTITY)}));
}

} // namespace

TEST_F(Skeleton3DTest, HoldsEveryBoneInPostOrderAndTheRootsInRecordOrder) {
    NodeDatas nodes;
    makeTwoTrees(&nodes);
    Skeleton3D* skeleton = Skeleton3D::create(nodes.skeletonRoots);
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(namesOf(skeleton), (std::vector<std::string>{"foot", "knee", "tail", "hip", "knee", "root"}));
    ASSERT_EQ(skeleton->getRootCount(), 2u);
    EXPECT_EQ(skeleton->getRootBone(0)->getName(), "hip");
    EXPECT_EQ(skeleton->getRootBone(1)->getName(), "root");
    EXPECT_EQ(skeleton->getRootBone(2), nullptr);
    EXPECT_EQ(skeleton->getRootBone(0)->getParentBone(), nullptr);

    Bone3D* foot = skeleton->getBoneByIndex(0);
    Bone3D* knee = skeleton->getBoneByIndex(1);
    EXPECT_EQ(foot->getParentBone(), knee);
    EXPECT_EQ(knee->getParentBone(), skeleton->getRootBone(0));
    EXPECT_EQ(knee->getRestPose(), translatedQuarterTurnZ(0, 5, 0));
    EXPECT_EQ(knee->getLocalMat(), knee->getRestPose()) << "every bone starts at its rest pose";
    EXPECT_EQ(skeleton->getBoneIndex(knee), 1);
    EXPECT_EQ(skeleton->getBoneIndex(nullptr), -1);
}

TEST_F(Skeleton3DTest, FindsBonesByExactNameTheFirstInPostOrderWinning) {
    NodeDatas nodes;
    makeTwoTrees(&nodes);
    Skeleton3D* skeleton = Skeleton3D::create(nodes.skeletonRoots);
    struct Row {
        const char* name;
        int index; // in post-order, -1 for none
    };
    const Row rows[] = {{"knee", 1}, {"root", 5}, {"hip", 3}, {"Knee", -1}, {"", -1}, {"kne", -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(skeleton->getBoneByName(row.name), skeleton->getBoneByIndex(size_t(row.index)));
    }
}

TEST_F(Skeleton3DTest, AnEmptyListGivesASkeletonWithoutBones) {
    Skeleton3D* skeleton = Skeleton3D::create({});
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->getBoneCount(), 0u);
    EXPECT_EQ(skeleton->getRootCount(), 0u);
    EXPECT_EQ(skeleton->getBoneByName("hip"), nullptr);
    skeleton->updateBoneMatrix();
}

TEST_F(Skeleton3DTest, AnUpdateRecomputesEveryWorldMatrixFromTheFramesSamples) {
    NodeDatas nodes;
    makeTwoTrees(&nodes);
    Skeleton3D* skeleton = Skeleton3D::create(nodes.skeletonRoots);
    skeleton->updateBoneMatrix();
    Bone3D* foot = skeleton->getBoneByName("foot");
    // foot = T(1,2,3) x T(0,5,0) x Rz(90) x T(2,0,0): the foot's offset turns from x to y.
    EXPECT_TRUE(matricesNear(foot->getWorldMat(), translatedQuarterTurnZ(1, 9, 3)));
    EXPECT_TRUE(matricesNear(skeleton->getBoneByIndex(4)->getWorldMat(), translation(10, 0, 0)));

    const Vec3 straight(0, 5, 0);
    const Quaternion none = Quaternion::identity();
    skeleton->getBoneByName("knee")->setAnimationValue(&straight, &none, nullptr, &s_action, 1.0f);
    skeleton->updateBoneMatrix();
    EXPECT_TRUE(matricesNear(foot->getWorldMat(), translation(3, 7, 3)));
    EXPECT_TRUE(skeleton->getBoneByName("knee")->getBlendSamples().empty());
}

} // namespace tessel::test
