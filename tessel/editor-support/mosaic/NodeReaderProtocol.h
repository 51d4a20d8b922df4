// The interface of every layout reader: the node class a layout names is built by the reader registered
// with the object factory under the class name followed by "Reader".
#pragma once

#include <flatbuffers/flatbuffers.h>

namespace tinyxml2 {
class XMLElement;
}

namespace tessel {
class Node;
}

namespace mosaic {

class NodeReaderProtocol {
public:
    virtual ~NodeReaderProtocol() = default;

    /// Writes the reader's options table from the editor's XML element of one node; returns its offset.
    virtual flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) = 0;
    /// Applies the reader's options table to a node made elsewhere. A null node or table does nothing.
    virtual void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) = 0;
    /// A new autoreleased node built from the reader's options table, or null.
    virtual tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) = 0;
};

} // namespace mosaic
