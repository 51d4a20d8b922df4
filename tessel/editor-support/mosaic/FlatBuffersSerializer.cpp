#include "editor-support/mosaic/FlatBuffersSerializer.h"

#include "editor-support/mosaic/LytLoader.h"

namespace mosaic {

FlatBuffersSerializer* FlatBuffersSerializer::getInstance() {
    static FlatBuffersSerializer* s_instance = new FlatBuffersSerializer();
    return s_instance;
}

FlatBuffersSerializer::FlatBuffersSerializer() {
    tessel::LytLoader::registerEngineReaders();
}

} // namespace mosaic
