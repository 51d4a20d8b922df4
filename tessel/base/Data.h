// An owned byte buffer: the result of every whole-file read.
#pragma once

#include <cstdint>

namespace tessel {

/// Exclusively owns a buffer allocated with malloc and frees it with free. Null when it holds no bytes.
/// Not reference counted; copies are deep. One thread at a time.
class Data {
public:
    /// The shared empty value for functions that return a Data by reference when they have nothing.
    static const Data Null;

    /// Null, size 0.
    constexpr Data() = default;
    /// A deep copy of the other's bytes.
    Data(const Data& other);
    /// Takes the other's buffer; the other is left null.
    Data(Data&& other) noexcept;
    ~Data();

    /// Replaces the bytes with a deep copy of the other's.
    Data& operator=(const Data& other);
    /// Frees the held buffer and takes the other's; the other is left null.
    Data& operator=(Data&& other) noexcept;

    /// The buffer, or null when empty.
    unsigned char* getBytes() const { return _bytes; }

    /// The number of bytes; 0 when empty.
    int64_t getSize() const { return _size; }

    /// Replaces the content with a copy of size bytes. A size of 0 or less, or a null source, leaves the
    /// Data null. The source may point into this Data's own buffer.
    void copy(const unsigned char* bytes, int64_t size);

    /// Takes ownership of a buffer the caller allocated with malloc, without copying. It does NOT free a
    /// buffer already held: call it on an empty Data, or use fastSet(nullptr, 0) to give up a buffer the
    /// caller has taken over.
    void fastSet(unsigned char* bytes, int64_t size);

    /// Frees the buffer; the Data is null afterwards.
    void clear();

    /// Whether there is no buffer or no byte.
    bool isNull() const { return _bytes == nullptr || _size == 0; }

private:
    unsigned char* _bytes = nullptr;
    int64_t _size = 0;
};

} // namespace tessel
