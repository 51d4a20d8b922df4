// A bone's display slots: showing by index with and without the force flag, putting the game's own nodes
// into slots, nested armatures and particle systems as displays, and indexes outside the slots.
#include "editor-support/armature/DisplayManager.h"

#include <gtest/gtest.h>

#include "2d/ParticleSystemQuad.h"
#include "2d/Sprite.h"
#include "ArmatureSceneTest.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/DecorativeDisplay.h"
#include "editor-support/armature/Skin.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

using mosaic::Armature;
using mosaic::Bone;
using mosaic::DisplayManager;

// Drives the display manager of a single bone whose two slots hold a red and a blue skin. The
// set-up loads the rig and its sheet, adds the armature and keeps pointers to the bone and its
// manager. The tests then switch, replace or add slots and look at the node now shown, the links
// between bone and display, or the pixel at the bone's place. Green belongs to a second armature
// and to no slot of the first, so a green pixel proves that the new display is the one drawn.
class DisplayManagerTest : public ArmatureSceneTest {
protected:
    void SetUp() override {
        ArmatureSceneTest::SetUp();
        // The bone "shown" rests at (20, 30), where the pixel tests look. "nested" has a single
        // display, which makes it both a child armature and a source of bone data with fewer
        // slots.
        rig::File file;
        file.armatures = {oneBone("shown", {"red.png", "blue.png"}, {movementOf("idle", 1, {keyAt(0)})},
                                  rig::Transform{}.at(20, 30)),
                          oneBone("nested", {"green.png"}, {movementOf("idle", 1, {keyAt(0)})})};
        rig::SolidSheet sheet;
        sheet.frames = {{"red.png", 4, 4, kRed}, {"blue.png", 4, 4, kBlue}, {"green.png", 4, 4, kGreen}};
        load(file, sheet);
        armature = addArmature("shown");
        bone = armature->getBone("bone");
        displays = bone->getDisplayManager();
    }

    Armature* armature = nullptr;
    Bone* bone = nullptr;
    DisplayManager* displays = nullptr;
};

// Index -1 is a valid request to show nothing: the node becomes null and the type DISPLAY_NONE.
// The force flag is taken from each call, even from one that asks for the index already shown.
TEST_F(DisplayManagerTest, SlotsAreShownByIndexAndNoneByMinusOne) {
    EXPECT_EQ(displays->getCurrentDisplayIndex(), 0);
    displays->changeDisplayWithIndex(1, false);
    auto* skin = dynamic_cast<mosaic::Skin*>(displays->getDisplayRenderNode());
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->getDisplayName(), "blue.png");
    EXPECT_EQ(displays->getDisplayRenderNodeType(), mosaic::DISPLAY_SPRITE);
    displays->changeDisplayWithIndex(-1, true);
    EXPECT_EQ(displays->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(displays->getDisplayRenderNodeType(), mosaic::DISPLAY_NONE);
    EXPECT_TRUE(displays->isForceChangeDisplay());
    displays->changeDisplayWithIndex(-1, false);
    EXPECT_FALSE(displays->isForceChangeDisplay()) << "showing nothing again only clears the flag";
}

// New bone data while a slot is shown: the old slots go, and the same index is shown from the new ones
// when they have it (the shown slot was freed with its list before, and the next change read it).
TEST_F(DisplayManagerTest, NewBoneDataShowsTheSameIndexFromItsOwnSlotsOrNothing) {
    struct Row {
        const char* name;
        const char* armatureOfData;
        int shownAfter;
        const char* displayAfter; // null: nothing shown
    } rows[] = {{"the same data again", "shown", 1, "blue.png"},
                {"data of one display", "nested", -1, nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from slot 1, the index that the second row's data does not have. That
        // row must come last: it leaves the bone with one slot, and showing index 1 would then be
        // refused.
        displays->changeDisplayWithIndex(1, false);
        mosaic::BoneData* data = mosaic::ArmatureDataManager::getInstance()
                                     ->getArmatureData(row.armatureOfData)
                                     ->getBoneData("bone");
        ASSERT_NE(data, nullptr);
        // Replaces the slot list. Index 1 exists in data of two displays, so blue is shown again
        // from the new slot; in data of one display it does not, and the index falls to -1.
        bone->setBoneData(data);
        EXPECT_EQ(displays->getCurrentDisplayIndex(), row.shownAfter);
        auto* skin = dynamic_cast<mosaic::Skin*>(displays->getDisplayRenderNode());
        if (row.displayAfter == nullptr) {
            EXPECT_EQ(displays->getDisplayRenderNode(), nullptr);
            EXPECT_EQ(displays->getCurrentDecorativeDisplay(), nullptr);
        } else {
            ASSERT_NE(skin, nullptr);
            EXPECT_EQ(skin->getDisplayName(), row.displayAfter);
            // The shown slot must be the object now in the list, not one kept from the list before
            // it.
            EXPECT_EQ(displays->getCurrentDecorativeDisplay(), displays->getDecorativeDisplayByIndex(1));
        }
        // Showing another slot takes down what is shown: it must be alive.
        displays->changeDisplayWithIndex(0, false);
        EXPECT_EQ(displays->getCurrentDisplayIndex(), 0);
        renderScene();
        // Slot 0 now comes from the new data, so its colour tells which data is in use: red for
        // "shown", green for "nested".
        const uint32_t expected = row.displayAfter == nullptr ? kGreen : kRed;
        EXPECT_TRUE(colourNear(pixelAt(20, 30), expected, 2)) << std::hex << pixelAt(20, 30);
    }
}

TEST_F(DisplayManagerTest, IndexesOutsideTheSlotsChangeNothing) {
    LogCapture log;
    // Valid indexes are 0 and 1, so 2 is the first one refused. The refusal comes before anything
    // is stored: slot 0 stays shown and the flag stays false although the call passed true.
    displays->changeDisplayWithIndex(2, true);
    EXPECT_TRUE(log.sawLineContaining("has no display 2 to show"));
    EXPECT_EQ(displays->getCurrentDisplayIndex(), 0);
    EXPECT_FALSE(displays->isForceChangeDisplay());
    EXPECT_EQ(displays->getDecorativeDisplayByIndex(7), nullptr);
    EXPECT_TRUE(log.sawLineContaining("has no display 7"));
    EXPECT_NE(displays->getDecorativeDisplayByIndex(1), nullptr);
}

TEST_F(DisplayManagerTest, AddingPastTheEndAppendsOneSlotAndReplacingTheShownSlotShowsItAtOnce) {
    Sprite* marker = Sprite::createWithSpriteFrameName("green.png");
    // With two slots in place, index 5 does not leave a gap: the node lands in a new slot 2 and
    // the list grows to three.
    displays->addDisplay(marker, 5);
    EXPECT_EQ(displays->getDecorativeDisplayList().size(), 3u);
    EXPECT_EQ(displays->getDecorativeDisplayByIndex(2)->getDisplay(), marker);

    mosaic::Skin* skin = mosaic::Skin::createWithSpriteFrameName("green.png");
    // Slot 0 is the one on show, so the replacement appears without a call to
    // changeDisplayWithIndex, and the skin is tied to the bone at the same time.
    displays->addDisplay(skin, 0);
    EXPECT_EQ(displays->getDisplayRenderNode(), skin);
    EXPECT_EQ(skin->getBone(), bone);
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(20, 30), kGreen, 2)) << std::hex << pixelAt(20, 30);
}

// A plain sprite is no skin, so its type is reported as DISPLAY_NONE even though a node is shown
// and drawn.
TEST_F(DisplayManagerTest, AnyOtherNodeIsDrawnThroughTheBonesTransform) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("green.png");
    displays->addDisplay(sprite, 1);
    displays->changeDisplayWithIndex(1, true);
    EXPECT_EQ(displays->getDisplayRenderNodeType(), mosaic::DISPLAY_NONE);
    // The step lets the bone pass its place on to the sprite before drawing. The 18 expected below
    // is the bone's x of 20 less half the sprite's width of 4.
    step(1);
    renderScene();
    // The sprite's own transform (centred on its anchor), then the bone's.
    EXPECT_EQ(sprite->getNodeToParentTransform().m[12], 18.0f);
    EXPECT_TRUE(colourNear(pixelAt(20, 30), kGreen, 2)) << std::hex << pixelAt(20, 30);
}

// Putting the armature into a slot that is not shown links nothing. Showing the slot sets both
// directions, child armature and parent bone, and leaving it must clear both, or the bone would
// keep a child that is no longer displayed.
TEST_F(DisplayManagerTest, ANestedArmatureIsTheBonesChildArmatureOnlyWhileShown) {
    Armature* nested = Armature::create("nested");
    displays->addDisplay(nested, 1);
    EXPECT_EQ(bone->getChildArmature(), nullptr);
    displays->changeDisplayWithIndex(1, false);
    EXPECT_EQ(bone->getChildArmature(), nested);
    EXPECT_EQ(nested->getParentBone(), bone);
    displays->changeDisplayWithIndex(0, false);
    EXPECT_EQ(bone->getChildArmature(), nullptr);
    EXPECT_EQ(nested->getParentBone(), nullptr);
}

TEST_F(DisplayManagerTest, AParticleSystemRestartsEachTimeItIsShown) {
    ParticleSystemQuad* particles = ParticleSystemQuad::createWithTotalParticles(4);
    particles->setDuration(0.5f);
    displays->addDisplay(particles, 1);
    EXPECT_EQ(particles->getParent(), armature) << "its parent pointer only; not a child";
    EXPECT_EQ(armature->getChildrenCount(), 1u);
    // Stopped on purpose before each showing, so that isActive can be true only if the showing
    // restarted it.
    particles->stopSystem();
    displays->changeDisplayWithIndex(1, false);
    EXPECT_TRUE(particles->isActive());
    // After a step the particle system stands at the bone's place, (20, 30).
    step(1);
    EXPECT_EQ(particles->getPosition(), Vec2(20, 30));
    displays->changeDisplayWithIndex(0, false);
    particles->stopSystem();
    displays->changeDisplayWithIndex(1, false);
    EXPECT_TRUE(particles->isActive());
}

// The rectangle runs from (18, 28) to (22, 32). Its lower left corner counts as inside, (21.9,
// 31.9) is just within the far corner, and 23 is past the right edge. Both overloads of
// containPoint are used, and a hidden display is hit nowhere, not even at its centre.
TEST_F(DisplayManagerTest, APointHitsOnlyTheShownSkinsRectangle) {
    step(1);
    // The 4 x 4 skin is centred on the bone at (20, 30).
    EXPECT_TRUE(displays->containPoint(Vec2(18, 28)));
    EXPECT_TRUE(displays->containPoint(21.9f, 31.9f));
    EXPECT_FALSE(displays->containPoint(Vec2(23, 30)));
    displays->setVisible(false);
    EXPECT_FALSE(displays->containPoint(Vec2(20, 30)));
}

} // namespace
} // namespace tessel::test
