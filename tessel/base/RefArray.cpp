/*
 * Implements a growable pointer array on malloc, calloc and realloc, holding one reference per
 * non-null element. Space is made separately from storing: ensureExtraCapacity() grows the block,
 * then appendObject() retains and stores. Removal closes the gap and keeps the order, and free()
 * releases the elements before the memory.
 */
#include "base/RefArray.h"

#include <cstdlib>
#include <cstring>

#include "base/Macros.h"
#include "base/Ref.h"

namespace tessel {

namespace {
constexpr int64_t kDefaultRefArrayCapacity = 7;
}

RefArray* RefArray::create(int64_t capacity) {
    // Zero or negative becomes 7; growth by doubling needs a positive start, since twice zero
    // stays zero.
    if (capacity <= 0) {
        capacity = kDefaultRefArrayCapacity;
    }
    auto* array = static_cast<RefArray*>(std::malloc(sizeof(RefArray)));
    array->count = 0;
    array->capacity = capacity;
    array->items = static_cast<Ref**>(std::calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    return array;
}

void RefArray::free(RefArray*& array) {
    if (!array) {
        return;
    }
    array->removeAllObjects();
    std::free(array->items);
    std::free(array);
    array = nullptr;
}

void RefArray::removeAllObjects() {
    // Count down before each release: a destructor may look at this array.
    while (count > 0) {
        Ref* object = items[--count];
        if (object) {
            object->release();
        }
    }
}

void RefArray::doubleCapacity() {
    capacity *= 2;
    // The block may move, so pointers into items do not survive growth. Unlike the calloc in
    // create(), realloc leaves the added half uninitialised; only slots below count hold elements.
    items = static_cast<Ref**>(std::realloc(items, static_cast<size_t>(capacity) * sizeof(Ref*)));
}

void RefArray::ensureExtraCapacity(int64_t extra) {
    // With 7 of 7 used and 10 more wanted, capacity goes 7, 14, 28, the first to reach 17.
    while (capacity < count + extra) {
        doubleCapacity();
    }
}

int64_t RefArray::indexOfObject(const Ref* object) const {
    for (int64_t i = 0; i < count; ++i) {
        if (items[i] == object) {
            return i;
        }
    }
    return -1;
}

void RefArray::appendObject(Ref* object) {
    TS_ASSERT(count < capacity,
              "appendObject on a full RefArray (%lld of %lld): call ensureExtraCapacity first",
              static_cast<long long>(count), static_cast<long long>(capacity));
    if (count >= capacity) {
        // Writing past the end would corrupt the heap; grow instead.
        log("refarray: append to a full array of %lld, growing it", static_cast<long long>(capacity));
        doubleCapacity();
    }
    object->retain();
    items[count++] = object;
}

void RefArray::appendObjectWithResize(Ref* object) {
    ensureExtraCapacity(1);
    appendObject(object);
}

void RefArray::removeObjectAtIndex(int64_t index, bool releaseObject) {
    TS_ASSERT(index >= 0 && index < count, "index %lld out of range 0..%lld", static_cast<long long>(index),
              static_cast<long long>(count));
    if (index < 0 || index >= count) {
        return;
    }
    if (releaseObject && items[index]) {
        items[index]->release();
    }
    --count;
    // Counts the elements behind the removed one: removing index 1 of 5 leaves count 4, so 3
    // pointers move down. For the last element it is 0 and nothing moves.
    const int64_t remaining = count - index;
    if (remaining > 0) {
        std::memmove(&items[index], &items[index + 1], static_cast<size_t>(remaining) * sizeof(Ref*));
    }
}

} // namespace tessel
