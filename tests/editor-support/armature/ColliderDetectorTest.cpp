// Contours of textures following their bones while their display is shown.
#include "editor-support/armature/ColliderDetector.h"

#include <gtest/gtest.h>

#include "ArmatureSceneTest.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/ColliderBody.h"
#include "editor-support/armature/Skin.h"

namespace tessel::test {
namespace {

using mosaic::Armature;

// Supplies an armature in the running scene whose single bone rests at (100, 50) and has two
// displays, the first with a triangular contour and the second with none, so that changing the
// display turns the contour on and off.
class ColliderDetectorTest : public ArmatureSceneTest {
protected:
    Armature* make() {
        rig::File file;
        rig::Frame first = keyAt(0);
        rig::Frame moved = keyAt(10, rig::Transform{}.at(20, 0));
        rig::Movement go = movementOf("go", 11, {first, moved});
        // The bone moves 20 in 10 frames, so 2 for each step.
        go.durationTween = 10;
        file.armatures = {oneBone("hit", {"box.png", "plain.png"}, {movementOf("idle", 1, {keyAt(0)}), go},
                                  rig::Transform{}.at(100, 50))};
        rig::Texture box = rig::SolidSheet::texture({"box.png", 10, 10, kRed}, 0.0f, 0.0f);
        // Reversed, the triangle is (0, 0), (10, 0), (10, 10). With the pivot at the corner, the
        // bone's (100, 50) is simply added, which gives the (100, 50), (110, 50), (110, 60)
        // expected below.
        box.contours = {{{10, 10}, {10, 0}, {0, 0}}};
        file.textures = {box};
        rig::SolidSheet sheet;
        sheet.frames = {{"box.png", 10, 10, kRed}, {"plain.png", 4, 4, kBlue}};
        load(file, sheet);
        return addArmature("hit");
    }
    static std::vector<Vec2> vertices(const mosaic::ColliderDetector* detector) {
        // Returns a copy, so a result does not change with later steps. The detector must hold at
        // least one body.
        return detector->getColliderBodyList().at(0)->getCalculatedVertexList();
    }
};

TEST_F(ColliderDetectorTest, ContourVerticesFollowTheBoneAndTheArmature) {
    Armature* armature = make();
    mosaic::Bone* bone = armature->getBone("bone");
    const mosaic::ColliderDetector* detector = bone->getColliderDetector();
    ASSERT_NE(detector, nullptr);
    ASSERT_EQ(detector->getColliderBodyList().size(), 1u);
    // The file lists the contour backwards; it is stored in the reverse of the file's order.
    EXPECT_EQ(vertices(detector), (std::vector<Vec2>{{100, 50}, {110, 50}, {110, 60}}));
    armature->setPositionXY(5, 5);
    // The move is seen when the armature's transform is next built (its draw), then applied.
    renderScene();
    step(1);
    EXPECT_EQ(vertices(detector), (std::vector<Vec2>{{105, 55}, {115, 55}, {115, 65}}));
    armature->getAnimation()->play("go");
    // Ten steps finish the movement: its 20 is added to the armature's 5 and the bone's 100, so
    // the first vertex is at x = 125.
    step(10);
    EXPECT_EQ(vertices(detector), (std::vector<Vec2>{{125, 55}, {135, 55}, {135, 65}}));
}

TEST_F(ColliderDetectorTest, AContourOfADisplayNotShownKeepsItsLastVertices) {
    Armature* armature = make();
    mosaic::Bone* bone = armature->getBone("bone");
    const mosaic::ColliderDetector* detector = bone->getColliderDetector();
    ASSERT_NE(detector, nullptr);
    // The detector was fetched before the change, since the bone gives none for the plain display;
    // the old pointer is how the stale vertices are read below.
    bone->changeDisplayWithIndex(1, true);
    EXPECT_EQ(bone->getColliderDetector(), nullptr) << "the plain texture has no contours";
    armature->setPositionXY(30, 30);
    renderScene();
    step(1);
    // The armature stands at (30, 30), so a contour that still followed it would start at (130,
    // 80).
    EXPECT_EQ(vertices(detector), (std::vector<Vec2>{{100, 50}, {110, 50}, {110, 60}}));
}

TEST_F(ColliderDetectorTest, AContourFollowsAgainOnceItsDisplayIsShownAgain) {
    Armature* armature = make();
    mosaic::Bone* bone = armature->getBone("bone");
    const mosaic::ColliderDetector* detector = bone->getColliderDetector();
    ASSERT_NE(detector, nullptr);
    bone->changeDisplayWithIndex(1, true);
    armature->setPositionXY(30, 30);
    renderScene();
    step(1);
    bone->changeDisplayWithIndex(0, true);
    // The same detector comes back with its display; it is kept while hidden and not built anew.
    EXPECT_EQ(bone->getColliderDetector(), detector);
    armature->setPositionXY(5, 5);
    renderScene();
    step(1);
    // The vertices come from the present place, 100 + 5 and 50 + 5. The stay at (30, 30) while
    // hidden leaves no trace in them.
    EXPECT_EQ(vertices(detector), (std::vector<Vec2>{{105, 55}, {115, 55}, {115, 65}}));
}

TEST_F(ColliderDetectorTest, AContourOfADisplayAddedToTheShownSlotFollowsTheBone) {
    Armature* armature = make();
    mosaic::Bone* bone = armature->getBone("bone");
    bone->changeDisplayWithIndex(1, true);
    ASSERT_EQ(bone->getColliderDetector(), nullptr);
    // The shown slot takes a skin whose texture has contours: it is shown at once, contours and all.
    bone->addDisplay(mosaic::Skin::createWithSpriteFrameName("box.png"), 1);
    const mosaic::ColliderDetector* detector = bone->getColliderDetector();
    // The detector is there without another change of display, because the slot being filled is
    // the one shown.
    ASSERT_NE(detector, nullptr);
    armature->setPositionXY(5, 5);
    renderScene();
    step(1);
    // The new contour gives the same numbers as the one loaded with the rig, so it takes both the
    // bone's place and the armature's.
    EXPECT_EQ(vertices(detector), (std::vector<Vec2>{{105, 55}, {115, 55}, {115, 65}}));
}

} // namespace
} // namespace tessel::test
