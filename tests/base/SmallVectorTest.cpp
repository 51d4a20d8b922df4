/*
 * Exercises SmallVector with room for two inline elements, on both sides of the point where it
 * spills to other storage. Two helpers fill a list with consecutive values and read the values
 * back through the const iterators, so most checks compare whole sequences. The cases cover
 * growth, clearing and reuse, writes in place, and the independence of copies.
 */
#include "base/SmallVector.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessel {
namespace {

struct Entry {
    int value = -1;
    float weight = 0.0f;
};

using Entries = SmallVector<Entry, 2>;

std::vector<int> values(const Entries& items) {
    std::vector<int> out;
    for (const Entry& item : items) {
        out.push_back(item.value);
    }
    return out;
}

// Values count up from the given start while weights restart at 0: from 10 with count 3 gives
// values 10, 11, 12 and weights 0, 1, 2.
void pushValues(Entries* items, int from, int count) {
    for (int i = 0; i < count; ++i) {
        items->push_back({from + i, float(i)});
    }
}

TEST(SmallVectorTest, KeepsEveryElementInOrderOnBothSidesOfTheInlineCapacity) {
    // Empty, partly full, exactly full, the first spill at 3, and growth well beyond it.
    for (int count : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(count);
        Entries items;
        pushValues(&items, 10, count);
        std::vector<int> expected;
        for (int i = 0; i < count; ++i) {
            expected.push_back(10 + i);
        }
        EXPECT_EQ(values(items), expected);
        EXPECT_EQ(items.size(), size_t(count));
        EXPECT_EQ(items.empty(), count == 0);
        EXPECT_EQ(items.isInline(), count <= 2);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(items[size_t(i)].value, 10 + i);
            EXPECT_EQ(items[size_t(i)].weight, float(i));
        }
        const std::span<const Entry> view = items;
        ASSERT_EQ(view.size(), size_t(count));
        // An empty list has no items[0], and back() on an empty span is undefined.
        if (count > 0) {
            EXPECT_EQ(view.data(), &items[0]) << "the view shows the elements where they are";
            EXPECT_EQ(view.back().value, 10 + count - 1);
        }
    }
}

TEST(SmallVectorTest, ReturnsToTheInlineStoreAfterClearingASpilledList) {
    Entries items;
    pushValues(&items, 0, 5);
    items.clear();
    EXPECT_TRUE(items.empty());
    EXPECT_TRUE(values(items).empty());
    pushValues(&items, 20, 2);
    // Five elements had spilled, so this holds only if clear also gives up the spilled state.
    EXPECT_TRUE(items.isInline());
    EXPECT_EQ(values(items), (std::vector<int>{20, 21})) << "no element of the old list shows through";
    pushValues(&items, 22, 2);
    EXPECT_EQ(values(items), (std::vector<int>{20, 21, 22, 23})) << "spilling again carries the new ones";
}

TEST(SmallVectorTest, ElementsAreWrittenInPlaceThroughTheIndexAndTheIterators) {
    Entries items;
    pushValues(&items, 0, 3);
    items[1].value = 40;
    for (Entry& item : items) {
        item.weight = 0.5f;
    }
    EXPECT_EQ(values(items), (std::vector<int>{0, 40, 2}));
    EXPECT_EQ(items[2].weight, 0.5f);
}

TEST(SmallVectorTest, ACopyOwnsItsElements) {
    // With 2 the copy starts inline and its push spills it alone; with 4 the original has already
    // spilled, so sharing its storage would show up as 99 in original[0].
    for (int count : {2, 4}) {
        SCOPED_TRACE(count);
        Entries original;
        pushValues(&original, 0, count);
        Entries copy = original;
        copy[0].value = 99;
        copy.push_back({7, 0.0f});
        EXPECT_EQ(original[0].value, 0);
        EXPECT_EQ(original.size(), size_t(count));
        EXPECT_EQ(copy.size(), size_t(count) + 1);
        EXPECT_EQ(copy[size_t(count)].value, 7);
    }
}

} // namespace
} // namespace tessel
