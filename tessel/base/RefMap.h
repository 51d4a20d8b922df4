// A hashed map from keys to Ref pointers that holds one reference on each value: the armature data
// tables by name, the bones of an armature. Its iteration order is not specified. Main thread only.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Macros.h"
#include "base/Ref.h"

namespace tessel {

/// V is a pointer to a class derived from Ref. Null values are refused (a caller error).
template <class K, class V> class RefMap {
public:
    using Storage = std::unordered_map<K, V>;
    using iterator = typename Storage::iterator;
    using const_iterator = typename Storage::const_iterator;

    RefMap() = default;

    /// A copy holding its own reference on every value.
    RefMap(const RefMap& other) : _data(other._data) {
        for (auto& entry : _data) {
            entry.second->retain();
        }
    }

    RefMap(RefMap&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }

    RefMap& operator=(const RefMap& other) {
        if (this != &other) {
            // Retain the new values before releasing the old: the two may share values.
            Storage old = std::move(_data);
            _data = other._data;
            for (auto& entry : _data) {
                entry.second->retain();
            }
            releaseAll(old);
        }
        return *this;
    }

    RefMap& operator=(RefMap&& other) noexcept {
        if (this != &other) {
            Storage old = std::move(_data);
            _data = std::move(other._data);
            other._data.clear();
            releaseAll(old);
        }
        return *this;
    }

    /// Releases every value.
    ~RefMap() { clear(); }

    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }

    /// Stores the object under the key and retains it; a value stored there before is released after
    /// the new one is retained, so inserting the stored object again keeps it alive.
    void insert(const K& key, V object) {
        TS_ASSERT(object != nullptr, "RefMap::insert(nullptr)");
        object->retain();
        auto [it, inserted] = _data.try_emplace(key, object);
        if (!inserted) {
            V old = it->second;
            it->second = object;
            old->release();
        }
    }

    /// The object stored under the key, or null.
    V at(const K& key) const {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }

    bool contains(const K& key) const { return _data.find(key) != _data.end(); }

    const_iterator find(const K& key) const { return _data.find(key); }
    iterator find(const K& key) { return _data.find(key); }

    /// Removes and releases the value under the key; nothing when absent. Returns the count removed.
    size_t erase(const K& key) {
        auto it = _data.find(key);
        if (it == _data.end()) {
            return 0;
        }
        V object = it->second;
        // Out of the map before the release: the object's destructor may look the key up.
        _data.erase(it);
        object->release();
        return 1;
    }

    /// Removes the entry at the position and releases its value; returns the position after it.
    iterator erase(const_iterator position) {
        V object = position->second;
        iterator next = _data.erase(position);
        object->release();
        return next;
    }

    /// The keys, in iteration order.
    std::vector<K> keys() const {
        std::vector<K> out;
        out.reserve(_data.size());
        for (const auto& entry : _data) {
            out.push_back(entry.first);
        }
        return out;
    }

    /// Releases every value and empties the map.
    void clear() {
        if (_data.empty()) {
            return;
        }
        Storage old;
        old.swap(_data);
        releaseAll(old);
    }

    void reserve(size_t count) { _data.reserve(count); }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }

private:
    static void releaseAll(Storage& values) {
        for (auto& entry : values) {
            entry.second->release();
        }
    }

    Storage _data;
};

} // namespace tessel
