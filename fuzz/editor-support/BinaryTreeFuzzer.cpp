// The older binary layout tree: readBuffer over any image, then a walk through every accessor of every
// node, stopping at the depth walkers keep to (child offsets may point back up the tree).
#include <cstddef>
#include <cstdint>

#include "editor-support/mosaic/BinaryJsonNode.h"
#include "editor-support/mosaic/BinaryJsonReader.h"

namespace {

size_t s_visits = 0;

void walk(mosaic::BinaryJsonReader& reader, mosaic::BinaryJsonNode* node, int depth) {
    // Bounds the work of trees whose records are shared many times over.
    if (depth > mosaic::BinaryJsonReader::kMaxDepth || ++s_visits > 100000) {
        return;
    }
    volatile int type = node->getType(&reader);
    volatile char first = node->getValue(&reader)[0];
    volatile char name = node->getName(&reader)[0];
    (void)type, (void)first, (void)name;
    const int count = node->getChildNum(&reader);
    mosaic::BinaryJsonNode* children = node->getChildArray(&reader);
    for (int i = 0; children && i < count; ++i) {
        walk(reader, &children[i], depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mosaic::BinaryJsonReader reader;
    if (reader.readBuffer(data, size)) {
        s_visits = 0;
        walk(reader, reader.getRootNode(), 0);
    }
    return 0;
}
