// The reader of "ArmatureNode" entries of layout files: loads the armature's data file into the armature
// data manager, builds the armature named after the file and starts (or poses) one of its movements.
#pragma once

#include <string>

#include "base/Ref.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"

namespace mosaic {

class ArmatureNodeReader : public tessel::Ref, public NodeReaderProtocol {
public:
    /// The singleton, made on first use; registered as "ArmatureNodeReader".
    static ArmatureNodeReader* getInstance();
    static tessel::Ref* createInstance();

    /// The options table of the editor's element: the common options, the "FileData" path and the
    /// "IsLoop", "IsAutoPlay" (true only for "True") and "CurrentAnimationName" attributes.
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// Loads the data file and builds the armature in the node (an armature) with its movement playing,
    /// or paused at frame 0 when autoplay is off. A missing file leaves the armature empty.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// An empty armature with the table's armature and common options applied.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

    /// The file name between the last '/' or '\\' and the last '.': "armature/Hero.ExportJson" is "Hero".
    static std::string armatureNameFromPath(const std::string& path);
    /// The check of an options table inside a layout file: every field that is there lies inside the
    /// bytes. The common options and the file reference may be absent (the reader then skips them).
    static bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options);

protected:
    ArmatureNodeReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
