// Bones: recording pose samples and blending them into the local matrix, and the world matrix down the
// bone tree.
#include "3d/Bone3D.h"

#include <gtest/gtest.h>

#include <vector>

#include "SkeletonTestSupport.h"
#include "support/TesselTest.h"

namespace tessel::test {

using Bone3DTest = TesselTest;

namespace {

// Only the addresses of these are used. A bone tells its recorders apart by the tag pointer, so
// two recorders need two distinct objects.
int s_firstAction;
int s_secondAction;

// Builds translation times rotation times scale, so a point is scaled first, then turned, then
// moved. With an uneven scale another order would give another matrix.
Mat4 trs(const Vec3& t, const Quaternion& r, const Vec3& s) {
    Mat4 m = translation(t.x, t.y, t.z);
    m.rotate(r);
    m.scale(s);
    return m;
}

} // namespace

// Each row's samples are recorded on a new bone under separate tags and blended by one
// updateLocalMat. The result is compared with a matrix built from the blended parts.
TEST_F(Bone3DTest, BlendsTheRecordedSamplesIntoItsLocalMatrix) {
    struct Sample {
        Vec3 translation;
        Quaternion rotation;
        Vec3 scale;
        float weight;
    };
    struct Row {
        const char* name;
        std::vector<Sample> samples;
        Mat4 expected;
    };
    const Quaternion identity = Quaternion::identity();
    // At equal weights a plain sum would cancel the two, as 0.5 * 1 + 0.5 * -1 = 0, so one of them
    // has to be negated before blending.
    const Quaternion flipped(0, 0, 0, -1); // the identity rotation from the other hemisphere
    // With weights 0.25 and 0.75 the translation is (0.25 * 4, 0.75 * 8, 0) = (1, 6, 0) and the
    // scale's x is 0.25 * 1 + 0.75 * 3 = 2.5. Weights 1 and 3 have the sum 4 and give the same
    // shares. The three recorders weigh 1, 1 and 2 of 4, so z is 0.5 * 4 = 2 and the scale's z is
    // 0.25 + 0.25 + 0.5 * 5 = 3. The eighth turn has a half angle of 22.5 degrees, hence the sine
    // 0.3827 and the cosine 0.9239.
    const Row rows[] = {
        {"one sample is taken as it is, whatever its weight",
         {{Vec3(1, 2, 3), quarterTurnZ(), Vec3(2, 2, 2), 0.1f}},
         trs(Vec3(1, 2, 3), quarterTurnZ(), Vec3(2, 2, 2))},
        {"an uneven scale applies before the turn",
         {{Vec3(1, 2, 3), quarterTurnZ(), Vec3(2, 3, 4), 1.0f}},
         trs(Vec3(1, 2, 3), quarterTurnZ(), Vec3(2, 3, 4))},
        {"weights 0.25 and 0.75 blend translation and scale linearly",
         {{Vec3(4, 0, 0), identity, Vec3(1, 1, 1), 0.25f}, {Vec3(0, 8, 0), identity, Vec3(3, 5, 1), 0.75f}},
         trs(Vec3(1, 6, 0), identity, Vec3(2.5f, 4, 1))},
        {"weights are taken relative to their sum",
         {{Vec3(4, 0, 0), identity, Vec3(1, 1, 1), 1.0f}, {Vec3(0, 8, 0), identity, Vec3(3, 5, 1), 3.0f}},
         trs(Vec3(1, 6, 0), identity, Vec3(2.5f, 4, 1))},
        {"rotations blend along the shorter arc",
         {{Vec3(), identity, Vec3(1, 1, 1), 0.5f}, {Vec3(), flipped, Vec3(1, 1, 1), 0.5f}},
         trs(Vec3(), identity, Vec3(1, 1, 1))},
        {"half way to a quarter turn is an eighth turn",
         {{Vec3(), identity, Vec3(1, 1, 1), 0.5f}, {Vec3(), quarterTurnZ(), Vec3(1, 1, 1), 0.5f}},
         trs(Vec3(), Quaternion(0, 0, 0.38268343f, 0.92387953f), Vec3(1, 1, 1))},
        {"a third recorder blends in like the first two",
         {{Vec3(3, 0, 0), identity, Vec3(1, 1, 1), 1.0f},
          {Vec3(0, 3, 0), identity, Vec3(3, 1, 1), 1.0f},
          {Vec3(0, 0, 4), identity, Vec3(1, 1, 5), 2.0f}},
         trs(Vec3(0.75f, 0.75f, 2), identity, Vec3(1.5f, 1, 3))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bone3D* bone = Bone3D::create("arm");
        // One tag per sample, since a shared address would make a later sample overwrite an
        // earlier one. The vector gets its full size at once, so the addresses stay put.
        std::vector<int> tags(row.samples.size());
        for (size_t i = 0; i < row.samples.size(); ++i) {
            const Sample& sample = row.samples[i];
            bone->setAnimationValue(&sample.translation, &sample.rotation, &sample.scale, &tags[i],
                                    sample.weight);
        }
        bone->updateLocalMat();
        EXPECT_TRUE(matricesNear(bone->getLocalMat(), row.expected));
        EXPECT_TRUE(bone->getBlendSamples().empty()) << "the samples are consumed";
    }
}

// Two bones get the same records, one through three pointers and one through a flat array. They
// must agree in the stored samples and in the blended matrix.
TEST_F(Bone3DTest, APoseOfTenFloatsRecordsWhatItsThreeValuesRecord) {
    // Poses whose floats all differ, so a float taken from the wrong place shows.
    const float poses[3][10] = {{1, 2, 3, 0.1f, 0.2f, 0.3f, 0.9f, 4, 5, 6},
                                {-7, 8, -9, 0.5f, -0.5f, 0.5f, 0.5f, 0.25f, 0.5f, 2},
                                {10, 11, 12, 0, 0, 0.6f, 0.8f, 3, 1, 0.5f}};
    struct Record {
        int pose;
        int recorder; // index into tags
        float weight;
    };
    struct Row {
        const char* name;
        std::vector<Record> records;
    };
    // In the last row recorder 0 comes back with pose 2 after recorder 1 has recorded, so two
    // samples remain and pose 0 is gone.
    const Row rows[] = {
        {"the first sample of a frame", {{0, 0, 1.0f}}},
        {"a second recorder's sample", {{0, 0, 0.75f}, {1, 1, 0.25f}}},
        {"a recorder overwriting its own sample", {{0, 0, 0.5f}, {1, 1, 0.5f}, {2, 0, 0.5f}}},
    };
    // Both bones use the same tags, so the tags stored in their samples can be compared directly.
    int tags[2] = {};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bone3D* byValues = Bone3D::create("arm");
        Bone3D* byPose = Bone3D::create("arm");
        for (const Record& record : row.records) {
            // The ten floats are the translation's x, y, z, then the rotation's x, y, z, w, then
            // the scale's x, y, z.
            const float* pose = poses[record.pose];
            const Vec3 translation(pose[0], pose[1], pose[2]);
            const Quaternion rotation(pose[3], pose[4], pose[5], pose[6]);
            const Vec3 scale(pose[7], pose[8], pose[9]);
            byValues->setAnimationValue(&translation, &rotation, &scale, &tags[record.recorder],
                                        record.weight);
            byPose->setAnimationPose(pose, &tags[record.recorder], record.weight);
        }
        // The samples are read before updateLocalMat, which consumes them.
        const auto expected = byValues->getBlendSamples();
        const auto samples = byPose->getBlendSamples();
        ASSERT_EQ(samples.size(), expected.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            SCOPED_TRACE(i);
            // The comparison is exact because both ways should store the same floats, with no
            // arithmetic in between.
            EXPECT_EQ(samples[i].translation, expected[i].translation);
            EXPECT_EQ(samples[i].rotation, expected[i].rotation);
            EXPECT_EQ(samples[i].scale, expected[i].scale);
            EXPECT_EQ(samples[i].weight, expected[i].weight);
            EXPECT_EQ(samples[i].tag, expected[i].tag);
        }
        byValues->updateLocalMat();
        byPose->updateLocalMat();
        EXPECT_EQ(byPose->getLocalMat(), byValues->getLocalMat());
    }
}

TEST_F(Bone3DTest, WithoutSamplesTheBoneKeepsItsLastLocalMatrix) {
    Bone3D* bone = Bone3D::create("arm");
    bone->setRestPose(translation(0, 3, 0));
    // resetPose brings the rest pose into the local matrix, and the update that follows has no
    // samples to replace it with.
    bone->resetPose();
    bone->updateLocalMat();
    EXPECT_EQ(bone->getLocalMat(), translation(0, 3, 0));

    const Vec3 moved(5, 0, 0);
    bone->setAnimationValue(&moved, nullptr, nullptr, &s_firstAction, 1.0f);
    bone->updateLocalMat();
    // The first update has used up the sample, so this one stands for a frame in which nothing was
    // recorded.
    bone->updateLocalMat();
    EXPECT_TRUE(matricesNear(bone->getLocalMat(), translation(5, 0, 0))) << "an empty frame changes nothing";

    // A zero weight sum has nothing to blend by: the pose stays.
    bone->setAnimationValue(&moved, nullptr, nullptr, &s_firstAction, 0.0f);
    // A second sample is needed to reach the zero sum, since a single one is taken as it is
    // whatever its weight.
    bone->setAnimationValue(&moved, nullptr, nullptr, &s_secondAction, 0.0f);
    bone->updateLocalMat();
    EXPECT_TRUE(matricesNear(bone->getLocalMat(), translation(5, 0, 0)));
    // Samples that could not be blended are dropped as well, so they do not leak into the next
    // frame.
    EXPECT_TRUE(bone->getBlendSamples().empty());
}

TEST_F(Bone3DTest, ARecorderOverwritesItsOwnSampleOfTheFrame) {
    Bone3D* bone = Bone3D::create("arm");
    const Vec3 first(1, 0, 0);
    const Vec3 second(0, 2, 0);
    const Quaternion turn = quarterTurnZ();
    bone->setAnimationValue(&first, &turn, nullptr, &s_firstAction, 0.5f);
    bone->setAnimationValue(&second, nullptr, nullptr, &s_firstAction, 0.8f);
    ASSERT_EQ(bone->getBlendSamples().size(), 1u);
    // The reference is read only before another recorder adds a sample, because the samples can
    // move in memory when their number grows. The later checks fetch them again.
    const Bone3D::BlendSample& sample = bone->getBlendSamples()[0];
    EXPECT_EQ(sample.translation, second);
    EXPECT_EQ(sample.rotation, turn) << "a null rotation keeps the one recorded before";
    EXPECT_EQ(sample.scale, Vec3(1, 1, 1));
    // The newer weight replaces the older one; they do not add up to 1.3.
    EXPECT_EQ(sample.weight, 0.8f);

    // With all three pointers null a new sample still gets a full pose, here checked by its
    // identity rotation.
    bone->setAnimationValue(nullptr, nullptr, nullptr, &s_secondAction, 0.2f);
    ASSERT_EQ(bone->getBlendSamples().size(), 2u) << "another recorder adds its own sample";
    EXPECT_EQ(bone->getBlendSamples()[1].tag, &s_secondAction);
    EXPECT_EQ(bone->getBlendSamples()[1].rotation, Quaternion::identity());

    // Past the samples a bone holds by itself, the samples move and must carry on as they were.
    int thirdAction = 0;
    bone->setAnimationValue(&first, nullptr, nullptr, &thirdAction, 0.4f);
    // The first recorder is found again by its tag after the move, and only its weight changes.
    // The order of the samples stays that of their first recording.
    bone->setAnimationValue(nullptr, nullptr, nullptr, &s_firstAction, 0.6f);
    ASSERT_EQ(bone->getBlendSamples().size(), 3u);
    EXPECT_EQ(bone->getBlendSamples()[0].translation, second);
    EXPECT_EQ(bone->getBlendSamples()[0].weight, 0.6f);
    EXPECT_EQ(bone->getBlendSamples()[0].rotation, turn);
    EXPECT_EQ(bone->getBlendSamples()[1].tag, &s_secondAction);
    EXPECT_EQ(bone->getBlendSamples()[2].translation, first);
    EXPECT_EQ(bone->getBlendSamples()[2].tag, &thirdAction);
}

TEST_F(Bone3DTest, AWorldMatrixIsTheParentsTimesTheLocalOne) {
    Bone3D* root = Bone3D::create("hip");
    Bone3D* child = Bone3D::create("knee");
    root->addChildBone(child);
    root->addChildBone(child);
    EXPECT_EQ(root->getChildBoneCount(), 1u) << "a bone is added once";
    EXPECT_EQ(child->getParentBone(), root);
    root->setRestPose(translation(1, 2, 3));
    child->setRestPose(translatedQuarterTurnZ(0, 5, 0));
    // The reset reaches the child as well: its rest pose is part of the world matrix expected
    // below, (1, 2, 3) + (0, 5, 0) = (1, 7, 3).
    root->resetPose();
    root->setWorldMatDirty(true);
    root->updateWorldMat();
    EXPECT_FALSE(child->isWorldMatDirty());
    EXPECT_TRUE(matricesNear(child->getWorldMat(), translatedQuarterTurnZ(1, 7, 3)));

    // A cached world matrix is kept until the bone is marked dirty again.
    const Vec3 lifted(0, 0, 4);
    // Recording a sample does not mark the world matrix dirty, so the child still returns its
    // cached one.
    root->setAnimationValue(&lifted, nullptr, nullptr, &s_firstAction, 1.0f);
    EXPECT_TRUE(matricesNear(child->getWorldMat(), translatedQuarterTurnZ(1, 7, 3)));
    // Marking the root is enough for the child to recompute. Asking for its matrix also blends the
    // root's waiting sample, which replaces (1, 2, 3) with (0, 0, 4), so the child lands at (0, 5,
    // 4).
    root->setWorldMatDirty(true);
    EXPECT_TRUE(matricesNear(child->getWorldMat(), translatedQuarterTurnZ(0, 5, 4)));
}

TEST_F(Bone3DTest, RefreshingRecomputesEveryWorldMatrixOfTheSubtreeEvenWhenCached) {
    Bone3D* root = Bone3D::create("hip");
    Bone3D* knee = Bone3D::create("knee");
    Bone3D* ankle = Bone3D::create("ankle");
    root->addChildBone(knee);
    knee->addChildBone(ankle);
    root->setRestPose(translation(1, 2, 3));
    knee->setRestPose(translatedQuarterTurnZ(0, 5, 0));
    ankle->setRestPose(translation(2, 0, 0));
    root->resetPose();
    root->refreshWorldMat();
    // The knee's quarter turn points the ankle's offset of 2 along y, so the ankle sits at (1, 9,
    // 3).
    EXPECT_TRUE(matricesNear(ankle->getWorldMat(), translatedQuarterTurnZ(1, 7, 3) * translation(2, 0, 0)));

    // Every bone is clean now; a new sample on the root must still reach the ankle.
    const Vec3 lifted(0, 0, 4);
    root->setAnimationValue(&lifted, nullptr, nullptr, &s_firstAction, 1.0f);
    // Unlike getWorldMat, the refresh needs no dirty mark first. It takes in the new sample and
    // goes down through the knee to the ankle.
    root->refreshWorldMat();
    for (Bone3D* bone : {root, knee, ankle}) {
        EXPECT_FALSE(bone->isWorldMatDirty()) << bone->getName();
    }
    EXPECT_TRUE(matricesNear(knee->getWorldMat(), translatedQuarterTurnZ(0, 5, 4)));
    EXPECT_TRUE(matricesNear(ankle->getWorldMat(), translatedQuarterTurnZ(0, 5, 4) * translation(2, 0, 0)));
}

TEST_F(Bone3DTest, RefreshingABoneListedUnderTwoBonesUsesItsOwnParent) {
    // The knee is added under the hip, then under the stand, which becomes its parent: a refresh
    // from the hip still puts it under the stand, as getWorldMat does.
    Bone3D* hip = Bone3D::create("hip");
    Bone3D* stand = Bone3D::create("stand");
    Bone3D* knee = Bone3D::create("knee");
    hip->addChildBone(knee);
    // The parent changes to the stand, but the hip still lists the knee among its children, so a
    // refresh from the hip still reaches it.
    stand->addChildBone(knee);
    ASSERT_EQ(knee->getParentBone(), stand);
    hip->setRestPose(translation(1, 0, 0));
    stand->setRestPose(translation(0, 5, 0));
    knee->setRestPose(translation(0, 0, 2));
    hip->resetPose();
    stand->resetPose();
    // The stand has not been refreshed itself, yet its matrix must be used: (0, 5, 0) + (0, 0, 2)
    // = (0, 5, 2). Taking the bone the walk came from would give (1, 0, 2).
    hip->refreshWorldMat();
    EXPECT_EQ(knee->getWorldMat(), translation(0, 5, 2));
}

} // namespace tessel::test
