// Mesh skins: the bones a model part names, the matrix palette against matrices worked out by hand, and
// the skins that are refused.
#include "3d/MeshSkin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "3d/Bone3D.h"
#include "3d/Skeleton3D.h"
#include "SkeletonTestSupport.h"
#include "math/MatrixMath.h"
#include "support/LogCapture.h"
#include "support/TesselTest.h"

namespace tessel::test {

namespace {

// Tests pass the address of this variable as the action argument of setAnimationValue; its value
// is not used.
int s_skinAction;

} // namespace

// Gives each test a fresh three-bone chain, hip to knee to foot, with its world matrices already
// worked out. The offsets differ on each axis of the hip, so swapped axes or a wrong
// multiplication order show up in the expected numbers.
class MeshSkinTest : public TesselTest {
protected:
    void SetUp() override {
        TesselTest::SetUp();
        // hip at (1, 2, 3); knee 5 up from it, turned a quarter about z; foot 2 along the knee's x.
        _nodes.skeletonRoots.push_back(makeNode(
            "hip", translation(1, 2, 3),
            {makeNode("knee", translatedQuarterTurnZ(0, 5, 0), {makeNode("foot", translation(2, 0, 0))})}));
        _skeleton = Skeleton3D::create(_nodes.skeletonRoots);
        _skeleton->updateBoneMatrix();
    }

    NodeDatas _nodes;
    Skeleton3D* _skeleton = nullptr;
};

TEST_F(MeshSkinTest, ThePaletteHoldsThreeRowsOfWorldTimesInverseBindPoseABone) {
    // Bound with the hip at (1, 2, 3) and the knee upright at (1, 7, 3).
    MeshSkin* skin =
        MeshSkin::create(_skeleton, {"knee", "hip"}, {translation(-1, -7, -3), translation(-1, -2, -3)});
    ASSERT_NE(skin, nullptr);
    // Three Vec4 rows for each of 2 bones; the fourth row of an affine matrix is constant and is
    // left out.
    ASSERT_EQ(skin->getMatrixPaletteSize(), 6);
    // Indices follow the list of names given to create, not the hierarchy: the knee is 0 although
    // the hip is its parent.
    EXPECT_EQ(skin->getBoneByIndex(0), _skeleton->getBoneByName("knee"));
    EXPECT_EQ(skin->getSkeleton(), _skeleton);

    // knee: T(1,7,3) Rz(90) T(-1,-7,-3) = Rz(90) with translation (1,7,3) + Rz(90)(-1,-7,-3) = (8, 6, 0).
    const Vec4 turned[6] = {{0, -1, 0, 8}, {1, 0, 0, 6}, {0, 0, 1, 0},
                            {1, 0, 0, 0},  {0, 1, 0, 0}, {0, 0, 1, 0}};
    const Vec4* palette = skin->getMatrixPalette();
    ASSERT_NE(palette, nullptr);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(vectorsNear(palette[i], turned[i]));
    }

    // The palette follows the bones on every call: straighten the knee at its bind place.
    const Vec3 upright(0, 5, 0);
    const Quaternion none = Quaternion::identity();
    _skeleton->getBoneByName("knee")->setAnimationValue(&upright, &none, nullptr, &s_skinAction, 1.0f);
    // Animation values set the local pose; this walk carries them into the world matrices from
    // which the palette is built, so it comes before the palette is fetched again.
    _skeleton->updateBoneMatrix();
    palette = skin->getMatrixPalette();
    const Vec4 bound[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(vectorsNear(palette[i], bound[i]));
    }
}

TEST_F(MeshSkinTest, ThePaletteAndTheWorldMatricesAreTheirProductsBitForBit) {
    // Values no product rounds away: a turn about a slanted axis, an uneven scale, odd offsets.
    Quaternion turn(0.3f, -0.5f, 0.7f, 0.4f);
    // The squares of the components add up to 0.99, so without this the quaternion would not be a
    // unit rotation. The one used for bindHip below already has length 1.
    turn.normalize();
    const Vec3 offset(0.1f, 4.7f, -0.3f);
    const Vec3 scale(1.3f, 0.7f, 2.9f);
    Bone3D* hip = _skeleton->getBoneByName("hip");
    Bone3D* knee = _skeleton->getBoneByName("knee");
    Bone3D* foot = _skeleton->getBoneByName("foot");
    knee->setAnimationValue(&offset, &turn, &scale, &s_skinAction, 1.0f);
    foot->setAnimationValue(&offset, &turn, nullptr, &s_skinAction, 1.0f);
    _skeleton->updateBoneMatrix();
    Mat4 bindHip = translation(-1.1f, -2.3f, -3.7f);
    bindHip.rotate(Quaternion(0.6f, 0.0f, 0.0f, 0.8f));
    Mat4 bindKnee = translatedQuarterTurnZ(-1.3f, -7.1f, -2.9f);
    bindKnee.scale(Vec3(0.9f, 1.1f, 1.7f));
    // The order differs from the hierarchy, so rows written in skeleton order would fail the
    // comparison. Knee and foot share a bind matrix but differ in world matrix.
    MeshSkin* skin = MeshSkin::create(_skeleton, {"knee", "hip", "foot"}, {bindKnee, bindHip, bindKnee});
    ASSERT_NE(skin, nullptr);

    // The walk gives each bone its parent's world matrix times its local one, as Mat4 multiplies them.
    Mat4 kneeWorld;
    Mat4 footWorld;
    // The parent stands on the left. The foot's product starts from kneeWorld, so the knee must be
    // multiplied first, and the order of the float operations is the same as in the walk.
    MatrixMath::multiply(hip->getWorldMat().m, knee->getLocalMat().m, kneeWorld.m);
    MatrixMath::multiply(kneeWorld.m, foot->getLocalMat().m, footWorld.m);
    // memcmp compares representations: it tells 0 from -0, which == on floats would let pass, and
    // allows no rounding difference.
    EXPECT_EQ(std::memcmp(knee->getWorldMat().m, kneeWorld.m, sizeof(kneeWorld.m)), 0);
    EXPECT_EQ(std::memcmp(foot->getWorldMat().m, footWorld.m, sizeof(footWorld.m)), 0);

    // Each bone's rows are the portable three-row product's, to the bit.
    const Vec4* palette = skin->getMatrixPalette();
    ASSERT_NE(palette, nullptr);
    Bone3D* bones[3] = {knee, hip, foot};
    const Mat4* binds[3] = {&bindKnee, &bindHip, &bindKnee};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Twelve floats are the three rows of one bone, compared in one go from the x of its first
        // row: bone 2 covers palette[6] to palette[8].
        float expected[12];
        MatrixMath::multiplyThreeRowsPortable(bones[i]->getWorldMat().m, binds[i]->m, expected);
        EXPECT_EQ(std::memcmp(&palette[3 * i].x, expected, sizeof(expected)), 0);
    }
}

TEST_F(MeshSkinTest, IdentityBonesGiveIdentityRows) {
    NodeDatas flat;
    flat.skeletonRoots.push_back(makeNode("a", Mat4::IDENTITY, {makeNode("b", Mat4::IDENTITY)}));
    Skeleton3D* skeleton = Skeleton3D::create(flat.skeletonRoots);
    skeleton->updateBoneMatrix();
    MeshSkin* skin = MeshSkin::create(skeleton, {"a", "b"}, {Mat4::IDENTITY, Mat4::IDENTITY});
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->getMatrixPaletteSize(), 6);
    const Vec4* palette = skin->getMatrixPalette();
    const Vec4 rows[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    // Both bones expect the same three rows, so i % 3 maps rows 3 to 5 back onto 0 to 2.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(vectorsNear(palette[i], rows[i % 3]));
    }
}

TEST_F(MeshSkinTest, InverseBindPosesAndTheRootAreFoundAmongTheSkinBones) {
    // The knee is the foot's parent but is listed second, so a root taken simply from the first
    // name would be wrong. The differing z offsets tell which pose was found.
    MeshSkin* skin =
        MeshSkin::create(_skeleton, {"foot", "knee"}, {translation(0, 0, 1), translation(0, 0, 2)});
    ASSERT_NE(skin, nullptr);
    Bone3D* hip = _skeleton->getBoneByName("hip");
    EXPECT_EQ(skin->getInverseBindPose(_skeleton->getBoneByName("knee")), translation(0, 0, 2));
    EXPECT_EQ(skin->getInverseBindPose(hip), Mat4::IDENTITY) << "a bone outside the skin";
    EXPECT_EQ(skin->getInverseBindPose(nullptr), Mat4::IDENTITY);
    EXPECT_EQ(skin->getRootBone(), _skeleton->getBoneByName("knee")) << "the hip is not a skin bone";

    // An emptied skin stays usable: its palette is null with size 0, and a caller has to check for
    // that before reading rows.
    skin->removeAllBones();
    EXPECT_EQ(skin->getBoneCount(), 0u);
    EXPECT_EQ(skin->getMatrixPaletteSize(), 0);
    EXPECT_EQ(skin->getMatrixPalette(), nullptr);
    EXPECT_EQ(skin->getRootBone(), nullptr);
}

TEST_F(MeshSkinTest, AnInconsistentSkinIsRefusedWithALogLine) {
    struct Row {
        const char* name;
        bool withSkeleton;
        std::vector<std::string> boneNames;
        size_t poseCount;
        const char* logged;
    };
    // In the first row the knee is found before the elbow fails, so the refusal also covers a list
    // that is partly resolved. Names are matched with case.
    const Row rows[] = {
        {"a bone the skeleton lacks", true, {"knee", "elbow"}, 2, "bone 'elbow' is not in the skeleton"},
        {"a name differing in case", true, {"Knee"}, 1, "bone 'Knee' is not in the skeleton"},
        {"fewer poses than bones", true, {"knee", "hip"}, 1, "2 bone names but 1 inverse bind poses"},
        {"more poses than bones", true, {"knee"}, 2, "1 bone names but 2 inverse bind poses"},
        {"no skeleton", false, {"knee"}, 1, "no skeleton"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A capture for each row keeps a line logged by an earlier row from satisfying this one.
        LogCapture logs;
        const unsigned int references = _skeleton->getReferenceCount();
        // The poses are default matrices because only their number matters to these refusals.
        EXPECT_EQ(MeshSkin::create(row.withSkeleton ? _skeleton : nullptr, row.boneNames,
                                   std::vector<Mat4>(row.poseCount)),
                  nullptr);
        EXPECT_TRUE(logs.sawLineContaining(row.logged));
        EXPECT_EQ(_skeleton->getReferenceCount(), references) << "nothing is retained";
    }
}

TEST_F(MeshSkinTest, SkinsOverOneBlockOfInverseBindPosesShareItAndLetItGoWithTheirBones) {
    // Passing a shared pointer selects the sharing form of create; passing a plain vector, as
    // further down, selects the copying one.
    const MeshSkin::InverseBindPoses block = std::make_shared<const std::vector<Mat4>>(
        std::vector<Mat4>{translation(-1, -7, -3), translation(-1, -2, -3)});
    MeshSkin* first = MeshSkin::create(_skeleton, {"knee", "hip"}, block);
    MeshSkin* second = MeshSkin::create(_skeleton, {"knee", "hip"}, block);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getInverseBindPoses(), block);
    EXPECT_EQ(second->getInverseBindPoses(), block);
    // One share is the local variable's and one belongs to each skin.
    EXPECT_EQ(block.use_count(), 3);
    // Addresses are compared, since equal matrices could also be copies. The hip is the second
    // name, hence element 1.
    EXPECT_EQ(&second->getInverseBindPose(_skeleton->getBoneByName("hip")), &(*block)[1]);
    // Bound where the bones stand: the palette of the shared poses is the identity's rows for the hip.
    const Vec4* palette = second->getMatrixPalette();
    ASSERT_NE(palette, nullptr);
    // The hip's rows begin at 3 because the knee takes 0 to 2.
    EXPECT_TRUE(vectorsNear(palette[3], Vec4(1, 0, 0, 0)));
    EXPECT_TRUE(vectorsNear(palette[4], Vec4(0, 1, 0, 0)));

    // Removing the bones gives up the first skin's share at once, while the skin object still
    // exists; the local variable and the second skin keep the block alive.
    first->removeAllBones();
    EXPECT_EQ(first->getInverseBindPoses(), nullptr);
    EXPECT_EQ(block.use_count(), 2);

    // A skin made from a list holds a copy of its own.
    const std::vector<Mat4> poses = {translation(0, 0, 1)};
    MeshSkin* own = MeshSkin::create(_skeleton, {"foot"}, poses);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->getInverseBindPoses()->data(), poses.data());
    EXPECT_EQ(own->getInverseBindPose(_skeleton->getBoneByName("foot")), translation(0, 0, 1));

    LogCapture logs;
    // Counted after the three skins were made, so that only the refused calls below could change
    // it.
    const unsigned int references = _skeleton->getReferenceCount();
    // An empty pointer is refused with a message of its own, apart from the mismatch of counts
    // that the two-pose block causes for one bone.
    EXPECT_EQ(MeshSkin::create(_skeleton, {"knee"}, MeshSkin::InverseBindPoses()), nullptr);
    EXPECT_TRUE(logs.sawLineContaining("no inverse bind poses for a skin of 1 bones"));
    EXPECT_EQ(MeshSkin::create(_skeleton, {"knee"}, block), nullptr);
    EXPECT_TRUE(logs.sawLineContaining("1 bone names but 2 inverse bind poses"));
    EXPECT_EQ(_skeleton->getReferenceCount(), references) << "nothing is retained";
    EXPECT_EQ(block.use_count(), 2) << "a refused skin keeps no share";
}

} // namespace tessel::test
