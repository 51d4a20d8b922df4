// The editor's older binary layout tree: a JSON document stored as fixed-size node records, descriptor
// tables of member names and one string pool, after an 88-byte header, the body optionally zlib-compressed.
// The reader checks the header against the image and keeps its own copy of the body; the node accessors
// (BinaryJsonNode) check every offset they follow against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace mosaic {

class BinaryJsonNode;

class BinaryJsonReader {
public:
    static constexpr size_t kHeaderSize = 88;
    /// Bodies above this are refused before anything is allocated: no layout comes near it.
    static constexpr uint32_t kMaxDataSize = 64u << 20;
    /// Walkers of the tree stop descending at this depth: child offsets may point back up the tree.
    static constexpr int kMaxDepth = 64;

    BinaryJsonReader() = default;
    ~BinaryJsonReader();

    /// Reads the image's header and inflates or copies its body. False (logged, no root) when the image is
    /// shorter than its header says, the body is larger than kMaxDataSize, the zlib stream does not
    /// inflate to exactly dataSize bytes, or the root record lies outside the body. A reader that already
    /// holds a body keeps it and returns true. The image must stay alive while the reader is used.
    bool readBuffer(const unsigned char* image, size_t imageSize);

    /// The first node record, or null before a successful readBuffer.
    BinaryJsonNode* getRootNode() const { return _root; }

    // Bound-checked views of the body for the node accessors.

    /// The text at that string-pool offset; "" when it lies outside the body.
    const char* stringAt(uint32_t poolOffset) const;
    /// The same text, writable (the "null" string quirk overwrites it); null outside the body.
    char* writableStringAt(uint32_t poolOffset);
    /// The 8-byte attribute descriptor of the member of an object kind; null when out of the body.
    const unsigned char* attributeDescriptor(int objectIndex, int attributeIndex) const;
    /// The 12-byte object descriptor; null when out of the body.
    const unsigned char* objectDescriptor(int objectIndex) const;
    /// count consecutive node records from that node-area offset; null when they do not fit the body.
    BinaryJsonNode* nodesAt(uint32_t nodeAreaOffset, size_t count) const;

    BinaryJsonReader(const BinaryJsonReader&) = delete;
    BinaryJsonReader& operator=(const BinaryJsonReader&) = delete;

private:
    // [begin, begin + length) lies inside the body.
    bool inBody(uint64_t begin, uint64_t length) const {
        return begin <= _bodySize && length <= _bodySize - begin;
    }

    const unsigned char* _header = nullptr;
    BinaryJsonNode* _root = nullptr;
    const unsigned char* _objectDescriptors = nullptr;
    // One byte longer than the body, that byte NUL: a string starting inside the body always ends.
    std::unique_ptr<unsigned char[]> _body;
    size_t _bodySize = 0;
    uint32_t _attributeAreaOffset = 0;
    uint32_t _nodeAreaOffset = 0;
    uint32_t _stringPoolOffset = 0;
};

} // namespace mosaic
