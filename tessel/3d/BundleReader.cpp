/*
 * Walks a position over bytes it does not own, copying values out and moving on. Reads measure
 * what is left through bytesLeft(), which is 0 for a null buffer or a position outside the bytes,
 * so seek() can accept a target out of range. Until init() supplies a buffer, reads give nothing.
 */
#include "3d/BundleReader.h"

#include <cstring>

#include "math/Mat4.h"

namespace tessel {

void BundleReader::init(const char* buffer, int64_t length) {
    _buffer = buffer;
    _lengthInBytes = buffer != nullptr && length > 0 ? length : 0;
    _position = 0;
}

size_t BundleReader::read(void* destination, size_t size, size_t count) {
    const int64_t left = bytesLeft();
    if (left == 0 || size == 0 || count == 0) {
        return 0;
    }
    const auto available = static_cast<uint64_t>(left);
    const uint64_t wholeItems = available / size;
    // size * count cannot overflow in this branch, as it is at most the bytes available.
    if (wholeItems >= count) {
        std::memcpy(destination, _buffer + _position, size * count);
        _position += static_cast<int64_t>(size * count);
        return count;
    }
    // Fewer bytes than asked: what is left is copied, and a partial item counts as one.
    std::memcpy(destination, _buffer + _position, available);
    _position = _lengthInBytes;
    // With 10 bytes left, asking for 3 items of 4 bytes gives 2 + 1 = 3, the same result as a full
    // read.
    return static_cast<size_t>(wholeItems) + (available % size != 0 ? 1 : 0);
}

bool BundleReader::seek(int64_t offset, int origin) {
    if (_buffer == nullptr) {
        return false;
    }
    switch (origin) {
    case 0:
        _position = offset;
        return true;
    case 1:
        _position += offset;
        return true;
    case 2:
        _position = _lengthInBytes + offset;
        return true;
    default:
        return false;
    }
}

std::string BundleReader::readString() {
    std::string text;
    readString(&text);
    return text;
}

bool BundleReader::readString(std::string* outText) {
    outText->clear();
    uint32_t byteCount = 0;
    if (!readValue(&byteCount)) {
        return false;
    }
    if (byteCount == 0) {
        return true;
    }
    if (static_cast<uint64_t>(byteCount) > static_cast<uint64_t>(bytesLeft())) {
        return false;
    }
    outText->assign(_buffer + _position, byteCount);
    _position += byteCount;
    return true;
}

bool BundleReader::readMatrix(float* outMatrix) {
    // Checked first because read() counts a partial item: 62 bytes would give 15 + 1 = 16 and pass
    // the test below.
    if (bytesLeft() < 16 * static_cast<int64_t>(sizeof(float))) {
        return false;
    }
    return read(outMatrix, sizeof(float), 16) == 16;
}

bool BundleReader::readMatrix(Mat4* outMatrix) {
    return readMatrix(outMatrix->m);
}

bool BundleReader::canHold(uint64_t count, uint64_t minItemBytes) const {
    if (count == 0) {
        return true;
    }
    const auto left = static_cast<uint64_t>(bytesLeft());
    // Dividing avoids the overflow a huge count could cause in a product: 100 bytes hold 8 items
    // of 12.
    return minItemBytes == 0 ? count <= left : count <= left / minItemBytes;
}

} // namespace tessel
