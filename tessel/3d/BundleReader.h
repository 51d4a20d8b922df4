// A read cursor over borrowed bytes: the binary model bundle's reader. The owner of the bytes keeps them
// alive while the cursor is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/Ref.h"

namespace tessel {

struct Mat4;

class BundleReader : public Ref {
public:
    /// An empty reader: every read gives nothing.
    BundleReader() = default;
    ~BundleReader() override = default;

    /// Points the reader at the bytes, position 0. The bytes are not copied.
    void init(const char* buffer, int64_t length);

    /// Copies up to `count` items of `size` bytes. All of them when the bytes are there; otherwise the
    /// whole items left and then the tail of a partial one, moving to the end: the result counts the
    /// partial item as read (whole items + 1). 0 when there is no buffer or no byte is left. Callers that
    /// need whole fields use readValue / the checked readers below.
    size_t read(void* destination, size_t size, size_t count);

    /// Origin 0 from the start, 1 from the current position, 2 from the end. False for another origin
    /// or when there is no buffer. The position is not bounded: past the end, every read gives 0.
    bool seek(int64_t offset, int origin);

    int64_t tell() const { return _position; }
    int64_t length() const { return _lengthInBytes; }
    /// Bytes between the position and the end; 0 at or past the end.
    int64_t bytesLeft() const {
        return _buffer == nullptr || _position < 0 || _position >= _lengthInBytes
                   ? 0
                   : _lengthInBytes - _position;
    }
    bool eof() const { return bytesLeft() == 0; }

    /// The uint32 byte count, then that many bytes. Empty when the count cannot be read, is 0 or is
    /// larger than what is left (the position then stays just after the count word).
    std::string readString();
    /// As readString, but false when the count word or the bytes are cut short; true for a real empty
    /// string.
    bool readString(std::string* outText);

    /// 16 floats; true when all 16 were there.
    bool readMatrix(Mat4* outMatrix);
    bool readMatrix(float* outMatrix);

    /// One whole value of a plain type: false (nothing read) when fewer bytes than its size are left.
    template <typename T> bool readValue(T* outValue) {
        if (bytesLeft() < static_cast<int64_t>(sizeof(T))) {
            return false;
        }
        std::memcpy(outValue, _buffer + _position, sizeof(T));
        _position += static_cast<int64_t>(sizeof(T));
        return true;
    }

    /// The bytes at the position, valid while the buffer lives; null when none are left. Lets callers
    /// copy a checked run of values in one pass.
    const char* current() const { return bytesLeft() > 0 ? _buffer + _position : nullptr; }

    /// Whether `count` items of at least `minItemBytes` each can still follow: checked before anything
    /// is sized by a count read from the file.
    bool canHold(uint64_t count, uint64_t minItemBytes) const;

private:
    int64_t _position = 0;
    int64_t _lengthInBytes = 0;
    const char* _buffer = nullptr;
};

} // namespace tessel
