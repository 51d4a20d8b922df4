// The readers of timeline skeletons in layout files: "BoneNodeReader" builds one bone, and
// "SkeletonNodeReader" the skeleton at the root of the bones, from the same options table (the debug
// length and the blend function, then the common node options).
#pragma once

#include "base/Ref.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"
#include "editor-support/mosaic/ReaderSingleton.h"

class BoneNodeReader : public tessel::Ref, public mosaic::NodeReaderProtocol {
public:
    /// The singleton, made on first use; registered as "BoneNodeReader".
    static BoneNodeReader* getInstance();
    static tessel::Ref* createInstance();

    /// nodeOptions from the node reader's writer, "Length" (0 when missing) and the "BlendFunc" child's
    /// "Src" and "Dst" (1 and 771 when missing), always stored.
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// The bone's own fields only: the debug length (0 when absent) and, when stored, the blend function.
    /// A node that is not a bone changes nothing.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// A new bone with its own fields, then the common options, so that those have the last word.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    BoneNodeReader() = default;
    ~BoneNodeReader() override = default;
    /// The bone's fields and the common options applied to a node made by the caller.
    tessel::Node* applyOptions(tessel::Node* node, const flatbuffers::Table* options);
    template <class Reader> friend Reader* mosaic::readerSingleton();
};
