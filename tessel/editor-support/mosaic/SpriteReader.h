// The reader of sprite nodes: an image file or a sprite frame, a blend function, tint, opacity and flips.
// The game derives its own sprite reader, replacing only the node it creates.
#pragma once

#include "base/Ref.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"

namespace mosaic {

class SpriteReader : public tessel::Ref, public NodeReaderProtocol {
public:
    SpriteReader() = default;
    ~SpriteReader() override = default;

    /// The singleton, made on first use; registered as "SpriteReader".
    static SpriteReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    /// Writes SpriteOptions; the blend function is always stored, (1, 771) when the element has none.
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// Applies SpriteOptions to a Sprite or a subclass: common options, image, blend function, then the
    /// colour's opacity and tint (each only when not 255) and the flips that are set.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// A new empty sprite with the table applied through the virtual setPropsWithFlatBuffers.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};

} // namespace mosaic
