/*
 * Creates the one registry on the first getInstance call and hands later callers the same object.
 */
#include "editor-support/mosaic/FlatBuffersSerializer.h"

namespace mosaic {

FlatBuffersSerializer* FlatBuffersSerializer::getInstance() {
    static FlatBuffersSerializer* s_instance = new FlatBuffersSerializer();
    return s_instance;
}

FlatBuffersSerializer::FlatBuffersSerializer() = default;

} // namespace mosaic
