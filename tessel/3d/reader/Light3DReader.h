// The reader of 3D lights: a plain holder node that carries the place and turn, with the light as its
// only child at the holder's origin.
#pragma once

#include "base/Ref.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"

namespace mosaic {

class Light3DReader : public tessel::Ref, public NodeReaderProtocol {
public:
    /// The singleton, made on first use; registered as "Light3DReader".
    static Light3DReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    /// Writes a Light3DOption table: the 3D part, "Type" and "Flag" texts, "Intensity", "Range" and
    /// "OuterAngle" (1, 5, 30 when missing or malformed) and "Enable" (true when missing).
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// The 3D part, on the holder. A null node or table does nothing.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// The holder with a white light of the table's type (0 directional, 1 point, 2 spot, 3 ambient,
    /// pointing along +Z where it has a direction) and its intensity, switch and flag; any other type
    /// gives the holder alone.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    Light3DReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
