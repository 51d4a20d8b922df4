/*
 * Unpacks a binary layout image into a private body buffer and turns the file's offsets into
 * pointers within it. readBuffer has to succeed first: until then the root is null and the lookups
 * give "" or null. After that, each lookup adds a stored offset to its area's start and tests the
 * result against the body size before handing out a pointer. Those pointers share the one buffer,
 * so they last only as long as the reader.
 */
#include "editor-support/mosaic/BinaryJsonReader.h"

#include <cstring>

#include <zlib.h>

#include "base/Log.h"
#include "base/Macros.h"
#include "editor-support/mosaic/BinaryJsonNode.h"

namespace mosaic {

namespace {

// Little-endian like the files; the engine's hosts are little-endian too.
uint32_t readU32(const unsigned char* bytes) {
    // Copied bytewise because the image and the body give no alignment guarantee for a 32-bit
    // load.
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

constexpr size_t kObjectDescriptorSize = 12;
constexpr size_t kAttributeDescriptorSize = 8;

} // namespace

BinaryJsonReader::~BinaryJsonReader() = default;

// Works on locals and sets the members only after the last check, so a failed call leaves the
// reader empty and it can be tried again with another image.
bool BinaryJsonReader::readBuffer(const unsigned char* image, size_t imageSize) {
    if (_body) {
        return true;
    }
    TS_FAIL_IF(!image || imageSize < kHeaderSize, false,
               "binary layout: image of %zu bytes is shorter than its header", imageSize);
    const uint32_t dataSize = readU32(image + 64);
    const uint32_t compressedSize = readU32(image + 68);
    const uint32_t attributeAreaOffset = readU32(image + 76);
    const uint32_t nodeAreaOffset = readU32(image + 80);
    const uint32_t stringPoolOffset = readU32(image + 84);
    TS_FAIL_IF(dataSize > kMaxDataSize, false, "binary layout: body of %u bytes is above the limit of %u",
               dataSize, kMaxDataSize);
    // A compressed size of 0 marks a body stored as it is, so dataSize then tells how many bytes
    // follow the header.
    const size_t stored = compressedSize != 0 ? compressedSize : dataSize;
    // The subtraction cannot wrap, because the image was found above to hold at least a header.
    TS_FAIL_IF(stored > imageSize - kHeaderSize, false,
               "binary layout: header gives a body of %zu bytes, the image holds %zu after its header",
               stored, imageSize - kHeaderSize);

    // The extra byte holds the closing NUL.
    std::unique_ptr<unsigned char[]> body(new (std::nothrow) unsigned char[size_t(dataSize) + 1]);
    TS_FAIL_IF(!body, false, "binary layout: no memory for a body of %u bytes", dataSize);
    if (compressedSize != 0) {
        // In: the room in the buffer. Out: the bytes written, which must match the header exactly.
        uLongf inflated = dataSize;
        const int status = uncompress(body.get(), &inflated, image + kHeaderSize, compressedSize);
        TS_FAIL_IF(status != Z_OK || inflated != dataSize, false,
                   "binary layout: body does not inflate to %u bytes (zlib status %d, %lu bytes)", dataSize,
                   status, static_cast<unsigned long>(inflated));
    } else if (dataSize != 0) {
        std::memcpy(body.get(), image + kHeaderSize, dataSize);
    }
    body[dataSize] = 0;

    // Summed in 64 bits so that a huge offset cannot wrap. With a body of 100 bytes, a root at 84
    // fits (84 + 16 = 100) and one at 85 does not; an empty body always fails here.
    const bool rootFits = uint64_t(nodeAreaOffset) + BinaryJsonNode::kRecordSize <= dataSize;
    TS_FAIL_IF(!rootFits || attributeAreaOffset > dataSize || stringPoolOffset > dataSize, false,
               "binary layout: areas (attributes %u, nodes %u, strings %u) outside a body of %u bytes",
               attributeAreaOffset, nodeAreaOffset, stringPoolOffset, dataSize);

    _header = image;
    _body = std::move(body);
    _bodySize = dataSize;
    _attributeAreaOffset = attributeAreaOffset;
    _nodeAreaOffset = nodeAreaOffset;
    _stringPoolOffset = stringPoolOffset;
    // The object descriptors have no offset in the header: they start at the body's first byte.
    _objectDescriptors = _body.get();
    _root = reinterpret_cast<BinaryJsonNode*>(_body.get() + nodeAreaOffset);
    return true;
}

const char* BinaryJsonReader::stringAt(uint32_t poolOffset) const {
    const uint64_t begin = uint64_t(_stringPoolOffset) + poolOffset;
    // The sentinel byte after the body ends a string that starts on the body's last byte.
    if (!_body || begin > _bodySize) {
        return "";
    }
    return reinterpret_cast<const char*>(_body.get() + begin);
}

char* BinaryJsonReader::writableStringAt(uint32_t poolOffset) {
    const uint64_t begin = uint64_t(_stringPoolOffset) + poolOffset;
    // Stricter than stringAt: the closing NUL itself is never given out for writing.
    if (!_body || begin >= _bodySize) {
        return nullptr;
    }
    return reinterpret_cast<char*>(_body.get() + begin);
}

const unsigned char* BinaryJsonReader::objectDescriptor(int objectIndex) const {
    const uint64_t begin = uint64_t(objectIndex) * kObjectDescriptorSize;
    if (!_body || objectIndex < 0 || !inBody(begin, kObjectDescriptorSize)) {
        return nullptr;
    }
    return _objectDescriptors + begin;
}

const unsigned char* BinaryJsonReader::attributeDescriptor(int objectIndex, int attributeIndex) const {
    const unsigned char* object = objectDescriptor(objectIndex);
    if (!object || attributeIndex < 0) {
        return nullptr;
    }
    // For an attribute area at 100, an object whose own offset is 16 and member 2, this gives 100
    // + 16 + 2 * 8 = 132.
    const uint64_t begin = uint64_t(_attributeAreaOffset) + readU32(object + 8) +
                           uint64_t(attributeIndex) * kAttributeDescriptorSize;
    if (!inBody(begin, kAttributeDescriptorSize)) {
        return nullptr;
    }
    return _body.get() + begin;
}

BinaryJsonNode* BinaryJsonReader::nodesAt(uint32_t nodeAreaOffset, size_t count) const {
    const uint64_t begin = uint64_t(_nodeAreaOffset) + nodeAreaOffset;
    // The whole run is checked at once, so a caller may index any of the count records without a
    // further test.
    if (!_body || count == 0 || !inBody(begin, uint64_t(count) * BinaryJsonNode::kRecordSize)) {
        return nullptr;
    }
    return reinterpret_cast<BinaryJsonNode*>(_body.get() + begin);
}

} // namespace mosaic
