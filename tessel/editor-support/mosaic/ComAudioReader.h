// The reader of "SimpleAudio" nodes: the layout loader asks it for the audio component and adds that to
// a plain node, to which it then applies the common options. Not registered with the object factory.
#pragma once

#include "base/Ref.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"

namespace mosaic {

class ComAudio;

class ComAudioReader : public tessel::Ref, public NodeReaderProtocol {
public:
    /// The singleton, made on first use.
    static ComAudioReader* getInstance();

    /// Writes AudioComponentOptions: "Loop", "Volume" (a decimal cut toward zero), "Name" and the file.
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// A new component with the file (type 0 only), loop flag and name of the table; nothing is preloaded
    /// or played. Null for null options.
    ComAudio* createComponentWithFlatBuffers(const flatbuffers::Table* options);
    /// The common options, on the node that carries the component.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// Always null: the loader makes the node.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    ComAudioReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
