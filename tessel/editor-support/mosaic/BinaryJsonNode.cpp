/*
 * Reads one node of the binary layout tree straight from its fixed record. Two 16-bit indexes at
 * the start decide what the node is, a negative one meaning none, and the other fields are read in
 * that light. Names, values, descriptors and children are fetched through the reader with offsets
 * and indexes from the record, so calls need the reader the node belongs to.
 */
#include "editor-support/mosaic/BinaryJsonNode.h"

#include <cstring>

#include "editor-support/mosaic/BinaryJsonReader.h"

namespace mosaic {

namespace {

// Copying the bytes avoids an unaligned read; the value is taken in the machine's own byte order.
template <class T> T readAt(const unsigned char* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
} // namespace

int16_t BinaryJsonNode::objectIndex() const {
    return readAt<int16_t>(_record);
}
int16_t BinaryJsonNode::attributeIndex() const {
    return readAt<int16_t>(_record + 2);
}
uint8_t BinaryJsonNode::childCountByte() const {
    return _record[4];
}
uint32_t BinaryJsonNode::valueOffset() const {
    return readAt<uint32_t>(_record + 8);
}
uint32_t BinaryJsonNode::childrenOffset() const {
    return readAt<uint32_t>(_record + 12);
}

int BinaryJsonNode::rawType(const BinaryJsonReader* reader) const {
    const bool hasObject = objectIndex() >= 0;
    const bool hasAttribute = attributeIndex() >= 0;
    if (hasObject && hasAttribute) {
        // The type is a letter counted from 'N': 'N' gives 0 and 'P' gives 2.
        const unsigned char* descriptor = reader->attributeDescriptor(objectIndex(), attributeIndex());
        // A descriptor outside the body: nothing is known of the member, so it reads as null.
        return descriptor ? static_cast<signed char>(descriptor[0]) - 'N' : 0;
    }
    if (hasObject) {
        return kTypeObject;
    }
    // With an attribute index alone, the count byte holds the type instead of a child count.
    return hasAttribute ? childCountByte() : kTypeArray;
}

int BinaryJsonNode::getType(BinaryJsonReader* reader) const {
    const int type = rawType(reader);
    if (type == kTypeFalse || type == kTypeTrue) {
        // The raw type only tells that this is a boolean; a text starting with '0' makes it false,
        // anything else true.
        return reader->stringAt(valueOffset())[0] == '0' ? kTypeFalse : kTypeTrue;
    }
    return type;
}

const char* BinaryJsonNode::getValue(BinaryJsonReader* reader) const {
    char* text = reader->writableStringAt(valueOffset());
    if (!text) {
        return "";
    }
    if (std::strcmp(text, "null") == 0 && rawType(reader) == kTypeString) {
        // Overwrites the reader's text, so later reads at this offset find an empty string too.
        text[0] = '\0';
    }
    return text;
}

const char* BinaryJsonNode::getName(BinaryJsonReader* reader) const {
    const bool hasObject = objectIndex() >= 0;
    const bool hasAttribute = attributeIndex() >= 0;
    if (hasObject && hasAttribute) {
        const unsigned char* descriptor = reader->attributeDescriptor(objectIndex(), attributeIndex());
        return descriptor ? reader->stringAt(readAt<uint32_t>(descriptor + 4)) : "";
    }
    if (hasObject) {
        // An object's own value text wins over the name in its descriptor.
        const char* value = reader->stringAt(valueOffset());
        if (value[0] != '\0') {
            return value;
        }
        const unsigned char* descriptor = reader->objectDescriptor(objectIndex());
        return descriptor ? reader->stringAt(readAt<uint32_t>(descriptor + 4)) : "";
    }
    if (hasAttribute) {
        // In such a node the children offset leads to the name.
        return reader->stringAt(childrenOffset());
    }
    return reader->stringAt(valueOffset());
}

int BinaryJsonNode::getChildNum(BinaryJsonReader* reader) const {
    // Zero when the reader yields no array, so count and array agree.
    return getChildArray(reader) ? childCountByte() : 0;
}

BinaryJsonNode* BinaryJsonNode::getChildArray(BinaryJsonReader* reader) const {
    return reader->nodesAt(childrenOffset(), childCountByte());
}

} // namespace mosaic
