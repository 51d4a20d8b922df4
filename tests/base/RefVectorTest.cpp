/*
 * Checks that RefVector holds one reference for each place an object takes, and gives it back when
 * the place is erased, replaced or cleared or the vector dies. The fixture makes four items with
 * the values 0 to 3 and keeps one reference to each, so a count of 1 means that no vector holds
 * the item. values() turns a vector into plain numbers for the order checks, and the destroyed
 * list shows when an object really died.
 */
#include "base/RefVector.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/TesselTest.h"

namespace tessel {
namespace {

// Reports its own end by appending its value to the list it was given, which must outlive it.
// Without a list it dies silently.
class VectorItem : public Ref {
public:
    explicit VectorItem(int value, std::vector<int>* destroyed = nullptr)
        : value(value), _destroyed(destroyed) {}
    ~VectorItem() override {
        if (_destroyed) {
            _destroyed->push_back(value);
        }
    }
    int value;

private:
    std::vector<int>* _destroyed;
};

class RefVectorTest : public test::TesselTest {
protected:
    void SetUp() override {
        TesselTest::SetUp();
        for (int i = 0; i < 4; ++i) {
            items.push_back(new VectorItem(i, &destroyed));
        }
    }
    // Releases whatever items still lists, so a test that gives up one of these references must
    // take the entry out too.
    void TearDown() override {
        for (VectorItem* item : items) {
            item->release();
        }
        TesselTest::TearDown();
    }
    std::vector<int> values(const RefVector<VectorItem*>& vector) const {
        std::vector<int> out;
        for (VectorItem* item : vector) {
            out.push_back(item->value);
        }
        return out;
    }
    std::vector<VectorItem*> items;
    std::vector<int> destroyed;
};

TEST_F(RefVectorTest, HoldsOneReferencePerPlaceAndDropsThemAll) {
    {
        RefVector<VectorItem*> vector;
        vector.pushBack(items[0]);
        vector.pushBack(items[1]);
        vector.pushBack(items[0]);
        // One reference from the fixture and one for each of its two places.
        EXPECT_EQ(items[0]->getReferenceCount(), 3u);
        EXPECT_EQ(items[1]->getReferenceCount(), 2u);

        RefVector<VectorItem*> copy(vector);
        EXPECT_EQ(items[0]->getReferenceCount(), 5u);
        // A move hands the references over, so the counts stay as they are and the source ends up
        // empty.
        RefVector<VectorItem*> moved(std::move(copy));
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(items[0]->getReferenceCount(), 5u);
        moved = vector; // shares every element with the old contents
        EXPECT_EQ(items[0]->getReferenceCount(), 5u);
        EXPECT_EQ(values(moved), (std::vector<int>{0, 1, 0}));
    }
    EXPECT_EQ(items[0]->getReferenceCount(), 1u);
    EXPECT_EQ(items[1]->getReferenceCount(), 1u);
}

TEST_F(RefVectorTest, ErasingReleasesTheElementAndMovesTheTailDown) {
    RefVector<VectorItem*> vector;
    for (VectorItem* item : items) {
        vector.pushBack(item);
    }
    VectorItem* doomed = items[1];
    items[1] = nullptr;
    doomed->release(); // the vector now holds the only reference
    // From here on items holds the values 0, 2 and 3, so an index no longer equals the value:
    // items[2] is value 3.
    items.erase(items.begin() + 1);

    vector.erase(size_t{1});
    EXPECT_EQ(destroyed, std::vector<int>{1});
    EXPECT_EQ(values(vector), (std::vector<int>{0, 2, 3}));

    vector.eraseObject(items[2]); // value 3
    EXPECT_EQ(values(vector), (std::vector<int>{0, 2}));
    vector.eraseObject(items[2]); // not held any more: nothing
    EXPECT_EQ(vector.size(), 2u);

    vector.insert(1, items[2]);
    vector.pushBack(items[0]);
    EXPECT_EQ(values(vector), (std::vector<int>{0, 3, 2, 0}));
    // With true both places of the object go, so its count falls from 3 to the fixture's 1.
    vector.eraseObject(items[0], true);
    EXPECT_EQ(values(vector), (std::vector<int>{3, 2}));
    EXPECT_EQ(items[0]->getReferenceCount(), 1u);

    vector.replace(0, items[0]);
    EXPECT_EQ(values(vector), (std::vector<int>{0, 2}));
    EXPECT_EQ(items[2]->getReferenceCount(), 1u);
}

TEST_F(RefVectorTest, FindsAndOrdersItsElements) {
    RefVector<VectorItem*> vector(8);
    EXPECT_EQ(vector.capacity(), 8u);
    EXPECT_TRUE(vector.empty());
    // In the order 2, 0, 1 no value equals its own index, so a mix-up of the two would show.
    vector.pushBack(items[2]);
    vector.pushBack(items[0]);
    vector.pushBack(items[1]);
    EXPECT_EQ(vector.getIndex(items[1]), 2);
    EXPECT_EQ(vector.getIndex(items[3]), -1);
    EXPECT_TRUE(vector.contains(items[0]));
    EXPECT_FALSE(vector.contains(items[3]));
    EXPECT_EQ(vector.front(), items[2]);
    EXPECT_EQ(vector.back(), items[1]);
    EXPECT_EQ(vector.at(1), items[0]);

    // Arguments of type size_t swap by index; the next swap finds the places by object.
    vector.swap(size_t{0}, size_t{2});
    EXPECT_EQ(values(vector), (std::vector<int>{1, 0, 2}));
    vector.swap(items[0], items[2]);
    EXPECT_EQ(values(vector), (std::vector<int>{1, 2, 0}));
    vector.reverse();
    EXPECT_EQ(values(vector), (std::vector<int>{0, 2, 1}));
    vector.popBack();
    EXPECT_EQ(values(vector), (std::vector<int>{0, 2}));
    EXPECT_EQ(items[1]->getReferenceCount(), 1u);

    RefVector<VectorItem*> other;
    other.pushBack(items[0]);
    other.pushBack(items[2]);
    EXPECT_TRUE(vector.equals(other));
    // The source is the vector that grows, so only the two elements present at the start may be
    // copied.
    vector.pushBack(vector);
    EXPECT_EQ(values(vector), (std::vector<int>{0, 2, 0, 2}));

    vector.clear();
    EXPECT_TRUE(vector.empty());
    EXPECT_GE(vector.capacity(), 4u);             // the storage stays for the next fill
    EXPECT_EQ(items[0]->getReferenceCount(), 2u); // `other` still holds it
}

TEST_F(RefVectorTest, ClearLetsAnElementDestructorSeeAnEmptyContainer) {
    // An element whose destructor looks at the container it was in, as a child looking at its parent.
    static RefVector<VectorItem*>* s_watched = nullptr;
    // The vector holds at most one element, so 99 cannot come from it and a 0 proves that the
    // destructor ran.
    static size_t s_sizeSeen = 99;
    // A local class cannot use the function's automatic variables, hence the static pointer and
    // size.
    class Watcher : public VectorItem {
    public:
        Watcher() : VectorItem(7) {}
        ~Watcher() override { s_sizeSeen = s_watched->size(); }
    };
    RefVector<VectorItem*> vector;
    s_watched = &vector;
    auto* watcher = new Watcher();
    vector.pushBack(watcher);
    // Leaves the vector with the only reference, so that clear() runs the destructor.
    watcher->release();
    vector.clear();
    EXPECT_EQ(s_sizeSeen, 0u);
}

} // namespace
} // namespace tessel
