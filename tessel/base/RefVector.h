// An ordered container of Ref pointers that holds one reference on each element: node children, action
// lists of sequences and spawns, the director's scene stack. Main thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Macros.h"
#include "base/Ref.h"

namespace tessel {

/// T is a pointer to a class derived from Ref. Null elements are refused (a caller error). Iterators and
/// references follow std::vector's rules: adding or erasing elements invalidates them.
template <class T> class RefVector {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    RefVector() = default;

    /// An empty container with room for `capacity` elements.
    explicit RefVector(size_t capacity) { _data.reserve(capacity); }

    /// A copy holding its own reference on every element.
    RefVector(const RefVector& other) : _data(other._data) { retainAll(); }

    RefVector(RefVector&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }

    RefVector& operator=(const RefVector& other) {
        if (this != &other) {
            // Retain the new elements before releasing the old: the two may share elements.
            std::vector<T> old = std::move(_data);
            _data = other._data;
            retainAll();
            releaseAll(old);
        }
        return *this;
    }

    RefVector& operator=(RefVector&& other) noexcept {
        if (this != &other) {
            std::vector<T> old = std::move(_data);
            _data = std::move(other._data);
            other._data.clear();
            releaseAll(old);
        }
        return *this;
    }

    /// Releases every element.
    ~RefVector() { clear(); }

    /// Makes room for exactly n elements when there is room for fewer; never shrinks.
    void reserve(size_t n) { _data.reserve(n); }
    size_t capacity() const { return _data.capacity(); }
    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    size_t maxSize() const { return _data.max_size(); }

    /// The index of the first element that is this object, or -1.
    std::ptrdiff_t getIndex(T object) const {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : it - _data.begin();
    }

    /// The first position holding the object, or end().
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }

    bool contains(T object) const { return find(object) != _data.end(); }

    /// The element at the index; an index past the end is a caller error.
    T at(size_t index) const {
        TS_ASSERT(index < _data.size(), "RefVector::at(%zu) on %zu elements", index, _data.size());
        return _data[index];
    }
    /// The first and last elements; asking an empty container is a caller error.
    T front() const {
        TS_ASSERT(!_data.empty(), "RefVector::front() on an empty container");
        return _data.front();
    }
    T back() const {
        TS_ASSERT(!_data.empty(), "RefVector::back() on an empty container");
        return _data.back();
    }

    /// Same elements in the same order.
    bool equals(const RefVector& other) const { return _data == other._data; }

    /// Appends the object and retains it.
    void pushBack(T object) {
        TS_ASSERT(object != nullptr, "RefVector::pushBack(nullptr)");
        _data.push_back(object);
        retainOne(object);
    }

    /// Appends every element of the other container, retaining each.
    void pushBack(const RefVector& other) {
        if (&other == this) {
            const RefVector copy(other);
            pushBack(copy);
            return;
        }
        _data.reserve(_data.size() + other._data.size());
        for (T object : other._data) {
            pushBack(object);
        }
    }

    /// Inserts the object before the index (size() appends) and retains it.
    void insert(size_t index, T object) {
        TS_ASSERT(object != nullptr, "RefVector::insert(nullptr)");
        TS_ASSERT(index <= _data.size(), "RefVector::insert at %zu on %zu elements", index, _data.size());
        _data.insert(_data.begin() + static_cast<std::ptrdiff_t>(index), object);
        retainOne(object);
    }

    /// Removes and releases the last element.
    void popBack() {
        TS_ASSERT(!_data.empty(), "RefVector::popBack() on an empty container");
        T last = _data.back();
        _data.pop_back();
        releaseOne(last);
    }

    /// Removes the first element that is the object (or every one, when asked) and releases it; an
    /// object that is not held changes nothing.
    void eraseObject(T object, bool removeAll = false) {
        if (removeAll) {
            const auto held = static_cast<size_t>(std::count(_data.begin(), _data.end(), object));
            if (held == 0) {
                return;
            }
            _data.erase(std::remove(_data.begin(), _data.end(), object), _data.end());
            for (size_t i = 0; i < held; ++i) {
                releaseOne(object);
            }
            return;
        }
        auto it = find(object);
        if (it != _data.end()) {
            erase(it);
        }
    }

    /// Removes the element at the position and releases it; the tail moves down one place. Returns the
    /// position of the element that followed it.
    iterator erase(iterator position) {
        T object = *position;
        // Take the element out before the release: its destructor may reach back into this container.
        const std::ptrdiff_t index = position - _data.begin();
        _data.erase(position);
        releaseOne(object);
        return _data.begin() + index;
    }

    /// Removes and releases the elements in [first, last).
    iterator erase(iterator first, iterator last) {
        const std::ptrdiff_t index = first - _data.begin();
        std::vector<T> removed(first, last);
        _data.erase(first, last);
        releaseAll(removed);
        return _data.begin() + index;
    }

    /// Removes and releases the element at the index.
    iterator erase(size_t index) {
        TS_ASSERT(index < _data.size(), "RefVector::erase(%zu) on %zu elements", index, _data.size());
        return erase(_data.begin() + static_cast<std::ptrdiff_t>(index));
    }

    /// Releases every element and empties the container; the capacity stays.
    void clear() {
        if (_data.empty()) {
            return;
        }
        // Empty first, release after: a destructor run by a release may look at this container.
        std::vector<T> old;
        old.swap(_data);
        releaseAll(old);
        // Keep the storage for the next fill, unless a release added elements meanwhile.
        if (_data.empty()) {
            old.clear();
            _data.swap(old);
        }
    }

    /// Exchanges the places of two held objects.
    void swap(T first, T second) {
        const std::ptrdiff_t a = getIndex(first);
        const std::ptrdiff_t b = getIndex(second);
        TS_ASSERT(a >= 0 && b >= 0, "RefVector::swap of an object that is not held");
        if (a >= 0 && b >= 0) {
            std::swap(_data[static_cast<size_t>(a)], _data[static_cast<size_t>(b)]);
        }
    }

    /// Exchanges the elements at two indices.
    void swap(size_t first, size_t second) {
        TS_ASSERT(first < _data.size() && second < _data.size(), "RefVector::swap(%zu, %zu) on %zu elements",
                  first, second, _data.size());
        std::swap(_data[first], _data[second]);
    }

    /// Puts the object at the index, retaining it and releasing the element it replaces.
    void replace(size_t index, T object) {
        TS_ASSERT(object != nullptr, "RefVector::replace with nullptr");
        TS_ASSERT(index < _data.size(), "RefVector::replace(%zu) on %zu elements", index, _data.size());
        T old = _data[index];
        retainOne(object);
        _data[index] = object;
        releaseOne(old);
    }

    void reverse() { std::reverse(_data.begin(), _data.end()); }
    void shrinkToFit() { _data.shrink_to_fit(); }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rend() const { return _data.rend(); }

private:
    // Through Ref* so that the container can be declared (not used) with an incomplete T.
    static void retainOne(T object) { static_cast<Ref*>(object)->retain(); }
    static void releaseOne(T object) { static_cast<Ref*>(object)->release(); }
    void retainAll() {
        for (T object : _data) {
            retainOne(object);
        }
    }
    static void releaseAll(const std::vector<T>& objects) {
        for (T object : objects) {
            releaseOne(object);
        }
    }

    std::vector<T> _data;
};

} // namespace tessel
