// The hashed map of Ref values: one reference per stored value, replaced values released after the new
// one is retained, erasures and copies.
#include "base/RefMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TesselTest.h"

namespace tessel {
namespace {

class MapItem : public Ref {
public:
    explicit MapItem(int value, std::vector<int>* destroyed) : value(value), _destroyed(destroyed) {}
    ~MapItem() override { _destroyed->push_back(value); }
    int value;

private:
    std::vector<int>* _destroyed;
};

using RefMapTest = test::TesselTest;

TEST_F(RefMapTest, HoldsOneReferencePerStoredValue) {
    std::vector<int> destroyed;
    auto* first = new MapItem(1, &destroyed);
    auto* second = new MapItem(2, &destroyed);
    {
        RefMap<std::string, MapItem*> map;
        map.insert("a", first);
        map.insert("b", second);
        EXPECT_EQ(first->getReferenceCount(), 2u);
        EXPECT_EQ(map.at("a"), first);
        EXPECT_EQ(map.at("c"), nullptr);
        EXPECT_TRUE(map.contains("b"));

        // The same object again under its key stays alive; a new one releases the old.
        map.insert("a", first);
        EXPECT_EQ(first->getReferenceCount(), 2u);
        map.insert("a", second);
        EXPECT_EQ(first->getReferenceCount(), 1u);
        EXPECT_EQ(second->getReferenceCount(), 3u);
        EXPECT_EQ(map.size(), 2u);

        EXPECT_EQ(map.erase("b"), 1u);
        EXPECT_EQ(map.erase("b"), 0u);
        EXPECT_EQ(second->getReferenceCount(), 2u);

        RefMap<std::string, MapItem*> copy(map);
        EXPECT_EQ(second->getReferenceCount(), 3u);
        copy.clear();
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(second->getReferenceCount(), 2u);
        EXPECT_EQ(map.keys(), std::vector<std::string>{"a"});
    }
    // The map's references went with it.
    EXPECT_EQ(second->getReferenceCount(), 1u);
    first->release();
    second->release();
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
}

TEST_F(RefMapTest, AssignmentKeepsSharedValuesAlive) {
    std::vector<int> destroyed;
    auto* shared = new MapItem(1, &destroyed);
    RefMap<std::string, MapItem*> map;
    map.insert("a", shared);
    RefMap<std::string, MapItem*> other;
    other.insert("b", shared);
    shared->release();
    // The only references are the maps' own: assigning one to the other must retain before releasing.
    map = other;
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(map.at("b"), shared);
    EXPECT_EQ(shared->getReferenceCount(), 2u);
    RefMap<std::string, MapItem*> moved(std::move(map));
    EXPECT_EQ(shared->getReferenceCount(), 2u);
    other.clear();
    moved.clear();
    EXPECT_EQ(destroyed, std::vector<int>{1});
}

} // namespace
} // namespace tessel
