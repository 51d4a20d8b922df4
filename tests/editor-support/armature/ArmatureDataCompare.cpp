/*
 * Compares two trees of armature data with gtest checks, walking both in step: first the
 * container, then its entries paired by name or list index, then the values the entries share
 * through their base. Plain values use EXPECT, so a single run reports several differences at
 * once. Pointers, list sizes and display kinds use ASSERT, because the lines after them
 * dereference or index by what was checked. A failed ASSERT returns from the function it stands in
 * and not from its caller. The nested traces name the armature, bone, movement, track or frame in
 * the failure text.
 */
#include "ArmatureDataCompare.h"
#include "base/TextJoin.h"

#include <gtest/gtest.h>

namespace mosaic::test {

namespace {

// Floats are compared with gtest's tolerance of a few units in the last place, integers and flags
// exactly. The colour channels are checked even when isUseColorInfo is false on both sides, so
// leftover channel values count as a difference too.
void expectSameBase(const BaseData& expected, const BaseData& actual) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.zOrder, expected.zOrder);
    EXPECT_FLOAT_EQ(actual.skewX, expected.skewX);
    EXPECT_FLOAT_EQ(actual.skewY, expected.skewY);
    EXPECT_FLOAT_EQ(actual.scaleX, expected.scaleX);
    EXPECT_FLOAT_EQ(actual.scaleY, expected.scaleY);
    EXPECT_FLOAT_EQ(actual.tweenRotate, expected.tweenRotate);
    EXPECT_EQ(actual.isUseColorInfo, expected.isUseColorInfo);
    EXPECT_EQ(actual.a, expected.a);
    EXPECT_EQ(actual.r, expected.r);
    EXPECT_EQ(actual.g, expected.g);
    EXPECT_EQ(actual.b, expected.b);
}

// Neither pointer is checked for null here, so the caller must pass real list entries.
void expectSameDisplay(const DisplayData* expected, const DisplayData* actual) {
    EXPECT_EQ(actual->displayType, expected->displayType);
    EXPECT_EQ(actual->displayName, expected->displayName);
    const auto* expectedSprite = dynamic_cast<const SpriteDisplayData*>(expected);
    const auto* actualSprite = dynamic_cast<const SpriteDisplayData*>(actual);
    // Both casts must succeed or both must fail. With a sprite expected and another kind found
    // this compares false with true and returns, so the block below can test expectedSprite alone
    // and still read actualSprite.
    ASSERT_EQ(actualSprite != nullptr, expectedSprite != nullptr);
    if (expectedSprite) {
        SCOPED_TRACE("skin");
        expectSameBase(expectedSprite->skinData, actualSprite->skinData);
    }
}

// Frames derive from BaseData, so the shared position, skew, scale and colour go through the base
// comparison first.
void expectSameFrame(const FrameData* expected, const FrameData* actual) {
    expectSameBase(*expected, *actual);
    EXPECT_EQ(actual->frameIndex, expected->frameIndex);
    EXPECT_EQ(actual->duration, expected->duration);
    EXPECT_EQ(actual->tweenEasing, expected->tweenEasing);
    // The count bounds the loop over two raw arrays. Were 2 accepted against 4, the loop would
    // read past the end of the shorter one; with 0 on both sides the arrays are not touched.
    ASSERT_EQ(actual->easingParamCount, expected->easingParamCount);
    for (int i = 0; i < expected->easingParamCount; ++i) {
        EXPECT_FLOAT_EQ(actual->easingParams[i], expected->easingParams[i]);
    }
    EXPECT_EQ(actual->isTween, expected->isTween);
    EXPECT_EQ(actual->displayIndex, expected->displayIndex);
    EXPECT_EQ(actual->blendFunc, expected->blendFunc);
    EXPECT_EQ(actual->event, expected->event);
    EXPECT_EQ(actual->movement, expected->movement);
    EXPECT_EQ(actual->sound, expected->sound);
    EXPECT_EQ(actual->soundEffect, expected->soundEffect);
}

} // namespace

void expectSameArmature(const ArmatureData* expected, const ArmatureData* actual) {
    // The null checks must come before the trace, which already reads expected->name.
    ASSERT_NE(expected, nullptr);
    ASSERT_NE(actual, nullptr);
    SCOPED_TRACE(tessel::joinText("armature ", expected->name));
    EXPECT_EQ(actual->name, expected->name);
    EXPECT_FLOAT_EQ(actual->dataVersion, expected->dataVersion);
    // Equal sizes together with a successful lookup of each expected name rule out extra bones.
    // With {a, b} against {a, c} the sizes agree, but the lookup of b gives null.
    ASSERT_EQ(actual->boneDataDic.size(), expected->boneDataDic.size());
    for (const auto& [name, bone] : expected->boneDataDic) {
        SCOPED_TRACE(tessel::joinText("bone ", name));
        const BoneData* other = actual->getBoneData(name);
        ASSERT_NE(other, nullptr);
        expectSameBase(*bone, *other);
        EXPECT_EQ(other->name, bone->name);
        EXPECT_EQ(other->parentName, bone->parentName);
        // Displays are paired by position, so their order matters; equal sizes keep at(i) valid on
        // both lists.
        ASSERT_EQ(other->displayDataList.size(), bone->displayDataList.size());
        for (size_t i = 0; i < bone->displayDataList.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "display " << i);
            expectSameDisplay(bone->displayDataList.at(i), other->displayDataList.at(i));
        }
    }
}

void expectSameAnimation(const AnimationData* expected, const AnimationData* actual) {
    ASSERT_NE(expected, nullptr);
    ASSERT_NE(actual, nullptr);
    SCOPED_TRACE(tessel::joinText("animation ", expected->name));
    EXPECT_EQ(actual->name, expected->name);
    // The name list is compared as a whole, with order and repeats. It can be longer than the map,
    // since adding a name twice lists it twice but keeps one movement.
    EXPECT_EQ(actual->movementNames, expected->movementNames);
    ASSERT_EQ(actual->movementDataDic.size(), expected->movementDataDic.size());
    for (const auto& [name, movement] : expected->movementDataDic) {
        SCOPED_TRACE(tessel::joinText("movement ", name));
        const MovementData* other = actual->getMovement(name);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->duration, movement->duration);
        EXPECT_FLOAT_EQ(other->scale, movement->scale);
        EXPECT_EQ(other->durationTo, movement->durationTo);
        EXPECT_EQ(other->durationTween, movement->durationTween);
        EXPECT_EQ(other->loop, movement->loop);
        EXPECT_EQ(other->tweenEasing, movement->tweenEasing);
        ASSERT_EQ(other->movementBoneDataDic.size(), movement->movementBoneDataDic.size());
        for (const auto& [boneName, track] : movement->movementBoneDataDic) {
            SCOPED_TRACE(tessel::joinText("track ", boneName));
            const MovementBoneData* otherTrack = other->getMovementBoneData(boneName);
            ASSERT_NE(otherTrack, nullptr);
            EXPECT_FLOAT_EQ(otherTrack->delay, track->delay);
            EXPECT_FLOAT_EQ(otherTrack->scale, track->scale);
            EXPECT_FLOAT_EQ(otherTrack->duration, track->duration);
            ASSERT_EQ(otherTrack->frameList.size(), track->frameList.size());
            for (size_t i = 0; i < track->frameList.size(); ++i) {
                SCOPED_TRACE(::testing::Message() << "frame " << i);
                // A fatal failure inside this call ends that frame's comparison, and the loop goes
                // on with the next frame.
                expectSameFrame(track->frameList.at(i), otherTrack->frameList.at(i));
            }
        }
    }
}

void expectSameTexture(const TextureData* expected, const TextureData* actual) {
    ASSERT_NE(expected, nullptr);
    ASSERT_NE(actual, nullptr);
    SCOPED_TRACE(tessel::joinText("texture ", expected->name));
    EXPECT_EQ(actual->name, expected->name);
    EXPECT_FLOAT_EQ(actual->width, expected->width);
    EXPECT_FLOAT_EQ(actual->height, expected->height);
    EXPECT_FLOAT_EQ(actual->pivotX, expected->pivotX);
    EXPECT_FLOAT_EQ(actual->pivotY, expected->pivotY);
    ASSERT_EQ(actual->contourDataList.size(), expected->contourDataList.size());
    for (size_t i = 0; i < expected->contourDataList.size(); ++i) {
        // Vertices are compared with their list's own equality, without the float tolerance used
        // for the size and pivot above.
        EXPECT_EQ(actual->contourDataList.at(i)->vertexList, expected->contourDataList.at(i)->vertexList);
    }
}

} // namespace mosaic::test
