/*
 * Keeps a growable run of pointer-sized integers in one heap block beside a small header struct.
 * Both come from malloc, so an array made by create has to go back through free. Inserting and
 * removing shift the tail in place, so their cost grows with the number of values after the index.
 */
#include "base/IntArray.h"

#include <cstdlib>
#include <cstring>

#include "base/Macros.h"

namespace tessel {

namespace {
constexpr int64_t kDefaultIntArrayCapacity = 7;
}

IntArray* IntArray::create(int64_t capacity) {
    if (capacity <= 0) {
        capacity = kDefaultIntArrayCapacity;
    }
    auto* array = static_cast<IntArray*>(std::malloc(sizeof(IntArray)));
    array->count = 0;
    array->capacity = capacity;
    array->items = static_cast<intptr_t*>(std::malloc(static_cast<size_t>(capacity) * sizeof(intptr_t)));
    return array;
}

void IntArray::free(IntArray* array) {
    if (!array) {
        return;
    }
    array->count = 0;
    std::free(array->items);
    std::free(array);
}

void IntArray::insertValueAtIndex(intptr_t value, int64_t index) {
    TS_ASSERT(index >= 0 && index <= count, "index %lld out of range 0..%lld", static_cast<long long>(index),
              static_cast<long long>(count));
    // Reached only where asserts are compiled out; the array is then left unchanged.
    if (index < 0 || index > count) {
        return;
    }
    // With the default capacity of 7, the seventh insert finds 6 + 1 == 7 and grows the block to
    // 14 first.
    if (count + 1 == capacity) {
        capacity *= 2;
        items = static_cast<intptr_t*>(std::realloc(items, static_cast<size_t>(capacity) * sizeof(intptr_t)));
    }
    const int64_t moving = count - index;
    if (moving > 0) {
        std::memmove(&items[index + 1], &items[index], static_cast<size_t>(moving) * sizeof(intptr_t));
    }
    items[index] = value;
    ++count;
}

void IntArray::removeValueAtIndex(int64_t index) {
    TS_ASSERT(index >= 0 && index < count, "index %lld out of range 0..%lld", static_cast<long long>(index),
              static_cast<long long>(count));
    if (index < 0 || index >= count) {
        return;
    }
    // Lowered first, so count - index is the number of later values: with 5 values and index 1, 3
    // move.
    --count;
    const int64_t moving = count - index;
    if (moving > 0) {
        std::memmove(&items[index], &items[index + 1], static_cast<size_t>(moving) * sizeof(intptr_t));
    }
}

} // namespace tessel
