// The reader of scripted particle nodes: the particle script a layout names, and the 3D part.
#pragma once

#include "base/Ref.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"

namespace mosaic {

class Particle3DReader : public tessel::Ref, public NodeReaderProtocol {
public:
    /// The singleton, made on first use; registered as "Particle3DReader".
    static Particle3DReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    /// Writes a Particle3DOptions table: the 3D part and the "FileData" script ("Type" "Normal" is stored
    /// as 1, "Default" as 0, any other text keeps the value; a later "FileData" overrides an earlier one).
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// The 3D part; a null node or table does nothing.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// A particle system loaded from the table's script when the file is found under the resource
    /// folders (an empty one otherwise), the table applied, started.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    Particle3DReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
