// The pool's walk over its active particles while particles are released from it, and the moves between
// the active and the free list.
#include "particle3d/ParticlePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "particle3d/Particle3D.h"

namespace tessel {
namespace {

// A record that counts its deletions, named by its number.
class NumberedParticle : public Particle3D {
public:
    NumberedParticle(int number, int* deletions) : number(number), _deletions(deletions) {}
    ~NumberedParticle() override { ++*_deletions; }
    int number;

private:
    int* _deletions;
};

// A pool whose `count` records were all acquired, 0 first.
class ParticlePoolTest : public ::testing::Test {
protected:
    void fill(int count) {
        for (int i = 0; i < count; ++i) {
            pool.addFree(new NumberedParticle(i, &deletions));
        }
        for (int i = 0; i < count; ++i) {
            ASSERT_NE(pool.acquire(), nullptr);
        }
    }
    void TearDown() override { pool.removeAll(); }

    static std::vector<int> numbers(const ParticlePool::PoolList& list) {
        std::vector<int> out;
        for (Particle3D* particle : list) {
            out.push_back(static_cast<NumberedParticle*>(particle)->number);
        }
        return out;
    }
    static int numberOf(Particle3D* particle) { return static_cast<NumberedParticle*>(particle)->number; }

    int deletions = 0;
    ParticlePool pool;
};

TEST_F(ParticlePoolTest, ReleasingDuringAWalkSkipsNoParticle) {
    struct Row {
        const char* name;
        std::vector<int> release; // particles released when the walk reaches them
        std::vector<int> active;
        std::vector<int> freed;
    };
    const Row rows[] = {
        {"the first", {0}, {1, 2, 3}, {0}},
        {"one in the middle", {2}, {0, 1, 3}, {2}},
        {"the last", {3}, {0, 1, 2}, {3}},
        {"two in a row", {1, 2}, {0, 3}, {1, 2}},
        {"every one", {0, 1, 2, 3}, {}, {0, 1, 2, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pool.removeAll();
        fill(4);
        std::vector<int> visited;
        for (Particle3D* particle = pool.getFirst(); particle != nullptr; particle = pool.getNext()) {
            visited.push_back(numberOf(particle));
            if (std::find(row.release.begin(), row.release.end(), numberOf(particle)) != row.release.end()) {
                pool.releaseCurrent();
            }
        }
        EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(numbers(pool.getActiveDataList()), row.active);
        EXPECT_EQ(numbers(pool.getUnActiveDataList()), row.freed);
        EXPECT_EQ(pool.getActiveDataCount(), row.active.size());
        // The walk is over: the cursor stays at the end.
        EXPECT_EQ(pool.getNext(), nullptr);
    }
}

TEST_F(ParticlePoolTest, ASecondReleaseBeforeMovingOnReleasesNothingMore) {
    fill(3);
    ASSERT_EQ(numberOf(pool.getFirst()), 0);
    pool.releaseCurrent();
    pool.releaseCurrent(); // particle 1 was not handed out yet
    EXPECT_EQ(numberOf(pool.getNext()), 1);
    EXPECT_EQ(numbers(pool.getActiveDataList()), (std::vector<int>{1, 2}));
    EXPECT_EQ(numbers(pool.getUnActiveDataList()), (std::vector<int>{0}));
}

TEST_F(ParticlePoolTest, AcquiresTheOldestFreeRecordAndReleasesInOrderToTheBack) {
    EXPECT_EQ(pool.getFirst(), nullptr);
    EXPECT_EQ(pool.getNext(), nullptr);
    EXPECT_EQ(pool.acquire(), nullptr); // nothing free
    pool.addFree(nullptr);
    EXPECT_TRUE(pool.getUnActiveDataList().empty());

    fill(3);
    EXPECT_EQ(numbers(pool.getActiveDataList()), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(pool.getUnActiveDataList().empty());
    pool.addFree(new NumberedParticle(3, &deletions));
    pool.releaseAll();
    EXPECT_TRUE(pool.empty());
    EXPECT_EQ(numbers(pool.getUnActiveDataList()), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(pool.getNext(), nullptr);
    // Reuse takes the front of the free list.
    EXPECT_EQ(numberOf(pool.acquire()), 3);
    EXPECT_EQ(numberOf(pool.acquire()), 0);
    EXPECT_EQ(numbers(pool.getActiveDataList()), (std::vector<int>{3, 0}));

    // A particle acquired during a walk is met at the end of the same walk.
    std::vector<int> visited;
    for (Particle3D* particle = pool.getFirst(); particle != nullptr; particle = pool.getNext()) {
        visited.push_back(numberOf(particle));
        if (visited.size() == 1) {
            pool.acquire();
        }
    }
    EXPECT_EQ(visited, (std::vector<int>{3, 0, 1}));

    pool.removeAll();
    EXPECT_EQ(deletions, 4);
    EXPECT_TRUE(pool.empty());
    EXPECT_TRUE(pool.getUnActiveDataList().empty());
}

} // namespace
} // namespace tessel
