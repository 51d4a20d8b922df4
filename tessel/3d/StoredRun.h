// A run of records stored at a fixed stride in a model file's bytes, read as values of type T: a random
// access iterator, so that a list is built from the bytes in one pass (its size known up front, nothing
// filled with defaults first). The bytes may sit at any offset; the caller checks that the run lies inside
// them before building from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "3d/AnimationClipData.h"

namespace tessel {

/// How a record reads as T: a plain value stored at the record's start (the offset is not used), or a key
/// frame whose time starts the record and whose value lies `offset` bytes into it.
template <typename T> T storedValue(const char* record, size_t /*offset*/) {
    T value;
    std::memcpy(&value, record, sizeof value);
    return value;
}

// A key frame's value is stored as its floats in order, as the record holds them: copied whole.
static_assert(std::is_trivially_copyable_v<Quaternion> && sizeof(Quaternion) == 4 * sizeof(float));
static_assert(std::is_trivially_copyable_v<Vec3> && sizeof(Vec3) == 3 * sizeof(float));

template <> inline QuatKeyFrame storedValue<QuatKeyFrame>(const char* record, size_t offset) {
    QuatKeyFrame key;
    std::memcpy(&key.time, record, sizeof key.time);
    std::memcpy(&key.value, record + offset, sizeof key.value);
    return key;
}

// A Vec3 key frame is 16 bytes, the time then the value, with no padding: built in one register below.
static_assert(sizeof(Vec3KeyFrame) == 16 && offsetof(Vec3KeyFrame, value) == 4);

template <> inline Vec3KeyFrame storedValue<Vec3KeyFrame>(const char* record, size_t offset) {
    Vec3KeyFrame key;
    float time;
    std::memcpy(&time, record, sizeof time);
#if defined(__SSE__)
    // The value never starts a record (the time does), so the 16 bytes ending with it lie in the record:
    // one load takes them and the time replaces their first word. Copied field by field, the 12-byte value
    // goes through the stack.
    const __m128 stored = _mm_loadu_ps(reinterpret_cast<const float*>(record + offset - sizeof time));
    const __m128 frame = _mm_move_ss(stored, _mm_set_ss(time));
    // Trivially copyable: only its member defaults are not trivial.
    std::memcpy(static_cast<void*>(&key), &frame, sizeof key);
#else
    key.time = time;
    std::memcpy(&key.value, record + offset, sizeof key.value);
#endif
    return key;
}

/// How a StoredRun reads each record by default: its value `offset` bytes in (see storedValue).
template <typename T> struct StoredValueRead {
    size_t offset = 0;
    T operator()(const char* record) const { return storedValue<T>(record, offset); }
};

/// What a CheckedIndexRead found: non-zero once an index it read lay past the largest allowed. A 16-bit word
/// like the indices, so that the check works in the copy's own lanes; a struct, so that the compiler can
/// tell it from the list being written and keep it in a register through the copy loop.
struct IndexCheck {
    uint16_t past = 0;
};

/// Reads a stored 16-bit index and notes in `check` whether it is larger than `largestAllowed` (the note is
/// never cleared): a list built from a run of these is copied and checked in one pass, which the compiler
/// vectorises (a compare folded into a running OR, no branch an index).
struct CheckedIndexRead {
    IndexCheck* check;
    uint16_t largestAllowed;
    uint16_t operator()(const char* record) const {
        uint16_t index;
        std::memcpy(&index, record, sizeof index);
        check->past |= static_cast<uint16_t>(index > largestAllowed);
        return index;
    }
};

template <typename T, typename Read = StoredValueRead<T>> class StoredRun {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = T;

    /// Records of `stride` bytes from `record` on, each value `offset` bytes into its record.
    StoredRun(const char* record, size_t stride = sizeof(T),
              size_t offset = 0) requires std::is_same_v<Read, StoredValueRead<T>>
        : StoredRun(record, stride, Read{offset}) {}
    /// Records of `stride` bytes from `record` on, each read by `read`.
    StoredRun(const char* record, size_t stride, Read read)
        : _record(record), _stride(static_cast<difference_type>(stride)), _read(read) {}

    /// The iterator `count` records further on: the end of a run of that many.
    StoredRun after(size_t count) const {
        StoredRun end = *this;
        end += static_cast<difference_type>(count);
        return end;
    }

    T operator*() const { return _read(_record); }
    T operator[](difference_type n) const { return *(*this + n); }

    StoredRun& operator++() {
        _record += _stride;
        return *this;
    }
    StoredRun operator++(int) {
        StoredRun before = *this;
        ++*this;
        return before;
    }
    StoredRun& operator--() {
        _record -= _stride;
        return *this;
    }
    StoredRun operator--(int) {
        StoredRun before = *this;
        --*this;
        return before;
    }
    StoredRun& operator+=(difference_type n) {
        _record += n * _stride;
        return *this;
    }
    StoredRun& operator-=(difference_type n) {
        _record -= n * _stride;
        return *this;
    }
    friend StoredRun operator+(StoredRun run, difference_type n) { return run += n; }
    friend StoredRun operator+(difference_type n, StoredRun run) { return run += n; }
    friend StoredRun operator-(StoredRun run, difference_type n) { return run -= n; }
    friend difference_type operator-(const StoredRun& a, const StoredRun& b) {
        return (a._record - b._record) / a._stride;
    }
    friend bool operator==(const StoredRun& a, const StoredRun& b) { return a._record == b._record; }
    friend bool operator!=(const StoredRun& a, const StoredRun& b) { return a._record != b._record; }
    friend bool operator<(const StoredRun& a, const StoredRun& b) { return a._record < b._record; }
    friend bool operator>(const StoredRun& a, const StoredRun& b) { return b < a; }
    friend bool operator<=(const StoredRun& a, const StoredRun& b) { return !(b < a); }
    friend bool operator>=(const StoredRun& a, const StoredRun& b) { return !(a < b); }

private:
    const char* _record;
    difference_type _stride;
    Read _read;
};

/// Stored 16-bit indices, each checked as it is read.
using StoredIndexRun = StoredRun<uint16_t, CheckedIndexRead>;

} // namespace tessel
