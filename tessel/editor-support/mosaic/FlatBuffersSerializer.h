// The reader registry: the flag the readers' resource-type functions consult, and the sprite sheets that
// the readers' XML writers collect for the layout file's sheet list.
#pragma once

#include <vector>

#include <flatbuffers/flatbuffers.h>

namespace mosaic {

class FlatBuffersSerializer {
public:
    /// The registry, made on first use and never destroyed (the readers are registered by the loader).
    static FlatBuffersSerializer* getInstance();

    /// Set by nothing in the engine; "MarkedSubImage" resources are files (not frames) when true.
    bool isSimulator = false;

    /// The sheet names written by the XML writers, in the order met.
    std::vector<flatbuffers::Offset<flatbuffers::String>> textureSheets;

    FlatBuffersSerializer(const FlatBuffersSerializer&) = delete;
    FlatBuffersSerializer& operator=(const FlatBuffersSerializer&) = delete;

private:
    FlatBuffersSerializer();
};

} // namespace mosaic
