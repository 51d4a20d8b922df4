// The bone tweens: the sine blend-in, start offsets, the easing of a span, spans that write no pose or
// cross a hidden display, what key frames set on the bone, and colours kept inside 0..255.
#include "editor-support/armature/Tween.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ArmatureSceneTest.h"
#include "base/TextJoin.h"
#include "editor-support/armature/AnimationData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/BaseData.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/DisplayManager.h"
#include "editor-support/armature/FrameData.h"
#include "editor-support/armature/MovementBoneData.h"
#include "editor-support/armature/MovementData.h"

namespace tessel::test {
namespace {

using mosaic::Armature;
using mosaic::Bone;

constexpr double kPi = 3.14159265358979;

// The sheet names match the display list make() gives the bone, so display index 0 is red and
// index 1 is blue.
rig::SolidSheet twoFrames() {
    rig::SolidSheet sheet;
    sheet.frames = {{"red.png", 4, 4, kRed}, {"blue.png", 4, 4, kBlue}};
    return sheet;
}

// Most tests here describe a movement with span() or movementOf(), load it through make(), play
// it, and advance with step() before reading the bone back. The armature and bone members are
// filled in by make(), so a test that builds its own rig file has to look its bones up itself.
class TweenTest : public ArmatureSceneTest {
protected:
    // One name serves as both the armature's name and the name the file is loaded under. A test
    // that calls this repeatedly passes a different name each time.
    Armature* make(std::vector<rig::Movement> movements, rig::Transform rest = {},
                   const std::string& name = "tweened") {
        rig::File file;
        file.armatures = {oneBone(name, {"red.png", "blue.png"}, std::move(movements), rest)};
        load(file, twoFrames(), name);
        armature = addArmature(name);
        // A failed addArmature leaves the bone null and returns null, so the caller's ASSERT_NE
        // reports it instead of a crash here.
        bone = armature != nullptr ? armature->getBone("bone") : nullptr;
        return armature;
    }
    float worldX() const { return bone->getWorldInfo()->x; }

    Armature* armature = nullptr;
    Bone* bone = nullptr;
};

// Builds a movement of frames 0 to 10 stretched over a durationTween of 10, so one step moves one
// frame and step(5) lands half-way between the two key frames.
rig::Movement span(const std::string& name, rig::Frame from, rig::Frame to, bool loop = false) {
    // Overrides whatever index the caller gave the second key frame, so the span's length cannot
    // drift from the durations below.
    to.frameIndex = 10;
    rig::Movement movement = movementOf(name, 11, {from, to});
    movement.durationTween = 10;
    movement.loop = loop;
    return movement;
}

TEST_F(TweenTest, ANewMovementBlendsInAlongAQuarterSine) {
    rig::Movement rest = movementOf("rest", 10, {keyAt(0)});
    // Both key frames hold x 20, so any change of x during the test comes from the blend and not
    // from the movement itself.
    rig::Movement reach =
        span("reach", keyAt(0, rig::Transform{}.at(20, 0)), keyAt(10, rig::Transform{}.at(20, 0)));
    reach.durationTo = 10;
    ASSERT_NE(make({rest, reach}), nullptr);
    armature->getAnimation()->play("rest");
    armature->getAnimation()->play("reach");
    EXPECT_EQ(worldX(), 0.0f) << "the blend starts from the current pose";
    int done = 0;
    for (int k : {1, 5, 9}) {
        // step() advances by a count, not to a position, so the loop passes differences: 1, 4 and
        // 4 steps to reach 1, 5 and 9.
        step(k - done);
        done = k;
        SCOPED_TRACE(k);
        // At step 5 this is 20 * sin(45 degrees), about 14.14, where a linear blend would give 10.
        EXPECT_NEAR(worldX(), 20.0 * std::sin(k / 10.0 * kPi / 2), 1e-3);
    }
    step(1);
    EXPECT_NEAR(worldX(), 20.0f, 1e-4f) << "then the movement's own key frames";
}

TEST_F(TweenTest, TheBlendInOfCombinedDataStartsFromTheTweenFrameWithoutTheBoneData) {
    // Key frames of data version 0.3 on are relative to the bone's data (x 50 here).
    rig::Movement hold = movementOf("hold", 10, {keyAt(0, rig::Transform{}.at(5, 0))});
    // Both key frames carry no offset, so once the blend is over the bone rests at its own x of
    // 50.
    rig::Movement back = span("back", keyAt(0), keyAt(10));
    back.durationTo = 10;
    ASSERT_NE(make({hold, back}, rig::Transform{}.at(50, 0)), nullptr);
    armature->getAnimation()->play("hold");
    EXPECT_EQ(worldX(), 55.0f);
    armature->getAnimation()->play("back");
    // The blend starts from the old key frame's 5 without the bone's 50, so the bone jumps from 55
    // to 5 as the movement changes and then travels to 50.
    EXPECT_NEAR(worldX(), 5.0f, 1e-4f);
    step(10);
    EXPECT_NEAR(worldX(), 50.0f, 1e-4f);
}

TEST_F(TweenTest, ADelayedBoneStartsEveryPassLaterInThePass) {
    rig::File file;
    rig::Armature pair;
    pair.name = "pair";
    rig::Movement walk = span("walk", keyAt(0), keyAt(10, rig::Transform{}.at(100, 0)), true);
    walk.bones[0].name = "late";
    walk.bones[0].delay = 0.25f;
    // The copy is taken after the delay was set, so the delay has to be reset below. The two bones
    // then differ in nothing but name and delay.
    rig::MovementBone onTime = walk.bones[0];
    onTime.name = "onTime";
    onTime.delay.reset();
    walk.bones.push_back(onTime);
    // These names must equal the movement bones' names above, since that is how a movement finds
    // the bones it drives.
    for (const char* name : {"late", "onTime"}) {
        rig::Bone b;
        b.name = name;
        pair.bones.push_back(b);
    }
    pair.movements = {walk};
    file.armatures = {pair};
    load(file);
    Armature* a = addArmature("pair");
    a->getAnimation()->play("walk");
    // A delay of a quarter of the pass puts the late bone three quarters through the previous pass
    // at the start: 0.75 * 100 = 75.
    EXPECT_NEAR(a->getBone("late")->getWorldInfo()->x, 75.0f, 1e-3f);
    EXPECT_NEAR(a->getBone("onTime")->getWorldInfo()->x, 0.0f, 1e-3f);
    // Two steps add 20 to both bones and keep the late one at 95, just short of the end of its
    // pass.
    step(2);
    EXPECT_NEAR(a->getBone("late")->getWorldInfo()->x, 95.0f, 1e-3f);
    EXPECT_NEAR(a->getBone("onTime")->getWorldInfo()->x, 20.0f, 1e-3f);
}

TEST_F(TweenTest, SpansThatWriteNoPoseOrCrossAHiddenDisplayAreNotInterpolated) {
    struct Row {
        const char* name;
        int fromEasing;
        bool fromTweened;
        int fromDisplay;
        int toDisplay;
        // 50 means the span was interpolated, 0 that the first key frame's pose was held, and 100
        // that the second key frame's pose was taken at once.
        float xAtFive;
    };
    const Row rows[] = {
        {"linear", 0, true, 0, 0, 50.0f},
        {"no interpolation (10000)", mosaic::TWEEN_EASING_NONE, true, 0, 0, 0.0f},
        {"a key frame that is not tweened", 0, false, 0, 0, 0.0f},
        {"out of a hidden display", 0, true, -1, 0, 100.0f},
        {"into a hidden display", 0, true, 0, -1, 0.0f},
    };
    int made = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        rig::Frame from = keyAt(0);
        from.easing = row.fromEasing;
        from.tweened = row.fromTweened;
        from.displayIndex = row.fromDisplay;
        rig::Frame to = keyAt(10, rig::Transform{}.at(100, 0));
        to.displayIndex = row.toDisplay;
        ASSERT_NE(make({span("go", from, to)}, {}, tessel::joinText("row", made++)), nullptr);
        armature->getAnimation()->play("go");
        step(5);
        EXPECT_NEAR(worldX(), row.xAtFive, 1e-3f);
        // Takes this row's armature out of the scene before the next row adds its own.
        armature->removeFromParent();
    }
}

TEST_F(TweenTest, KeyFramesSetZOrderBlendAndDisplayUnlessTheDisplayIsPinned) {
    rig::Frame first = keyAt(0, rig::Transform{});
    first.transform.z = 3;
    first.blendSource = 0x0302;
    first.blendDestination = 1;
    rig::Frame second = keyAt(5);
    second.transform.z = 7;
    second.displayIndex = 1;
    rig::Frame last = keyAt(10);
    last.displayIndex = 1;
    rig::Movement go = movementOf("go", 11, {first, second, last});
    go.durationTween = 10;
    rig::Transform rest;
    rest.z = 1;
    ASSERT_NE(make({go}, rest), nullptr);
    armature->getAnimation()->play("go");
    EXPECT_EQ(bone->getLocalZOrder(), 4) << "the key frame's z-order on top of the bone's";
    EXPECT_EQ(bone->getBlendFunc(), (BlendFunc{0x0302, 1}));
    // The true flag pins display 0. The key frame at 5 asks for display 1 and must lose, while its
    // z-order (7 + 1 = 8) and blend function still apply.
    bone->changeDisplayWithIndex(0, true);
    step(5);
    EXPECT_EQ(bone->getDisplayManager()->getCurrentDisplayIndex(), 0) << "pinned";
    EXPECT_EQ(bone->getLocalZOrder(), 8);
    // The second key frame sets no blend values, and the first one's pair does not carry over to
    // it.
    EXPECT_EQ(bone->getBlendFunc(), (BlendFunc{1, 771}));
    bone->changeDisplayWithIndex(0, false);
    armature->getAnimation()->play("go");
    step(5);
    EXPECT_EQ(bone->getDisplayManager()->getCurrentDisplayIndex(), 1) << "unpinned";
}

TEST_F(TweenTest, AKeyFrameStartsTheMovementOfTheBonesChildArmature) {
    // Two movements, so that "wave" running on the child can be told apart from "idle", the first
    // in the list.
    rig::Armature inner =
        oneBone("inner", {}, {movementOf("idle", 5, {keyAt(0)}), movementOf("wave", 5, {keyAt(0)})});
    rig::Armature outer;
    outer.name = "outer";
    rig::Bone holder;
    holder.name = "holder";
    holder.displays = {rig::Display::armature("inner")};
    outer.bones = {holder};
    outer.movements = {movementOf("go", 5, {keyAt(0)}, "holder")};
    rig::File file;
    file.armatures = {inner, outer};
    load(file);
    // The data files carry no child movements; the editor's other forms do.
    mosaic::ArmatureDataManager::getInstance()
        ->getAnimationData("outer")
        ->getMovement("go")
        ->getMovementBoneData("holder")
        ->getFrameData(0)
        ->movement = "wave";
    // The armature is made and played after the shared data was edited, so the key frame at 0
    // already names the child's movement when it is reached.
    Armature* a = addArmature("outer");
    a->getAnimation()->play("go");
    Armature* child = a->getBone("holder")->getChildArmature();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getAnimation()->getCurrentMovementID(), "wave");
}

TEST_F(TweenTest, ColoursThatOvershootStayInsideTheirRange) {
    rig::Frame from = keyAt(0);
    from.transform.colour = rig::Colour{255, 0, 0, 0};
    from.easing = 26; // back ease out: past the target half-way
    rig::Frame to = keyAt(10);
    to.transform.colour = rig::Colour{255, 255, 255, 255};
    ASSERT_NE(make({span("glow", from, to)}), nullptr);
    armature->getAnimation()->play("glow");
    step(5);
    // The tween data is checked as well as the node's colour. A byte that wrapped would show up as
    // a small value: 280, for example, would read as 24.
    EXPECT_EQ(bone->getTweenData()->r, 255);
    ASSERT_NE(bone->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(bone->getDisplayRenderNode()->getColor().r, 255) << "not wrapped past 255";
}

TEST_F(TweenTest, ACustomCurveWithoutItsEightValuesStaysLinear) {
    rig::Frame from = keyAt(0);
    from.easing = -1;
    // Two values where the curve needs eight. The half-way x of 50 below shows that the span falls
    // back to linear.
    from.easingParams = {0.9f, 0.1f};
    ASSERT_NE(make({span("curve", from, keyAt(10, rig::Transform{}.at(100, 0)))}), nullptr);
    armature->getAnimation()->play("curve");
    step(5);
    EXPECT_NEAR(worldX(), 50.0f, 1e-3f);
}

} // namespace
} // namespace tessel::test
