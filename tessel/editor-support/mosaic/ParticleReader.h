// The reader of 2D particle nodes: a particle system from a property list, or a plain node carrying the
// common options when the file is missing, so that the layout still loads.
#pragma once

#include "base/Ref.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"

namespace mosaic {

class ParticleReader : public tessel::Ref, public NodeReaderProtocol {
public:
    /// The singleton, made on first use; registered as "ParticleReader".
    static ParticleReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    /// Writes ParticleOptions; the resource type is always 0 and the blend function always stored.
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// The blend function (particle systems only), then the common options.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// A grouped particle system from an existing file of type 0 (null when the file makes none), else
    /// a plain node with the table applied.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    ParticleReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
