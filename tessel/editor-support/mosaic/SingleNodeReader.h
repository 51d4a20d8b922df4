// The reader of "SingleNode" entries: a plain node whose table wraps the common options as field 0.
#pragma once

#include "base/Ref.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"

namespace mosaic {

class SingleNodeReader : public tessel::Ref, public NodeReaderProtocol {
public:
    /// The singleton, made on first use; registered as "SingleNodeReader".
    static SingleNodeReader* getInstance();
    static tessel::Ref* createInstance();

    /// The node reader's writer on the same element, wrapped as field 0 of a SingleNodeOptions table.
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// Passes field 0 to the node reader (absent: nothing).
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    SingleNodeReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
