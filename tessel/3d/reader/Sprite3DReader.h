// The reader of 3D sprites: the model a layout names, its looping clip, its colour, flip and light mask,
// and the 3D part.
#pragma once

#include "base/Ref.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"

namespace mosaic {

class Sprite3DReader : public tessel::Ref, public NodeReaderProtocol {
public:
    /// The singleton, made on first use; registered as "Sprite3DReader".
    static Sprite3DReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    /// Writes a Sprite3DOptions table: the 3D part, the "FileData" model ("Type" "Normal" is stored as 1,
    /// anything else as 0), "RunAction3D", "IsFlipped" and the "LightFlag" text.
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// With "runAction" and a model file found: the model's first clip looped forever on the sprite (none
    /// when the model has no clip). Then the opacity and colour of the embedded common options where they are
    /// not the defaults, front-face culling when flipped, the light mask (the flag, or 1 for none), then the
    /// 3D part. A node that is not a 3D sprite gets the 3D part only; a null node or table does nothing.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// A sprite of the table's model when the file is found under the resource folders, else (or when
    /// the model fails to load, logged) an empty sprite; the table applied.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    Sprite3DReader() = default;
    template <class Reader> friend Reader* readerSingleton();
};

} // namespace mosaic
