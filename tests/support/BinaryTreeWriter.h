// Writes images of the older binary layout tree for tests: descriptors, node records and a string pool
// laid out as the format stores them, behind the 88-byte header, optionally zlib-compressed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::test {

class BinaryTreeWriter {
public:
    struct Record {
        int16_t objectIndex = -1;
        int16_t attributeIndex = -1;
        uint8_t childCount = 0;
        uint32_t valueOffset = 0;
        uint32_t childrenOffset = 0; // from the node area, or a name's pool offset
    };

    /// Adds a text to the pool; returns its pool offset.
    uint32_t string(const std::string& text);
    /// Adds an object kind with its members (type letter, name); returns its index.
    int objectKind(const std::string& name, const std::vector<std::pair<char, std::string>>& members);
    /// Adds a node record; returns its offset from the node area (records are 16 bytes).
    uint32_t record(const Record& record);

    /// The image: the header giving the areas as laid out here, then the body (zlib stream or plain).
    std::vector<unsigned char> image(bool compressed) const;
    /// The body alone, as the reader holds it.
    std::vector<unsigned char> body() const;

private:
    std::vector<unsigned char> _objects;    // 12-byte descriptors
    std::vector<unsigned char> _attributes; // 8-byte descriptors
    std::vector<unsigned char> _nodes;      // 16-byte records
    std::vector<unsigned char> _pool;
};

/// The header fields of an image, for corrupting them in place.
enum : size_t {
    kBinaryDataSize = 64,
    kBinaryCompressedSize = 68,
    kBinaryAttributeArea = 76,
    kBinaryNodeArea = 80,
    kBinaryStringPool = 84,
};
void putU32(std::vector<unsigned char>& bytes, size_t at, uint32_t value);

} // namespace tessel::test
