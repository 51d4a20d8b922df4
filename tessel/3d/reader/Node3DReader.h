// The reader of plain 3D nodes, and the one place that applies the part every 3D node shares: the
// sprite, camera and light readers pass their embedded Node3DOption table to setPropsWithFlatBuffers here.
#pragma once

#include "base/Ref.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"

namespace mosaic {

namespace lyt {
struct Node3DOption;
}

class Node3DReader : public tessel::Ref, public NodeReaderProtocol {
public:
    /// The singleton, made on first use; registered as "Node3DReader".
    static Node3DReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    /// Writes a Node3DOption table (see writeNode3DOption).
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// Applies a Node3DOption table: the 3D position, rotation and scale when stored, the camera mask
    /// (0 when absent, children too), then the common node options. A null node or table does nothing.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// A plain node with the table applied.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

    /// The 3D part of an editor element: the common options (name, tags, visibility, alpha, user data,
    /// frame event, X and Y of "Position3D" and "Scale3D", the "CColor" colour), the three vectors (always
    /// stored; 0 where missing, but 1 for a missing scale) and "CameraFlagMode". A null element writes the
    /// defaults.
    static flatbuffers::Offset<lyt::Node3DOption> writeNode3DOption(const tinyxml2::XMLElement* element,
                                                                    flatbuffers::FlatBufferBuilder* builder);

protected:
    Node3DReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
