// A run of records stored at a fixed stride in a model file's bytes, read as values of type T: a random
// access iterator, so that a list is built from the bytes in one pass (its size known up front, nothing
// filled with defaults first). The bytes may sit at any offset; the caller checks that the run lies inside
// them before building from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "3d/AnimationClipData.h"

namespace tessel {

inline float storedFloat(const char* bytes) {
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

/// How a record reads as T: a plain value stored at the record's start (the offset is not used), or a key
/// frame whose time starts the record and whose value lies `offset` bytes into it.
template <typename T> T storedValue(const char* record, size_t /*offset*/) {
    T value;
    std::memcpy(&value, record, sizeof value);
    return value;
}

template <> inline QuatKeyFrame storedValue<QuatKeyFrame>(const char* record, size_t offset) {
    const char* value = record + offset;
    return {storedFloat(record), Quaternion(storedFloat(value), storedFloat(value + 4),
                                            storedFloat(value + 8), storedFloat(value + 12))};
}

template <> inline Vec3KeyFrame storedValue<Vec3KeyFrame>(const char* record, size_t offset) {
    const char* value = record + offset;
    return {storedFloat(record), Vec3(storedFloat(value), storedFloat(value + 4), storedFloat(value + 8))};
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

} // namespace tessel
