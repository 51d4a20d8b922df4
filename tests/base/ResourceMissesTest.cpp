// The run's one count of missing resources: each kind and name counts once, in the order first seen,
// and the engine's lookups that log a miss feed it.
#include "base/ResourceMisses.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "support/LogCapture.h"
#include "support/TesselTest.h"

namespace tessel {
namespace {

// The record of misses is shared by the whole run, so it is emptied before and after each test;
// otherwise a name noted by one test would count as a repeat in the next.
class ResourceMissesTest : public test::TesselTest {
protected:
    void SetUp() override {
        test::TesselTest::SetUp();
        ResourceMisses::clear();
    }
    void TearDown() override {
        ResourceMisses::clear();
        test::TesselTest::TearDown();
    }
};

TEST_F(ResourceMissesTest, CountsEachKindAndNameOnceInTheOrderFirstSeen) {
    // note answers true when the kind and name are new as a pair, and false for a repeat, which
    // adds no line.
    EXPECT_TRUE(ResourceMisses::note(ResourceKind::Sound, "sounds/a.mp3"));
    EXPECT_TRUE(ResourceMisses::note(ResourceKind::File, "sounds/a.mp3")); // another kind, another miss
    EXPECT_FALSE(ResourceMisses::note(ResourceKind::Sound, "sounds/a.mp3"));
    EXPECT_TRUE(ResourceMisses::note(ResourceKind::StringsKey, "title"));
    EXPECT_EQ(ResourceMisses::count(), 3u);
    EXPECT_EQ(ResourceMisses::lines(),
              (std::vector<std::string>{"sound: sounds/a.mp3", "file: sounds/a.mp3", "strings key: title"}));
    // Clearing also forgets which names were seen, so the same sound counts as new again.
    ResourceMisses::clear();
    EXPECT_EQ(ResourceMisses::count(), 0u);
    EXPECT_TRUE(ResourceMisses::note(ResourceKind::Sound, "sounds/a.mp3"));
}

TEST_F(ResourceMissesTest, DamagedResourcesAreCountedOnceEachApartFromTheMissingOnes) {
    EXPECT_TRUE(ResourceMisses::noteDamaged("story", "story/story0.json"));
    EXPECT_FALSE(ResourceMisses::noteDamaged("story", "story/story0.json"));
    // The kind is part of the key here as well, so one path under two kinds makes two entries.
    EXPECT_TRUE(ResourceMisses::noteDamaged("layout", "story/story0.json"));
    EXPECT_TRUE(ResourceMisses::note(ResourceKind::File, "lyt/a.lyt"));
    EXPECT_EQ(ResourceMisses::damagedLines(),
              (std::vector<std::string>{"story: story/story0.json", "layout: story/story0.json"}));
    EXPECT_EQ(ResourceMisses::count(), 1u) << "the missing ones are counted apart";
    // The same call empties the damaged list along with the missing one.
    ResourceMisses::clear();
    EXPECT_TRUE(ResourceMisses::damagedLines().empty());
}

TEST_F(ResourceMissesTest, NotesFromSeveralThreadsAreAllCounted) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) {
                // i % 50 makes each thread note its 50 names twice, and t * 1000 keeps the threads
                // apart: 0 to 49, 1000 to 1049 and so on. That leaves 4 * 50 = 200 different
                // names.
                ResourceMisses::note(ResourceKind::File, std::to_string(i % 50 + t * 1000));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(ResourceMisses::count(), 200u);
}

TEST_F(ResourceMissesTest, AMissingSpriteFrameIsLoggedAndCounted) {
    // Must exist before the lookup, or the logged line would be missed.
    test::LogCapture log;
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no_such_frame.png"), nullptr);
    EXPECT_TRUE(log.sawLineContaining("no sprite frame named 'no_such_frame.png'"));
    EXPECT_EQ(ResourceMisses::lines(), std::vector<std::string>{"sprite frame: no_such_frame.png"});
    // Drops the shared frame cache, so that later tests do not inherit it.
    SpriteFrameCache::destroyInstance();
}

} // namespace
} // namespace tessel
