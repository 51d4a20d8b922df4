/*
 * Assembles a binary layout tree image from four byte areas that grow separately: kinds,
 * attributes, nodes and strings. Methods that add a string or a record return its offset within
 * its own area, so strings may be added between records without moving them. The image joins the
 * areas behind a header that says where they start.
 */
#include "support/BinaryTreeWriter.h"

#include <cstring>

#include <zlib.h>

namespace tessel::test {

namespace {
void append(std::vector<unsigned char>& bytes, const void* data, size_t size) {
    const auto* begin = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
}
void appendU32(std::vector<unsigned char>& bytes, uint32_t value) {
    // Copies the value in the machine's own byte order.
    append(bytes, &value, sizeof value);
}
} // namespace

void putU32(std::vector<unsigned char>& bytes, size_t at, uint32_t value) {
    // Overwrites in place and does not grow the vector, so the four bytes from `at` must already
    // exist.
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

uint32_t BinaryTreeWriter::string(const std::string& text) {
    const auto offset = static_cast<uint32_t>(_pool.size());
    // The extra byte is the terminating zero. After "ab" at offset 0 the next text starts at 3.
    append(_pool, text.c_str(), text.size() + 1);
    return offset;
}

int BinaryTreeWriter::objectKind(const std::string& name,
                                 const std::vector<std::pair<char, std::string>>& members) {
    // A kind takes 12 bytes, three 32-bit values, so with 24 bytes present the new kind has index
    // 2.
    const int index = static_cast<int>(_objects.size() / 12);
    appendU32(_objects, 0);
    appendU32(_objects, string(name));
    // Taken before the loop appends, so it is the offset of this kind's first attribute.
    appendU32(_objects, static_cast<uint32_t>(_attributes.size()));
    for (const auto& [letter, member] : members) {
        const unsigned char head[4] = {static_cast<unsigned char>(letter), 0, 0, 0};
        append(_attributes, head, sizeof head);
        appendU32(_attributes, string(member));
    }
    return index;
}

uint32_t BinaryTreeWriter::record(const Record& r) {
    const auto offset = static_cast<uint32_t>(_nodes.size());
    append(_nodes, &r.objectIndex, 2);
    append(_nodes, &r.attributeIndex, 2);
    const unsigned char count[4] = {r.childCount, 0, 0, 0};
    append(_nodes, count, sizeof count);
    appendU32(_nodes, r.valueOffset);
    appendU32(_nodes, r.childrenOffset);
    return offset;
}

std::vector<unsigned char> BinaryTreeWriter::body() const {
    // The order of the areas must agree with the start offsets that image() puts in the header.
    std::vector<unsigned char> body = _objects;
    body.insert(body.end(), _attributes.begin(), _attributes.end());
    body.insert(body.end(), _nodes.begin(), _nodes.end());
    body.insert(body.end(), _pool.begin(), _pool.end());
    return body;
}

std::vector<unsigned char> BinaryTreeWriter::image(bool compressed) const {
    const std::vector<unsigned char> plain = body();
    std::vector<unsigned char> stored = plain;
    if (compressed) {
        // compressBound gives the largest size the result can have; compress then sets `size` to
        // the length it used, and the second resize drops the rest.
        uLongf size = compressBound(static_cast<uLong>(plain.size()));
        stored.resize(size);
        compress(stored.data(), &size, plain.data(), static_cast<uLong>(plain.size()));
        stored.resize(size);
    }
    std::vector<unsigned char> image(88 + stored.size(), 0);
    // Keeps memcpy from being handed the possibly null pointer of an empty vector.
    if (!stored.empty()) {
        std::memcpy(image.data() + 88, stored.data(), stored.size());
    }
    putU32(image, kBinaryDataSize, static_cast<uint32_t>(plain.size()));
    // The data size above is the length before compression. A 0 here marks a body stored as it is.
    putU32(image, kBinaryCompressedSize, compressed ? static_cast<uint32_t>(stored.size()) : 0);
    // Area starts count from the beginning of the uncompressed body, not of the image. With 24
    // bytes of kinds, 40 of attributes and 48 of nodes they are 24, 64 and 112.
    putU32(image, kBinaryAttributeArea, static_cast<uint32_t>(_objects.size()));
    putU32(image, kBinaryNodeArea, static_cast<uint32_t>(_objects.size() + _attributes.size()));
    putU32(image, kBinaryStringPool,
           static_cast<uint32_t>(_objects.size() + _attributes.size() + _nodes.size()));
    return image;
}

} // namespace tessel::test
