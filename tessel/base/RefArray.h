// A plain growable array of retained Ref pointers: the scheduler's timer lists, the action manager's
// action lists and the legacy array sit on it. Main thread only.
#pragma once

#include <cstdint>

namespace tessel {

class Ref;

struct RefArray {
    int64_t count;
    int64_t capacity;
    Ref** items;

    /// A new array with room for `capacity` pointers (7 when 0), zero-filled.
    static RefArray* create(int64_t capacity);

    /// Releases every element, frees the array and sets the caller's pointer to null; null is ignored.
    static void free(RefArray*& array);

    /// Releases the elements from the last to the first; the capacity stays.
    void removeAllObjects();

    /// Doubles the capacity.
    void doubleCapacity();

    /// Doubles the capacity until `extra` more elements fit.
    void ensureExtraCapacity(int64_t extra);

    /// The first index holding exactly this pointer, or -1.
    int64_t indexOfObject(const Ref* object) const;

    bool containsObject(const Ref* object) const { return indexOfObject(object) != -1; }

    /// Retains the object and stores it after the last element. The caller makes room first with
    /// `ensureExtraCapacity`; a full array is a caller error (grown, with a log line, in release builds).
    void appendObject(Ref* object);

    /// `ensureExtraCapacity(1)`, then `appendObject`.
    void appendObjectWithResize(Ref* object);

    /// Removes the element at the index, releasing it when asked and when the slot is not null; the
    /// elements after it move down one place.
    void removeObjectAtIndex(int64_t index, bool releaseObject = true);
};

} // namespace tessel
