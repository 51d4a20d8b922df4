// Skeletons built from skeleton node records: bones in post-order, names looked up first-wins, and the
// per-frame matrix update.
#include "3d/Skeleton3D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "3d/Bone3D.h"
#include "SkeletonTestSupport.h"
#include "support/TesselTest.h"

namespace tessel::test {

using Skeleton3DTest = TesselTest;

namespace {

int s_action;
int s_fadingAction;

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

// The same samples on two skeletons of one record set: a turn on the knee, a cross-fade of two on the
// tail, a zero weight on the foot (which keeps its pose), nothing on the rest.
void recordFrame(Skeleton3D* skeleton, float step) {
    const Vec3 bent(0, 5 + step, 0);
    const Quaternion turn = quarterTurnZ();
    const Vec3 tailA(1, -1, 0);
    const Vec3 tailB(-1, -2, step);
    const Vec3 grown(2, 2, 2);
    skeleton->getBoneByName("knee")->setAnimationValue(&bent, &turn, nullptr, &s_action, 1.0f);
    skeleton->getBoneByName("tail")->setAnimationValue(&tailA, nullptr, nullptr, &s_action, 0.25f);
    skeleton->getBoneByName("tail")->setAnimationValue(&tailB, nullptr, &grown, &s_fadingAction, 0.75f);
    skeleton->getBoneByName("foot")->setAnimationValue(&tailB, nullptr, nullptr, &s_action, 0.0f);
}

::testing::AssertionResult sameBits(const Mat4& actual, const Mat4& expected) {
    if (std::memcmp(actual.m, expected.m, sizeof(actual.m)) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "differs from what the walk over the bones gives";
}

} // namespace

TEST_F(Skeleton3DTest, AnUpdateGivesEveryBoneWhatRefreshingItsTreeGivesBitForBit) {
    // One skeleton updates through its block of frame states, the other refreshes each tree bone by
    // bone; both take the same samples over a few frames.
    NodeDatas nodes;
    makeTwoTrees(&nodes);
    Skeleton3D* updated = Skeleton3D::create(nodes.skeletonRoots);
    Skeleton3D* refreshed = Skeleton3D::create(nodes.skeletonRoots);
    ASSERT_NE(updated, nullptr);
    ASSERT_NE(refreshed, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        recordFrame(updated, float(frame));
        recordFrame(refreshed, float(frame));
        updated->updateBoneMatrix();
        for (size_t i = 0; i < refreshed->getRootCount(); ++i) {
            refreshed->getRootBone(i)->refreshWorldMat();
        }
        for (size_t i = 0; i < updated->getBoneCount(); ++i) {
            Bone3D* bone = updated->getBoneByIndex(i);
            Bone3D* twin = refreshed->getBoneByIndex(i);
            SCOPED_TRACE(bone->getName());
            EXPECT_FALSE(bone->isWorldMatDirty());
            EXPECT_TRUE(bone->getBlendSamples().empty()) << "the samples are consumed";
            EXPECT_TRUE(sameBits(bone->getLocalMat(), twin->getLocalMat()));
            EXPECT_TRUE(sameBits(bone->getWorldMat(), twin->getWorldMat()));
        }
    }
}

TEST_F(Skeleton3DTest, AnUpdateFollowsABoneMovedUnderAnotherParent) {
    // The second tree's root goes under the foot: its world matrix is the foot's times its own from then
    // on, as its new place in the tree says.
    NodeDatas nodes;
    makeTwoTrees(&nodes);
    Skeleton3D* skeleton = Skeleton3D::create(nodes.skeletonRoots);
    Bone3D* foot = skeleton->getBoneByName("foot");
    Bone3D* moved = skeleton->getRootBone(1);
    skeleton->updateBoneMatrix();
    ASSERT_TRUE(matricesNear(moved->getWorldMat(), translation(10, 0, 0)));
    foot->addChildBone(moved);
    skeleton->updateBoneMatrix();
    EXPECT_TRUE(matricesNear(moved->getWorldMat(), foot->getWorldMat() * translation(10, 0, 0)));
    EXPECT_TRUE(matricesNear(moved->getChildBoneByIndex(0)->getWorldMat(), moved->getWorldMat()));
}

TEST_F(Skeleton3DTest, ABoneKeepsItsMatricesAfterItsSkeletonIsGone) {
    // The foot's state lies in the skeleton's block; held on its own, the foot keeps it when the
    // skeleton and the other bones go, and goes on as a root.
    NodeDatas nodes;
    makeTwoTrees(&nodes);
    Skeleton3D* skeleton = Skeleton3D::create(nodes.skeletonRoots);
    skeleton->updateBoneMatrix();
    Bone3D* foot = skeleton->getBoneByName("foot");
    const Mat4 world = foot->getWorldMat();
    ASSERT_TRUE(matricesNear(world, translatedQuarterTurnZ(1, 9, 3)));
    foot->retain();
    endFrame();
    EXPECT_EQ(foot->getParentBone(), nullptr);
    EXPECT_EQ(foot->getWorldMat(), world);
    const Vec3 lifted(2, 0, 1);
    foot->setAnimationValue(&lifted, nullptr, nullptr, &s_action, 1.0f);
    foot->refreshWorldMat();
    EXPECT_EQ(foot->getWorldMat(), translation(2, 0, 1));
    foot->release();
}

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
