/*
 * Pairs a malloc buffer with its size: both copy operations go through copy(), moves hand the
 * pointer over and null the source, and the only free is in clear(), which may run repeatedly
 * because it nulls the pointer.
 */
#include "base/Data.h"

#include <cstdlib>
#include <cstring>

#include "base/Log.h"

namespace tessel {

// Constant-initialised, so other globals may use it during their own start-up.
constinit const Data Data::Null;

Data::Data(const Data& other) {
    // The member initialisers have already set the buffer to null, so the clear() inside copy()
    // frees nothing here.
    copy(other._bytes, other._size);
}

Data::Data(Data&& other) noexcept : _bytes(other._bytes), _size(other._size) {
    other._bytes = nullptr;
    other._size = 0;
}

Data::~Data() {
    clear();
}

Data& Data::operator=(const Data& other) {
    if (this != &other) {
        copy(other._bytes, other._size);
    }
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    // Without this check a self-move would free the buffer and then keep nothing.
    if (this != &other) {
        clear();
        _bytes = other._bytes;
        _size = other._size;
        other._bytes = nullptr;
        other._size = 0;
    }
    return *this;
}

void Data::copy(const unsigned char* bytes, int64_t size) {
    // Copy into the new buffer before freeing the old one: the source may lie inside it.
    unsigned char* fresh = nullptr;
    if (bytes != nullptr && size > 0) {
        fresh = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
        if (fresh == nullptr) {
            log("data: cannot allocate %lld bytes for a copy", static_cast<long long>(size));
        } else {
            std::memcpy(fresh, bytes, static_cast<size_t>(size));
        }
    }
    // Runs on failure too: when the allocation fails, the old bytes are gone and the Data is null.
    clear();
    if (fresh != nullptr) {
        _bytes = fresh;
        _size = size;
    }
}

void Data::fastSet(unsigned char* bytes, int64_t size) {
    _bytes = bytes;
    _size = size;
}

void Data::clear() {
    std::free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

} // namespace tessel
