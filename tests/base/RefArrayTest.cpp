/*
 * Checks the arrays RefArray and IntArray: how their capacity grows, how the order survives a
 * removal and, for RefArray, who holds which reference. Each item starts with the test's own
 * reference and the array adds one when it is appended, so the counts show what the array holds
 * once the test has released its share.
 */
#include "base/RefArray.h"

#include <gtest/gtest.h>

#include "base/IntArray.h"
#include "base/Ref.h"
#include "support/TesselTest.h"

namespace tessel {
namespace {

class ArrayItem : public Ref {};

using RefArrayTest = test::TesselTest;

TEST_F(RefArrayTest, RetainsWhatItHoldsAndGrowsByDoubling) {
    // Asking for room for 0 gives 7, and doubling from there gives 14 and then 28.
    RefArray* array = RefArray::create(0);
    EXPECT_EQ(array->capacity, 7);
    ArrayItem* items[8];
    for (auto*& item : items) {
        item = new ArrayItem();
        array->appendObjectWithResize(item);
    }
    EXPECT_EQ(array->count, 8);
    EXPECT_EQ(array->capacity, 14);
    EXPECT_EQ(items[0]->getReferenceCount(), 2u);

    array->ensureExtraCapacity(20); // 8 + 20 needs 28: one doubling
    EXPECT_EQ(array->capacity, 28);

    EXPECT_EQ(array->indexOfObject(items[3]), 3);
    ArrayItem stranger;
    EXPECT_EQ(array->indexOfObject(&stranger), -1);
    EXPECT_FALSE(array->containsObject(&stranger));

    for (ArrayItem* item : items) {
        item->release();
    }
    // Only the array's reference is left, so the items must not be touched after the free below.
    EXPECT_EQ(items[7]->getReferenceCount(), 1u);
    // free also sets the caller's pointer to null, so the second call receives null.
    RefArray::free(array);
    EXPECT_EQ(array, nullptr);
    RefArray::free(array); // null is ignored
}

TEST_F(RefArrayTest, RemovingKeepsTheOrderOfTheRest) {
    RefArray* array = RefArray::create(4);
    ArrayItem* items[4];
    for (auto*& item : items) {
        item = new ArrayItem();
        array->appendObject(item);
        item->release();
    }
    // The extra reference keeps the object alive after its removal, so that its count can still be
    // read.
    items[1]->retain();
    array->removeObjectAtIndex(1, true);
    EXPECT_EQ(items[1]->getReferenceCount(), 1u);
    ASSERT_EQ(array->count, 3);
    EXPECT_EQ(array->items[0], items[0]);
    EXPECT_EQ(array->items[1], items[2]);
    EXPECT_EQ(array->items[2], items[3]);

    array->removeObjectAtIndex(2, false); // the last one: nothing moves, nothing is released
    EXPECT_EQ(array->count, 2);
    EXPECT_EQ(items[3]->getReferenceCount(), 1u);
    // Removal with false left the array's reference in place, and it now falls to the test to
    // release it.
    items[3]->release();

    array->removeAllObjects();
    EXPECT_EQ(array->count, 0);
    EXPECT_EQ(array->capacity, 4);
    items[1]->release();
    RefArray::free(array);
}

TEST(IntArray, GrowsJustBeforeItWouldBecomeFull) {
    IntArray* array = IntArray::create(0);
    EXPECT_EQ(array->capacity, 7);
    for (int i = 0; i < 6; ++i) {
        array->insertValueAtIndex(i, i);
    }
    EXPECT_EQ(array->capacity, 7);
    array->insertValueAtIndex(100, 0); // count 6, and 6 + 1 equals the capacity
    EXPECT_EQ(array->capacity, 14);
    ASSERT_EQ(array->count, 7);
    const intptr_t expected[] = {100, 0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(array->items[i], expected[i]) << i;
    }
    array->removeValueAtIndex(0);
    // After the first removal the values are 0 to 5, so index 5 is the last place and 0 to 4
    // remain.
    array->removeValueAtIndex(5);
    ASSERT_EQ(array->count, 5);
    EXPECT_EQ(array->items[0], 0);
    EXPECT_EQ(array->items[4], 4);
    IntArray::free(array);
}

} // namespace
} // namespace tessel
