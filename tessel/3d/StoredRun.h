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

template <> inline Vec3KeyFrame storedValue<Vec3KeyFrame>(const char* record, size_t offset) {
    Vec3KeyFrame key;
    std::memcpy(&key.time, record, sizeof key.time);
    std::memcpy(&key.value, record + offset, sizeof key.value);
    return key;
}

template <typename T> class StoredRun {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = T;

    /// Records of `stride` bytes from `record` on, each value `offset` bytes into its record.
    StoredRun(const char* record, size_t stride = sizeof(T), size_t offset = 0)
        : _record(record), _stride(static_cast<difference_type>(stride)), _offset(offset) {}

    /// The iterator `count` records further on: the end of a run of that many.
    StoredRun after(size_t count) const {
        StoredRun end = *this;
        end += static_cast<difference_type>(count);
        return end;
    }

    T operator*() const { return storedValue<T>(_record, _offset); }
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
    size_t _offset;
};

/// What a StoredIndexRun found: non-zero once an index it read lay past the largest allowed. A 16-bit word
/// like the indices, so that the check works in the copy's own lanes; a struct, so that the compiler can
/// tell it from the list being written and keep it in a register through the copy loop.
struct IndexCheck {
    uint16_t past = 0;
};

/// Stored 16-bit indices read as a random access iterator that also checks each index it reads against
/// `largestAllowed`: building a list from it copies and checks in one pass, which the compiler vectorises
/// (a compare folded into a running OR, no branch an index).
class StoredIndexRun {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = uint16_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const uint16_t*;
    using reference = uint16_t;

    /// `check->past` becomes non-zero once an index read is larger than `largestAllowed`; it is never
    /// cleared.
    StoredIndexRun(const char* bytes, uint16_t largestAllowed, IndexCheck* check)
        : _bytes(bytes), _check(check), _largestAllowed(largestAllowed) {}

    StoredIndexRun after(size_t count) const { return *this + static_cast<difference_type>(count); }

    uint16_t operator*() const {
        uint16_t index;
        std::memcpy(&index, _bytes, sizeof index);
        _check->past |= static_cast<uint16_t>(index > _largestAllowed);
        return index;
    }
    uint16_t operator[](difference_type n) const { return *(*this + n); }

    StoredIndexRun& operator++() {
        _bytes += 2;
        return *this;
    }
    StoredIndexRun operator++(int) {
        StoredIndexRun before = *this;
        ++*this;
        return before;
    }
    StoredIndexRun& operator--() {
        _bytes -= 2;
        return *this;
    }
    StoredIndexRun operator--(int) {
        StoredIndexRun before = *this;
        --*this;
        return before;
    }
    StoredIndexRun& operator+=(difference_type n) {
        _bytes += 2 * n;
        return *this;
    }
    StoredIndexRun& operator-=(difference_type n) {
        _bytes -= 2 * n;
        return *this;
    }
    friend StoredIndexRun operator+(StoredIndexRun run, difference_type n) { return run += n; }
    friend StoredIndexRun operator+(difference_type n, StoredIndexRun run) { return run += n; }
    friend StoredIndexRun operator-(StoredIndexRun run, difference_type n) { return run -= n; }
    friend difference_type operator-(const StoredIndexRun& a, const StoredIndexRun& b) {
        return (a._bytes - b._bytes) / 2;
    }
    friend bool operator==(const StoredIndexRun& a, const StoredIndexRun& b) { return a._bytes == b._bytes; }
    friend bool operator!=(const StoredIndexRun& a, const StoredIndexRun& b) { return a._bytes != b._bytes; }
    friend bool operator<(const StoredIndexRun& a, const StoredIndexRun& b) { return a._bytes < b._bytes; }
    friend bool operator>(const StoredIndexRun& a, const StoredIndexRun& b) { return b < a; }
    friend bool operator<=(const StoredIndexRun& a, const StoredIndexRun& b) { return !(b < a); }
    friend bool operator>=(const StoredIndexRun& a, const StoredIndexRun& b) { return !(a < b); }

private:
    const char* _bytes;
    IndexCheck* _check;
    uint16_t _largestAllowed;
};

} // namespace tessel
