/*
 * Checks how Animation3D clips are made from a binary and a JSON model file, shared through
 * Animation3DCache and split into curves per bone. The fixture writes both files before each test
 * and empties the autorelease pool and the cache after it, so a test can count cached clips from
 * zero. The file-based tests go through Animation3D::create, while the last one builds its clip
 * from an AnimationClipData record, which lets it choose the key times of each bone.
 */
#include "3d/Animation3D.h"

#include <gtest/gtest.h>

#include <vector>

#include "3d/Animation3DCache.h"
#include "3d/AnimationClipData.h"
#include "ModelFileTest.h"
#include "ModelFixture.h"
#include "RecordClip.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"

namespace tessel {
namespace {

namespace fx = tessel::fixtures;

class Animation3DTest : public test::ModelFileTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the files are written and the
        // clips released while it is still in force.
        ModelFileTest::SetUp();
        _binary = putModel("skinned.t3b", fx::writeT3b(fx::skinnedThreeBoneModel(), 0, 7));
        _json = putModel("skinned.t3t", fx::writeT3t(fx::skinnedThreeBoneModel(), "0.3"));
    }
    void TearDown() override {
        // The clips a test made are autoreleased: let them go here, not in whichever test runs next.
        PoolManager::getInstance()->getCurrentPool()->clear();
        // The cache holds its own reference to each loaded clip, so clearing the pool alone would
        // leave clips behind for the next test to count.
        Animation3DCache::destroyInstance();
        ModelFileTest::TearDown();
    }

    Animation3DCache* cache() { return Animation3DCache::getInstance(); }

    // The paths handed to Animation3D::create. Cache keys are built from the full path instead, so
    // a test that looks up a key resolves these first.
    std::string _binary;
    std::string _json;
};

TEST_F(Animation3DTest, SharesOneClipPerFileAndClipName) {
    for (const std::string* file : {&_binary, &_json}) {
        SCOPED_TRACE(*file);
        Animation3D* walk = Animation3D::create(*file, "walk");
        ASSERT_NE(walk, nullptr);
        // The same pointer must come back, not merely a clip with equal contents.
        EXPECT_EQ(Animation3D::create(*file, "walk"), walk);
        Animation3D* run = Animation3D::create(*file, "run");
        ASSERT_NE(run, nullptr);
        EXPECT_NE(run, walk);
        EXPECT_FLOAT_EQ(walk->getDuration(), 1.5f);
        EXPECT_FLOAT_EQ(run->getDuration(), 0.75f);
        const std::string key = _files->fullPathForFilename(*file) + "#walk";
        EXPECT_EQ(cache()->getAnimation(key), walk);
    }
    // Two files times two clip names. The repeated request for "walk" adds no entry, and the same
    // clip name in another file has its own key.
    EXPECT_EQ(cache()->getAnimationCount(), 4u);
}

TEST_F(Animation3DTest, ReadsTheFirstClipForAnEmptyNameUnderAKeyEndingInHash) {
    Animation3D* first = Animation3D::create(_binary);
    ASSERT_NE(first, nullptr);
    // The length tells which clip was read: "walk" lasts 1.5 and "run" 0.75.
    EXPECT_FLOAT_EQ(first->getDuration(), 1.5f);
    EXPECT_EQ(cache()->getAnimation(_files->fullPathForFilename(_binary) + "#"), first);
    EXPECT_NE(Animation3D::create(_binary, "walk"), first) << "another key, another clip";
}

TEST_F(Animation3DTest, KeepsLoadedClipsAliveThroughTheCache) {
    Animation3D* walk = Animation3D::create(_binary, "walk");
    ASSERT_NE(walk, nullptr);
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The pool's reference is gone, so the one left is the cache's. Without it the pointer would
    // already dangle here.
    EXPECT_EQ(walk->getReferenceCount(), 1u);
    EXPECT_EQ(Animation3D::create(_binary, "walk"), walk);
}

TEST_F(Animation3DTest, GivesNullAndCachesNothingForAMissingFileOrClip) {
    struct Row {
        const char* name;
        std::string file;
        std::string clip;
        const char* logged;
    };
    // The two "jump" rows name files that load well for other clips, so only the clip name can
    // make them fail.
    const Row rows[] = {
        {"missing file", "models/none.t3b", "walk", "not found"},
        {"missing clip", _binary, "jump", "jump"},
        {"missing clip in JSON", _json, "jump", "jump"},
        {"not a bundle", putModel("broken.t3b", std::string("T3B but not really")), "walk", "broken.t3b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Animation3D::create(row.file, row.clip), nullptr);
        EXPECT_TRUE(loggedWith(row.logged, "")) << "one line says why";
        // The cache is not emptied between rows, so a null entry left by an earlier failure would
        // show up here too.
        EXPECT_EQ(cache()->getAnimationCount(), 0u);
    }
}

TEST_F(Animation3DTest, BuildsCurvesOnlyForTheChannelsWithKeys) {
    Animation3D* walk = Animation3D::create(_binary, "walk");
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->getBoneCurves().size(), 3u);
    const Animation3D::BoneCurves* spine = walk->getBoneCurveByName("spine");
    ASSERT_NE(spine, nullptr);
    EXPECT_NE(spine->rotationCurve, nullptr);
    EXPECT_EQ(spine->translationCurve, nullptr);
    EXPECT_EQ(spine->scaleCurve, nullptr);
    const Animation3D::BoneCurves* hip = walk->getBoneCurveByName("hip");
    ASSERT_NE(hip, nullptr);
    ASSERT_NE(hip->translationCurve, nullptr);
    EXPECT_EQ(hip->translationCurve->getCount(), 3);
    float out[3] = {};
    hip->translationCurve->evaluate(1.0f, out, CurveInterpolation::Linear);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    EXPECT_NE(walk->getBoneCurveByName("head")->scaleCurve, nullptr);
    // A bone name without curves in the clip gives null, so callers must test the result before
    // they read a channel.
    EXPECT_EQ(walk->getBoneCurveByName("root"), nullptr);
}

TEST_F(Animation3DTest, GivesAPoseTableToEachBoneWhoseThreeCurvesKeyAtOneSetOfTimes) {
    // Both lists hold three times, so "scale keyed apart" differs in the times themselves and not
    // in the number of keys.
    const std::vector<float> even = {0.0f, 0.5f, 1.0f};
    const std::vector<float> uneven = {0.0f, 0.25f, 1.0f};
    struct Row {
        const char* bone;
        const std::vector<float>* translationTimes; // null: no curve
        const std::vector<float>* rotationTimes;
        const std::vector<float>* scaleTimes;
        bool hasTable;
    };
    const Row rows[] = {
        {"even", &even, &even, &even, true},
        {"even too", &even, &even, &even, true},
        {"uneven", &uneven, &uneven, &uneven, true},
        {"no scale", &even, &even, nullptr, false},
        {"no translation", nullptr, &even, &even, false},
        {"scale keyed apart", &even, &even, &uneven, false},
    };
    AnimationClipData record;
    record.length = 1.0f;
    // The key's time is also its x, so the values change from key to key.
    auto vec3Keys = [](const std::vector<float>* times, std::vector<Vec3KeyFrame>* keys) {
        for (float time : *times) {
            keys->push_back({time, Vec3(time, 1, 2)});
        }
    };
    for (const Row& row : rows) {
        // Indexing the record's map creates the entry, so it happens only for a channel that has
        // keys. Otherwise the bone would get an empty list instead of none.
        if (row.translationTimes != nullptr) {
            vec3Keys(row.translationTimes, &record.translationKeys[row.bone]);
        }
        if (row.scaleTimes != nullptr) {
            vec3Keys(row.scaleTimes, &record.scaleKeys[row.bone]);
        }
        if (row.rotationTimes != nullptr) {
            for (float time : *row.rotationTimes) {
                record.rotationKeys[row.bone].push_back({time, Quaternion(0, 0, time, 1)});
            }
        }
    }
    Animation3D* clip = test::RecordClip::make(record);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bone);
        const Animation3D::BoneCurves* curves = clip->getBoneCurveByName(row.bone);
        ASSERT_NE(curves, nullptr);
        // This must stop the test on a mismatch, because the key times are dereferenced next.
        ASSERT_EQ(!curves->nearestPoses.isEmpty(), row.hasTable);
        if (row.hasTable) {
            // The contents are compared here; the checks after the loop compare the identity of
            // the lists.
            EXPECT_EQ(*curves->nearestPoses.getKeyTimes(), *row.translationTimes);
        }
    }
    // Bones of equal key times share one list, which is how a sampler tells it may reuse a key.
    EXPECT_EQ(clip->getBoneCurveByName("even")->nearestPoses.getKeyTimes(),
              clip->getBoneCurveByName("even too")->nearestPoses.getKeyTimes());
    EXPECT_NE(clip->getBoneCurveByName("even")->nearestPoses.getKeyTimes(),
              clip->getBoneCurveByName("uneven")->nearestPoses.getKeyTimes());
}

} // namespace
} // namespace tessel
