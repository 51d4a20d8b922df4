// The armature data objects: the difference a tween runs over (skew limit, extra turns, colour only
// when an end uses it), copies that keep a frame's own time and event, and the containers' rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "editor-support/armature/AnimationData.h"
#include "editor-support/armature/ArmatureData.h"
#include "editor-support/armature/BaseData.h"
#include "editor-support/armature/DisplayData.h"
#include "editor-support/armature/FrameData.h"
#include "editor-support/armature/MovementBoneData.h"
#include "editor-support/armature/MovementData.h"
#include "support/TesselTest.h"

namespace mosaic {
namespace {

using ArmatureDataTest = tessel::test::TesselTest;

// One full turn in radians, the amount by which the limit and the extra turns shift a skew.
constexpr double kTwoPi = 6.283185307179586;

TEST_F(ArmatureDataTest, SubtractGivesTheSpanATweenRuns) {
    struct Row {
        const char* name;
        float fromSkew, toSkew, toTweenRotate;
        bool limit;
        double skewX, skewY;
    };
    const Row rows[] = {
        {"the short way round with the limit", 3.0f, -3.0f, 0.0f, true, -6.0 + kTwoPi, -6.0 + kTwoPi},
        {"the long way without it", 3.0f, -3.0f, 0.0f, false, -6.0, -6.0},
        {"the limit the other way", -3.0f, 3.0f, 0.0f, true, 6.0 - kTwoPi, 6.0 - kTwoPi},
        {"within half a turn unchanged", 0.0f, 0.5f, 0.0f, true, 0.5, 0.5},
        {"one extra turn", 0.0f, 0.5f, 1.0f, true, 0.5 + kTwoPi, 0.5 - kTwoPi},
        {"two extra turns back", 0.0f, 0.5f, -2.0f, false, 0.5 - 2 * kTwoPi, 0.5 + 2 * kTwoPi},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BaseData from, to, span;
        // Both skews get the same values, so a difference between the expected skewX and skewY can
        // come from the extra turns alone.
        from.skewX = from.skewY = row.fromSkew;
        to.skewX = to.skewY = row.toSkew;
        to.tweenRotate = row.toTweenRotate;
        from.x = 1;
        to.x = 4;
        from.scaleY = 2;
        to.scaleY = 0.5f;
        // Values other than the defaults, so the checks below can tell a field left alone from one
        // that was reset.
        span.zOrder = 7;
        span.tweenRotate = 3;
        span.subtract(&from, &to, row.limit);
        // The skews are floats while the expected values are computed in double, hence the
        // tolerance.
        EXPECT_NEAR(span.skewX, row.skewX, 1e-5);
        EXPECT_NEAR(span.skewY, row.skewY, 1e-5);
        EXPECT_FLOAT_EQ(span.x, 3.0f);
        // 0.5 - 2 = -1.5. The scaleX below is 0 because both ends keep the same default.
        EXPECT_FLOAT_EQ(span.scaleY, -1.5f);
        EXPECT_FLOAT_EQ(span.scaleX, 0.0f);
        // The working object's own order and turns are not part of the span.
        EXPECT_EQ(span.zOrder, 7);
        EXPECT_FLOAT_EQ(span.tweenRotate, 3.0f);
    }
}

// One end using colour is enough for the span to carry it. The alpha then runs from the default
// 255 to 100, a difference of -155; with no colour at either end the channels and the flag are
// cleared.
TEST_F(ArmatureDataTest, SubtractTakesColourOnlyWhenAnEndUsesIt) {
    struct Row {
        const char* name;
        bool fromColour, toColour, spanHadColour;
        bool expectColour;
        int alpha;
    };
    const Row rows[] = {
        {"neither end", false, false, false, false, 0},
        {"neither end, the span had colour before", false, false, true, false, 0},
        {"the start", true, false, false, true, -155},
        {"the end", false, true, true, true, -155},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BaseData from, to, span;
        from.isUseColorInfo = row.fromColour;
        to.isUseColorInfo = row.toColour;
        to.a = 100;
        // The span starts with old colour state, the flag in some rows and a red of 9 in each, to
        // show that nothing of an earlier tween survives. Red ends at 0 either way: cleared, or
        // the difference of two equal defaults.
        span.isUseColorInfo = row.spanHadColour;
        span.r = 9;
        span.subtract(&from, &to, true);
        EXPECT_EQ(span.isUseColorInfo, row.expectColour);
        EXPECT_EQ(span.a, row.alpha);
        EXPECT_EQ(span.r, 0);
    }
}

// A copied frame takes over the pose, duration, easing, display and blend, but keeps its own
// frameIndex and does not take the event, movement or sound names. Here the copy stays at frame 3
// although the source is at 12.
TEST_F(ArmatureDataTest, AFrameCopyKeepsItsOwnTimeAndNames) {
    auto* source = new FrameData();
    source->x = 5;
    source->isUseColorInfo = true;
    source->a = 10;
    source->frameIndex = 12;
    source->duration = 4;
    source->tweenEasing = -1;
    source->displayIndex = 2;
    source->blendFunc = {770, 1};
    source->isTween = false;
    source->event = "hit";
    source->movement = "run";
    source->sound = "boom";
    source->soundEffect = "echo";
    const float params[] = {0.1f, 0.2f, 0.3f, 0.4f};
    source->setEasingParams(params, 4);

    auto* copy = new FrameData();
    copy->frameIndex = 3;
    copy->copy(source);
    EXPECT_FLOAT_EQ(copy->x, 5.0f);
    EXPECT_TRUE(copy->isUseColorInfo);
    EXPECT_EQ(copy->a, 10);
    EXPECT_EQ(copy->duration, 4);
    EXPECT_EQ(copy->tweenEasing, -1);
    EXPECT_EQ(copy->displayIndex, 2);
    EXPECT_EQ(copy->blendFunc, (tessel::BlendFunc{770, 1}));
    EXPECT_FALSE(copy->isTween);
    EXPECT_EQ(copy->frameIndex, 3);
    EXPECT_EQ(copy->event, "");
    EXPECT_EQ(copy->movement, "");
    EXPECT_EQ(copy->sound, "");
    EXPECT_EQ(copy->soundEffect, "");
    ASSERT_EQ(copy->easingParamCount, 4);
    // The parameters are the copy's own: freeing the source leaves them.
    EXPECT_NE(copy->easingParams, source->easingParams);
    source->release();
    // Read after the source was released: had the copy shared the array, this would read freed
    // memory.
    EXPECT_FLOAT_EQ(copy->easingParams[3], 0.4f);

    // A plain BaseData gives only the shared values and leaves the frame's parameters alone.
    BaseData plain;
    plain.y = -2;
    copy->copy(&plain);
    EXPECT_FLOAT_EQ(copy->y, -2.0f);
    // The flag was true from the first copy and is now false, so the shared values are overwritten
    // and not merged.
    EXPECT_FALSE(copy->isUseColorInfo);
    EXPECT_EQ(copy->easingParamCount, 4);
    copy->release();
}

// Each display class sets its own displayType on construction. Copying from a sprite brings the
// skin along as well as the type and name.
TEST_F(ArmatureDataTest, DisplaysCopyTheirKindAndSkin) {
    DisplayData base;
    EXPECT_EQ(base.displayType, DISPLAY_NONE);
    EXPECT_EQ(SpriteDisplayData().displayType, DISPLAY_SPRITE);
    EXPECT_EQ(ArmatureDisplayData().displayType, DISPLAY_ARMATURE);
    EXPECT_EQ(ParticleDisplayData().displayType, DISPLAY_PARTICLE);

    SpriteDisplayData source;
    source.displayName = "arm.png";
    source.skinData.x = 3;
    source.skinData.skewY = 0.5f;
    SpriteDisplayData copy;
    copy.copy(&source);
    EXPECT_EQ(copy.displayName, "arm.png");
    EXPECT_FLOAT_EQ(copy.skinData.x, 3.0f);
    EXPECT_FLOAT_EQ(copy.skinData.skewY, 0.5f);

    ArmatureDisplayData child;
    child.displayName = "weapon";
    // The source has no skin, so only the type and name change and the earlier skin x of 3 stays.
    // Afterwards displayType says armature while the object is still a SpriteDisplayData, so the
    // two need not agree.
    copy.copy(&child);
    EXPECT_EQ(copy.displayType, DISPLAY_ARMATURE);
    EXPECT_EQ(copy.displayName, "weapon");
    EXPECT_FLOAT_EQ(copy.skinData.x, 3.0f);
}

// Channels are plain integers that can leave the range 0 to 255, as a span's differences do.
// getColor keeps the low eight bits: 263 becomes 7 and -1 becomes 255. Setting a colour does not
// switch isUseColorInfo on.
TEST_F(ArmatureDataTest, ColourBytesComeFromTheLowBits) {
    BaseData data;
    data.setColor(tessel::ColorRGBA(1, 2, 3, 4));
    EXPECT_EQ(data.r, 1);
    EXPECT_EQ(data.a, 4);
    EXPECT_FALSE(data.isUseColorInfo);
    data.r = 256 + 7;
    data.a = -1;
    const tessel::ColorRGBA color = data.getColor();
    EXPECT_EQ(color.r, 7);
    EXPECT_EQ(color.g, 2);
    EXPECT_EQ(color.a, 255);
}

TEST_F(ArmatureDataTest, MovementsKeepTheLastOfANameAndListEveryAdd) {
    auto* animation = new AnimationData();
    auto* first = new MovementData();
    first->name = "walk";
    auto* second = new MovementData();
    second->name = "walk";
    animation->addMovement(first);
    // The second "walk" replaces the first in the map, so the count stays 1, while the name list
    // grows to two entries.
    animation->addMovement(second);
    EXPECT_EQ(animation->getMovement("walk"), second);
    EXPECT_EQ(animation->getMovementCount(), 1u);
    EXPECT_EQ(animation->movementNames, (std::vector<std::string>{"walk", "walk"}));
    EXPECT_EQ(animation->getMovement("run"), nullptr);
    // The replaced movement was released by the map; ours is the last reference.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    // Adding a movement does not take over the caller's reference, so the test still has to
    // release both.
    first->release();
    second->release();
    animation->release();
}

// An index outside the list, negative ones included, or an unknown name gives null instead of
// failing, so callers must check the result.
TEST_F(ArmatureDataTest, LookupsOutsideTheirListsGiveNull) {
    auto* bone = new MovementBoneData();
    auto* frame = new FrameData();
    bone->addFrameData(frame);
    // From here the bone holds the frame, and the pointer stays valid for the comparisons until
    // the bone is released.
    frame->release();
    EXPECT_EQ(bone->getFrameData(0), frame);
    for (int index : {-1, 1, 100}) {
        EXPECT_EQ(bone->getFrameData(index), nullptr) << index;
    }
    bone->release();

    auto* armature = new ArmatureData();
    EXPECT_FLOAT_EQ(armature->dataVersion, 0.1f);
    auto* boneData = new BoneData();
    boneData->name = "arm";
    armature->addBoneData(boneData);
    boneData->release();
    EXPECT_EQ(armature->getBoneData("arm"), boneData);
    EXPECT_EQ(armature->getBoneData("leg"), nullptr);
    // A new bone has no displays, so index 0 is already outside its list.
    EXPECT_EQ(boneData->getDisplayData(0), nullptr);
    armature->release();
}

} // namespace
} // namespace mosaic
