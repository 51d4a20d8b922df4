// The options of a nested layout file ("ProjectNode"). The loader loads the file itself and asks this
// reader only to apply the outer file's common options to the nested root; it is not in the factory.
#pragma once

#include "base/Ref.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"

namespace mosaic {

class ProjectNodeReader : public tessel::Ref, public NodeReaderProtocol {
public:
    static ProjectNodeReader* getInstance();

    /// nodeOptions from the node reader's writer; fileName from the last "FileData" child's "Path" with
    /// its extension replaced by ".lyt"; innerActionSpeed from the first "InnerActionSpeed" (1 without).
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// The node reader's operation with nodeOptions (absent: nothing).
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// Null: the loader builds project nodes.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    ProjectNodeReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
