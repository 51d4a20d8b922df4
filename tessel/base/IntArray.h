// A plain growable array of pointer-sized integers (the tile-map layer's atlas indices).
#pragma once

#include <cstdint>

namespace tessel {

struct IntArray {
    int64_t count;
    int64_t capacity;
    intptr_t* items;

    /// A new array with room for `capacity` values (7 when 0); the values are not cleared.
    static IntArray* create(int64_t capacity);

    /// Frees the array; null is ignored.
    static void free(IntArray* array);

    /// Stores the value at the index, moving the later values up one place. The capacity doubles first
    /// when the array would become full, so the last slot is never filled.
    void insertValueAtIndex(intptr_t value, int64_t index);

    /// Removes the value at the index; the later values move down one place.
    void removeValueAtIndex(int64_t index);
};

} // namespace tessel
