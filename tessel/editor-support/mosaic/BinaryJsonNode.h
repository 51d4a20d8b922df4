// One 16-byte node record of the binary layout tree, read in place in its reader's body:
//   0  int16  object index (negative: none)     4  uint8  child count (or type code, see getType)
//   2  int16  attribute index (negative: none)  8  uint32 value offset into the string pool
//                                               12 uint32 first child offset from the node area
//                                                         (or the member name's pool offset)
#pragma once

#include <cstdint>

namespace mosaic {

class BinaryJsonReader;

class BinaryJsonNode {
public:
    static constexpr int kRecordSize = 16;

    // The type codes of getType that its callers test.
    static constexpr int kTypeFalse = 1;
    static constexpr int kTypeTrue = 2;
    static constexpr int kTypeObject = 3;
    static constexpr int kTypeArray = 4;
    static constexpr int kTypeString = 5;

    /// The JSON type code: 0 null, 1 false, 2 true, 3 object, 4 array, 5 string, 6 number. A boolean's
    /// value text decides it: a text starting with '0' is false, any other true.
    int getType(BinaryJsonReader* reader) const;
    /// The value text; "" when it lies outside the body. A string member whose text is "null" is emptied
    /// in the body, so it reads as "" from then on.
    const char* getValue(BinaryJsonReader* reader) const;
    /// The member or object kind name; "" when it lies outside the body.
    const char* getName(BinaryJsonReader* reader) const;
    /// The child count; 0 when the children would lie outside the body.
    int getChildNum(BinaryJsonReader* reader) const;
    /// The first child record, or null when there are none; child i is getChildArray(reader)[i].
    BinaryJsonNode* getChildArray(BinaryJsonReader* reader) const;

    BinaryJsonNode() = delete;

private:
    int16_t objectIndex() const;
    int16_t attributeIndex() const;
    uint8_t childCountByte() const;
    uint32_t valueOffset() const;
    uint32_t childrenOffset() const;
    int rawType(const BinaryJsonReader* reader) const;

    // The record as stored; byte-aligned, so records may sit at any offset of the body.
    unsigned char _record[kRecordSize];
};

static_assert(sizeof(BinaryJsonNode) == BinaryJsonNode::kRecordSize, "node records are indexed as an array");

} // namespace mosaic
