// The 3D animation action on 3D sprites: bones bound through the sprite's skeleton, weights reaching the
// bones during a cross-fade, and the pixels of a skinned strip bending as its clip plays.
#include "3d/Animate3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "2d/ActionManager.h"
#include "2d/Camera.h"
#include "3d/Animation3D.h"
#include "3d/Animation3DCache.h"
#include "3d/AnimationClipData.h"
#include "3d/Bone3D.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "3d/Sprite3DCache.h"
#include "RecordClip.h"
#include "Sprite3DTestSupport.h"
#include "base/TextJoin.h"

namespace tessel::test {

namespace fx = fixtures;

class Animate3DSpriteTest : public Sprite3DDrawTest {
protected:
    void SetUp() override {
        Sprite3DDrawTest::SetUp();
        _manager = new ActionManager();
    }
    void TearDown() override {
        for (Node* node : _animated) {
            _manager->removeAllActionsFromTarget(node);
        }
        _animated.clear();
        _manager->release();
        Animation3DCache::destroyInstance();
        Sprite3DDrawTest::TearDown();
    }

    /// A two-bone strip whose clip "bend" turns bone1 by 0, 45 and 90 degrees at its three keys; or a
    /// strip of more bones, for clips of its own.
    Sprite3D* strip(int boneCount = 2) {
        const std::string file = boneCount == 2 ? "strip.t3b" : tessel::joinText("strip", boneCount, ".t3b");
        Sprite3D* sprite = Sprite3D::create(putT3b(file, fx::skinnedStripModel(boneCount, 3)));
        EXPECT_NE(sprite, nullptr);
        return sprite;
    }

    Animate3D* play(Node* target, Animation3D* clip) {
        Animate3D* action = Animate3D::create(clip);
        target->setActionManager(_manager);
        _animated.pushBack(target);
        _manager->addAction(action, target, false);
        return action;
    }

    /// A strip (of two bones unless asked) playing the clip (reversed when asked) at the configured
    /// quality 1, nearest keys on every channel, stepped once by zero; null when the strip or the
    /// quality is not there.
    Sprite3D* stripPlayingAtNearestKeys(Animation3D* clip, bool reversed, int boneCount = 2) {
        Sprite3D* sprite = strip(boneCount);
        Animate3D* action = Animate3D::create(clip);
        if (sprite == nullptr || action == nullptr) {
            return nullptr;
        }
        EXPECT_EQ(action->getQuality(), 1);
        if (action->getQuality() != 1) {
            return nullptr;
        }
        sprite->setActionManager(_manager);
        _animated.pushBack(sprite);
        _manager->addAction(reversed ? action->reverse() : action, sprite, false);
        _manager->update(0.0f);
        return sprite;
    }

    /// Whether the model-space point (x, y, 0) drew anything.
    bool covered(float x, float y) {
        int px = 0;
        int py = 0;
        pixelOf(Vec3(x, y, 0), &px, &py);
        return pixelAt(px, py) != 0x00000000u;
    }

    /// The strip's second segment's centre, (1.5, 0) at rest, turned about the joint at (1, 0).
    static void centreAt(float degrees, float* x, float* y) {
        const float radians = degrees * 3.14159265f / 180.0f;
        *x = 1.0f + 0.5f * std::cos(radians);
        *y = 0.5f * std::sin(radians);
    }

    ActionManager* _manager = nullptr;
    RefVector<Node*> _animated;
};

TEST_F(Animate3DSpriteTest, BindsBonesOfTheSkeletonAndNodesForTheOtherNames) {
    struct Row {
        const char* name;
        const char* clipFile;
        const char* clip;
        const char* childName;
        size_t bones;
        size_t nodes;
    };
    const std::string stripFile = putT3b("strip.t3b", fx::skinnedStripModel(2, 3));
    const std::string columnFile = putT3b("column.t3b", fx::skinnedThreeBoneModel());
    const Row rows[] = {
        // A child bearing a bone's name does not take it from the skeleton.
        {"the clip's own model", "strip", "bend", "bone1", 2, 0},
        // hip, spine and head are no bones of the strip: only the child named spine is driven.
        {"another model's clip", "column", "walk", "spine", 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Sprite3D* sprite = Sprite3D::create(stripFile);
        ASSERT_NE(sprite, nullptr);
        Node* child = Node::create();
        child->setName(row.childName);
        sprite->addChild(child);
        const std::string& file = std::string(row.clipFile) == "strip" ? stripFile : columnFile;
        Animate3D* action = play(sprite, Animation3D::create(file, row.clip));
        EXPECT_EQ(action->getBoneBindingCount(), row.bones);
        EXPECT_EQ(action->getNodeBindingCount(), row.nodes);
    }

    // A sprite that never loaded a model has no skeleton: nothing is bound, not even a child by name.
    Sprite3D* empty = Sprite3D::create();
    Node* child = Node::create();
    child->setName("bone1");
    empty->addChild(child);
    Animate3D* action = play(empty, Animation3D::create(stripFile, "bend"));
    EXPECT_EQ(action->getBoneBindingCount(), 0u);
    EXPECT_EQ(action->getNodeBindingCount(), 0u);
}

TEST_F(Animate3DSpriteTest, RecordsEachActionsWeightOnTheBonesDuringACrossFade) {
    Sprite3D* sprite = strip();
    ASSERT_NE(sprite, nullptr);
    Animation3D* bend = Animation3D::create(putT3b("strip.t3b", fx::skinnedStripModel(2, 3)), "bend");
    Animate3D* first = play(sprite, bend);
    _manager->update(0.0f);
    Animate3D* second = play(sprite, bend);
    const float frame = 1.0f / 32.0f;
    for (int i = 0; i < 3; ++i) {
        _manager->update(frame);
    }
    Bone3D* bone = sprite->getSkeleton()->getBoneByName("bone1");
    const auto& samples = bone->getBlendSamples();
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].tag, first);
    EXPECT_NEAR(samples[0].weight, first->getWeight(), 1e-6f);
    EXPECT_EQ(samples[1].tag, second);
    EXPECT_NEAR(samples[1].weight, 0.3125f, 1e-5f);
    EXPECT_NEAR(samples[0].weight, 0.375f, 1e-5f);
    sprite->getSkeleton()->updateBoneMatrix();
    EXPECT_TRUE(bone->getBlendSamples().empty()) << "the skeleton update consumes them";
}

TEST_F(Animate3DSpriteTest, ASkinnedStripBendsWhereTheClipPutsItsSecondBone) {
    Camera* camera = lookFrom(Vec3(1, 0.4f, 4));
    Sprite3D* sprite = strip();
    ASSERT_NE(sprite, nullptr);
    play(sprite, Animation3D::create(putT3b("strip.t3b", fx::skinnedStripModel(2, 3)), "bend"));

    struct Row {
        float frameSeconds;
        float degrees; // nearest key: the later one only past the middle of an interval
    };
    const Row rows[] = {{1.0f / 60.0f, 0}, {0.25f, 0}, {0.25f, 45}, {0.375f, 90}, {0.125f, 90}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.degrees);
        _manager->update(row.frameSeconds);
        visitAndRender(sprite, camera);
        EXPECT_TRUE(covered(0.5f, 0.0f)) << "the first segment stays";
        for (float degrees : {0.0f, 45.0f, 90.0f}) {
            float x = 0;
            float y = 0;
            centreAt(degrees, &x, &y);
            EXPECT_EQ(covered(x, y), degrees == row.degrees) << "centre of the " << degrees << " degree pose";
        }
    }
}

TEST_F(Animate3DSpriteTest, SpritesOfOneModelShareItsInverseBindPosesAndKeepThemWhenTheCacheLetsGo) {
    Camera* camera = lookFrom(Vec3(1, 0.4f, 4));
    Sprite3D* first = strip();
    Sprite3D* second = strip();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    MeshSkin* firstSkin = first->getMesh()->getSkin();
    MeshSkin* secondSkin = second->getMesh()->getSkin();
    ASSERT_NE(firstSkin, nullptr);
    ASSERT_NE(secondSkin, nullptr);
    ASSERT_NE(firstSkin->getInverseBindPoses(), nullptr);
    EXPECT_EQ(secondSkin->getInverseBindPoses(), firstSkin->getInverseBindPoses()) << "one block a part";
    EXPECT_NE(secondSkin, firstSkin);

    // The second sprite, built from the cache, outlives the record and still bends where the clip puts it.
    Sprite3DCache::getInstance()->removeAllSprite3DData();
    EXPECT_EQ(secondSkin->getInverseBindPoses().use_count(), 2) << "only the two skins hold it now";
    play(second, Animation3D::create(putT3b("strip.t3b", fx::skinnedStripModel(2, 3)), "bend"));
    _manager->update(1.0f / 60.0f);
    _manager->update(0.875f);
    visitAndRender(second, camera);
    EXPECT_TRUE(covered(0.5f, 0.0f)) << "the first segment";
    for (float degrees : {0.0f, 90.0f}) {
        float x = 0;
        float y = 0;
        centreAt(degrees, &x, &y);
        EXPECT_EQ(covered(x, y), degrees == 90.0f) << "centre of the " << degrees << " degree pose";
    }
}

TEST_F(Animate3DSpriteTest, EachCurveOfABoneKeepsItsOwnKeyTimesPlayedEitherWay) {
    // bone0 keys all its channels at one set of times.
    AnimationClipData record;
    record.length = 1.0f;
    record.translationKeys["bone0"] = {
        {0.0f, Vec3(0, 0, 0)}, {0.5f, Vec3(0, 100, 0)}, {1.0f, Vec3(0, 200, 0)}};
    record.scaleKeys["bone0"] = {{0.0f, Vec3(1, 1, 1)}, {0.5f, Vec3(3, 1, 1)}, {1.0f, Vec3(4, 1, 1)}};
    // bone1 moves 80 along x in keys an eighth apart and scales at the middle and the end: a position
    // found on one of its curves is no position on the other.
    for (int key = 0; key <= 8; ++key) {
        record.translationKeys["bone1"].push_back({float(key) * 0.125f, Vec3(float(key) * 10, 0, 0)});
    }
    record.scaleKeys["bone1"] = {{0.0f, Vec3(1, 1, 1)}, {0.5f, Vec3(2, 1, 1)}, {1.0f, Vec3(5, 1, 1)}};
    Animation3D* clip = RecordClip::make(record);

    struct Row {
        float clipTime;
        float bone0Y, bone0ScaleX;
        float bone1X, bone1ScaleX; // nearest key: the later one only past the middle of an interval
    };
    const Row rows[] = {
        {0.1f, 0, 1, 10, 1},   {0.2f, 0, 1, 20, 1},   {0.3f, 100, 3, 20, 2}, {0.4f, 100, 3, 30, 2},
        {0.6f, 100, 3, 50, 2}, {0.7f, 100, 3, 60, 2}, {0.8f, 200, 4, 60, 5}, {0.9f, 200, 4, 70, 5},
    };
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "forward");
        Sprite3D* sprite = stripPlayingAtNearestKeys(clip, reversed);
        ASSERT_NE(sprite, nullptr);
        Bone3D* bone0 = sprite->getSkeleton()->getBoneByName("bone0");
        Bone3D* bone1 = sprite->getSkeleton()->getBoneByName("bone1");
        for (size_t step = 1; step <= 9; ++step) {
            _manager->update(0.1f);
            const float played = float(step) * 0.1f;
            const float clipTime = reversed ? 1.0f - played : played;
            const auto found = std::find_if(std::begin(rows), std::end(rows), [&](const Row& row) {
                return std::abs(row.clipTime - clipTime) < 0.01f;
            });
            if (found == std::end(rows)) {
                continue; // 0.5 lies on a key of every curve
            }
            SCOPED_TRACE(found->clipTime);
            ASSERT_EQ(bone0->getBlendSamples().size(), 1u);
            ASSERT_EQ(bone1->getBlendSamples().size(), 1u);
            EXPECT_EQ(bone0->getBlendSamples()[0].translation.y, found->bone0Y);
            EXPECT_EQ(bone0->getBlendSamples()[0].scale.x, found->bone0ScaleX);
            EXPECT_EQ(bone1->getBlendSamples()[0].translation.x, found->bone1X);
            EXPECT_EQ(bone1->getBlendSamples()[0].scale.x, found->bone1ScaleX);
        }
    }
}

TEST_F(Animate3DSpriteTest, CurvesSharingKeyTimesTakeTheirValuesFromOneNearestKey) {
    // Both bones key their channels at 0, 0.25, 0.5 and 1; key k's values tell the key and the channel
    // apart. bone1 has no translation, so its key is chosen on its rotation curve.
    const float keyTimes[] = {0.0f, 0.25f, 0.5f, 1.0f};
    auto translationOf = [](int key) { return Vec3(float(key + 1), 0, 0); };
    auto rotationOf = [](int key) { return Quaternion(0, 0, float(key + 1) * 0.1f, 1); };
    auto scaleOf = [](int key) { return Vec3(1, float(key + 2), 1); };
    AnimationClipData record;
    record.length = 1.0f;
    for (int key = 0; key < 4; ++key) {
        record.translationKeys["bone0"].push_back({keyTimes[key], translationOf(key)});
        for (const char* bone : {"bone0", "bone1"}) {
            record.rotationKeys[bone].push_back({keyTimes[key], rotationOf(key)});
            record.scaleKeys[bone].push_back({keyTimes[key], scaleOf(key)});
        }
    }
    Animation3D* clip = RecordClip::make(record);
    // The nearest key at clip time k / 16: the later key only past the middle of an interval, so the
    // middles (2, 6 and 12 sixteenths) keep the earlier one.
    const int nearestKey[17] = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3};
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "forward");
        Sprite3D* sprite = stripPlayingAtNearestKeys(clip, reversed);
        ASSERT_NE(sprite, nullptr);
        Bone3D* bone0 = sprite->getSkeleton()->getBoneByName("bone0");
        Bone3D* bone1 = sprite->getSkeleton()->getBoneByName("bone1");
        for (int step = 1; step <= 16; ++step) {
            _manager->update(1.0f / 16.0f);
            const int sixteenths = reversed ? 16 - step : step;
            SCOPED_TRACE(sixteenths);
            const int key = nearestKey[sixteenths];
            ASSERT_EQ(bone0->getBlendSamples().size(), 1u);
            ASSERT_EQ(bone1->getBlendSamples().size(), 1u);
            const Bone3D::BlendSample& sample0 = bone0->getBlendSamples()[0];
            const Bone3D::BlendSample& sample1 = bone1->getBlendSamples()[0];
            EXPECT_EQ(sample0.translation, translationOf(key));
            EXPECT_EQ(sample0.rotation, rotationOf(key));
            EXPECT_EQ(sample0.scale, scaleOf(key));
            EXPECT_EQ(sample1.translation, Vec3()) << "a channel without keys keeps the default";
            EXPECT_EQ(sample1.rotation, rotationOf(key));
            EXPECT_EQ(sample1.scale, scaleOf(key));
            sprite->getSkeleton()->updateBoneMatrix();
        }
    }
}

TEST_F(Animate3DSpriteTest, BonesOfOtherKeyTimesBetweenThemTakeTheirOwnNearestKeys) {
    // bone0 and bone2 key every channel at one set of times, bone1 at another: a key found for one
    // set serves no bone of the other, whatever order the bones are sampled in.
    const std::vector<float> outerTimes = {0.0f, 0.25f, 0.5f, 1.0f};
    const std::vector<float> innerTimes = {0.0f, 0.125f, 0.75f, 1.0f};
    AnimationClipData record;
    record.length = 1.0f;
    for (int bone = 0; bone < 3; ++bone) {
        const std::string name = tessel::joinText("bone", bone);
        const std::vector<float>& times = bone == 1 ? innerTimes : outerTimes;
        for (size_t key = 0; key < times.size(); ++key) {
            const float k = float(key) + 10.0f * float(bone);
            record.translationKeys[name].push_back({times[key], Vec3(k, 0, 0)});
            record.rotationKeys[name].push_back({times[key], Quaternion(0, 0, 0.01f * k, 1)});
            record.scaleKeys[name].push_back({times[key], Vec3(1, k + 1, 1)});
        }
    }
    Animation3D* clip = RecordClip::make(record);
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "forward");
        Sprite3D* sprite = stripPlayingAtNearestKeys(clip, reversed, 3);
        ASSERT_NE(sprite, nullptr);
        for (int step = 1; step <= 16; ++step) {
            _manager->update(1.0f / 16.0f);
            const float clipTime = float(reversed ? 16 - step : step) / 16.0f;
            SCOPED_TRACE(clipTime);
            for (int bone = 0; bone < 3; ++bone) {
                const std::string name = tessel::joinText("bone", bone);
                SCOPED_TRACE(name);
                const Animation3D::BoneCurves* curves = clip->getBoneCurveByName(name);
                Vec3 translation;
                Quaternion rotation;
                Vec3 scale;
                curves->translationCurve->evaluate(clipTime, &translation.x, CurveInterpolation::Nearest);
                curves->rotationCurve->evaluate(clipTime, &rotation.x, CurveInterpolation::Nearest);
                curves->scaleCurve->evaluate(clipTime, &scale.x, CurveInterpolation::Nearest);
                const auto samples = sprite->getSkeleton()->getBoneByName(name)->getBlendSamples();
                ASSERT_EQ(samples.size(), 1u);
                EXPECT_EQ(samples[0].translation, translation);
                EXPECT_EQ(samples[0].rotation, rotation);
                EXPECT_EQ(samples[0].scale, scale);
            }
            sprite->getSkeleton()->updateBoneMatrix();
        }
    }
}

} // namespace tessel::test
