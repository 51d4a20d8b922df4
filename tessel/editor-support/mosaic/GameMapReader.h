// The reader of tiled-map nodes: a map from a TMX file whose layers are checked to name known tiles, an
// error label in place of a map whose layers do not, and a plain node when the file is missing or does
// not parse.
#pragma once

#include <string>

#include "base/Ref.h"
#include "editor-support/mosaic/NodeReaderProtocol.h"

namespace tessel {
class TMXMapInfo;
}

namespace mosaic {

class GameMapReader : public tessel::Ref, public NodeReaderProtocol {
public:
    /// The singleton, made on first use; registered as "GameMapReader".
    static GameMapReader* getInstance();
    /// The object factory's creation function: the singleton, not a new reader.
    static tessel::Ref* createInstance();

    /// Writes GameMapOptions; the resource type is always 0.
    flatbuffers::Offset<flatbuffers::Table>
    createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                 flatbuffers::FlatBufferBuilder* builder) override;
    /// The common options.
    void setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) override;
    /// The map keeping its own content size, the error node, or a plain node; null when a valid map
    /// cannot be built.
    tessel::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

    /// True when every visible layer holds a tile id of a known tile set; otherwise the first layer that
    /// does not goes to outLayerName ("" for a map without layers). A layer whose tile array does not
    /// hold width x height ids names no tile.
    static bool validateLayers(const tessel::TMXMapInfo& map, std::string* outLayerName);

protected:
    GameMapReader() = default;
    template <class Reader> friend Reader* readerSingleton();

private:
    tessel::Node* plainNode(const flatbuffers::Table* options);
};

} // namespace mosaic
