// The reader of plain nodes, and the one place that applies the options common to every node: every other
// node reader passes its field 0 to setPropsWithFlatBuffers here.
#pragma once

#include "base/Ref.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"

namespace mosaic {

namespace lyt {
struct LayoutComponentOptions;
struct NodeOptions;
} // namespace lyt

class NodeReader : public tessel::Ref, public NodeReaderProtocol {
public:
    /// The singleton, made on first use; registered as "NodeReader".
    static NodeReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    /// Writes the LayoutComponentOptions and NodeOptions tables of the element; the callback texts are
    /// left empty (the widget reader's writer stores them).
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// Applies a NodeOptions table. Absent structs and strings are skipped; name, position, size, colour
    /// and tag are otherwise always set, the rest only when they differ from a fresh node's; the layout
    /// component last, when the table has one.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* nodeOptions) override;
    /// A new node with the table applied.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* nodeOptions) override;

    /// The writer shared with the widget reader: storeCallbacks keeps "CallBackType" and "CallBackName".
    static flatbuffers::Offset<lyt::NodeOptions> writeNodeOptions(const tinyxml2::XMLElement* element,
                                                                  flatbuffers::FlatBufferBuilder* builder,
                                                                  bool storeCallbacks);
    /// Replaces any "ComExtensionData" component of the node by a new one with these values.
    static void attachExtensionData(tessel::Node* node, const lyt::NodeOptions* options);
    /// Fetches or makes the node's layout component and applies the table to it, in the order that keeps
    /// the setters' mutual exclusions as the editor meant them. Null options do nothing.
    static void applyLayoutComponent(tessel::Node* node, const lyt::LayoutComponentOptions* options);

protected:
    NodeReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
