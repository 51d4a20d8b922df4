// A vector of plain values whose first few elements live inside the object: a list that is short
// almost always (a handful of entries rebuilt every frame) costs no allocation and no pointer hop to a
// separate heap block. Past the inline capacity every element moves to the heap and stays there until
// the list is cleared; the heap block is kept for the next time.
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>
#include <vector>

namespace tessel {

template <typename T, size_t InlineCapacity> class SmallVector {
    static_assert(InlineCapacity > 0);

public:
    static constexpr size_t kInlineCapacity = InlineCapacity;

    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    /// True while the elements live inside the object.
    bool isInline() const { return _size <= InlineCapacity; }

    T* data() { return isInline() ? _inline : _heap.data(); }
    const T* data() const { return isInline() ? _inline : _heap.data(); }
    T* begin() { return data(); }
    T* end() { return data() + _size; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + _size; }
    T& operator[](size_t index) { return data()[index]; }
    const T& operator[](size_t index) const { return data()[index]; }

    operator std::span<const T>() const { return {data(), _size}; }

    void push_back(const T& value) {
        // Checked here rather than on the class: a nested element type is still incomplete for traits
        // while its enclosing class is declared. Elements are copied between the two stores as values.
        static_assert(std::is_trivially_copyable_v<T> && std::is_default_constructible_v<T>);
        if (_size < InlineCapacity) {
            _inline[_size++] = value;
            return;
        }
        if (_size == InlineCapacity) {
            // The heap holds every element once the inline store is full, so data() stays contiguous.
            _heap.assign(_inline, _inline + InlineCapacity);
        }
        _heap.push_back(value);
        ++_size;
    }

    /// Drops every element; a heap block already grown is kept for reuse.
    void clear() {
        // The heap block is touched only when it holds the elements: a list that stayed inline leaves
        // the line of the heap's bookkeeping alone.
        if (_size > InlineCapacity) {
            _heap.clear();
        }
        _size = 0;
    }

private:
    size_t _size = 0;
    T _inline [InlineCapacity] {};
    // Empty while the elements are inline; otherwise exactly the _size elements.
    std::vector<T> _heap;
};

} // namespace tessel
