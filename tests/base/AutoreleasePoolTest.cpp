/*
 * Pins down deferred release: an object handed to the current pool gets one release for each
 * hand-over when that pool is cleared, in the order of the hand-overs. Tracked objects write their
 * id into a vector of the test as they die, so the tests read lifetime and order from it. Clears
 * come from endFrame, from a pool leaving its scope, or from destroying the manager.
 */
#include "base/AutoreleasePool.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/PoolManager.h"
#include "base/Ref.h"
#include "support/TesselTest.h"

namespace tessel {
namespace {

// Records the order of destruction; optionally autoreleases another object from its destructor.
class Tracked : public Ref {
public:
    // Both pointers are borrowed. The log must outlive the object, and the second object is not
    // retained: its creator's reference is what the destructor hands to the pool.
    Tracked(std::vector<int>* log, int id, Ref* autoreleaseOnDeath = nullptr)
        : _log(log), _id(id), _autoreleaseOnDeath(autoreleaseOnDeath) {}
    ~Tracked() override {
        _log->push_back(_id);
        if (_autoreleaseOnDeath) {
            _autoreleaseOnDeath->autorelease();
        }
    }

private:
    std::vector<int>* _log;
    int _id;
    Ref* _autoreleaseOnDeath;
};

using AutoreleasePoolTest = test::TesselTest;

TEST_F(AutoreleasePoolTest, ANewObjectHasOneReferenceAndIncreasingIds) {
    std::vector<int> log;
    auto* a = new Tracked(&log, 1);
    auto* b = new Tracked(&log, 2);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_GT(a->_ID, 0u);
    // Holds only while no other Ref is created between the two.
    EXPECT_EQ(b->_ID, a->_ID + 1);
    EXPECT_EQ(a->_scriptID, 0);
    EXPECT_EQ(a->_scriptObject, nullptr);
    a->release();
    b->release();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST_F(AutoreleasePoolTest, AnAutoreleasedObjectDiesAtTheClearUnlessRetained) {
    std::vector<int> log;
    auto* kept = static_cast<Tracked*>((new Tracked(&log, 1))->autorelease());
    // Now two references: the clear takes one and leaves the object alive with one. The object
    // below has just one and dies.
    kept->retain();
    (new Tracked(&log, 2))->autorelease();
    endFrame();
    EXPECT_EQ(log, (std::vector<int>{2}));
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
}

TEST_F(AutoreleasePoolTest, AnObjectAutoreleasedTwiceIsReleasedTwice) {
    std::vector<int> log;
    auto* object = new Tracked(&log, 1);
    // Two pending releases need two references, 2 - 1 - 1 = 0. Without this retain the second
    // release would hit a dead object.
    object->retain();
    object->autorelease();
    object->autorelease();
    // The pool keeps duplicates, one entry for each pending release.
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->getObjectCount(), 2u);
    endFrame();
    EXPECT_EQ(log, (std::vector<int>{1}));
}

TEST_F(AutoreleasePoolTest, ObjectsAreReleasedInTheOrderTheyWereAutoreleased) {
    std::vector<int> log;
    for (int id = 1; id <= 5; ++id) {
        (new Tracked(&log, id))->autorelease();
    }
    endFrame();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(AutoreleasePoolTest, AnObjectAutoreleasedByADestructorDuringAClearWaitsForTheNextClear) {
    std::vector<int> log;
    // Its single reference passes to the pool when object 1 dies, which happens in the middle of
    // the clear.
    auto* late = new Tracked(&log, 2);
    (new Tracked(&log, 1, late))->autorelease();
    endFrame();
    EXPECT_EQ(log, (std::vector<int>{1}));
    // Still alive and waiting: a clear does not release what is added while it runs.
    EXPECT_TRUE(PoolManager::getInstance()->getCurrentPool()->contains(late));
    endFrame();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST_F(AutoreleasePoolTest, TheFirstPoolIsNamedAndObjectsGoToTheTopPool) {
    PoolManager* manager = PoolManager::getInstance();
    EXPECT_EQ(manager->getPoolCount(), 1u);
    EXPECT_EQ(manager->getCurrentPool()->getName(), "tessel autorelease pool");

    std::vector<int> log;
    {
        // Constructing a pool makes it the current one at once.
        AutoreleasePool inner("inner");
        EXPECT_EQ(manager->getCurrentPool(), &inner);
        auto* object = new Tracked(&log, 7);
        object->autorelease();
        EXPECT_TRUE(manager->isObjectInPools(object));
    }
    // The inner pool cleared itself and popped itself when it went away.
    EXPECT_EQ(log, (std::vector<int>{7}));
    EXPECT_EQ(manager->getPoolCount(), 1u);
}

TEST(PoolManagerDestroy, DestroysThePoolsTopFirstEachClearingItself) {
    std::vector<int> log;
    PoolManager* manager = PoolManager::getInstance();
    (new Tracked(&log, 1))->autorelease();
    new AutoreleasePool("second"); // owned by the manager from now on
    EXPECT_EQ(manager->getPoolCount(), 2u);
    (new Tracked(&log, 2))->autorelease();

    // The top pool goes first and releases object 2, then the first pool releases object 1.
    PoolManager::destroyInstance();
    EXPECT_EQ(log, (std::vector<int>{2, 1}));

    // A new manager comes with a new first pool.
    EXPECT_EQ(PoolManager::getInstance()->getPoolCount(), 1u);
}

} // namespace
} // namespace tessel
