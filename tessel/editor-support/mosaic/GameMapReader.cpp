/*
 * Writes tile map options from XML and builds the node for them when a layout is loaded.
 * createNodeWithFlatBuffers checks the file and then its layers before it builds the map: a
 * missing or unreadable map gives a plain node, and one that fails validateLayers gives a plain
 * node with an error label. The common options go through setPropsWithFlatBuffers to NodeReader.
 */
#include "editor-support/mosaic/GameMapReader.h"
#include "editor-support/mosaic/LayoutResourcePath.h"

#include <tinyxml2.h>

#include "2d/Label.h"
#include "2d/TMXLayerInfo.h"
#include "2d/TMXMapInfo.h"
#include "2d/TMXTiledMap.h"
#include "2d/TMXTilesetInfo.h"
#include "base/ObjectFactory.h"
#include "base/TextJoin.h"
#include "editor-support/mosaic/NodeReader.h"
#include "editor-support/mosaic/OptionsXml.h"
#include "editor-support/mosaic/ReaderSingleton.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "platform/FileUtils.h"

namespace mosaic {

namespace {

// The three high bits of a tile id are its flips.
constexpr uint32_t kTileIdMask = 0x1FFFFFFF;

// True for a hidden layer, or when some tile has an id not below some tileset's firstGid. One
// match is enough: the rest of the layer is not checked. A visible layer holding only empty tiles
// (id 0) gives false.
bool layerNamesKnownTile(const tessel::TMXLayerInfo& layer, const tessel::TMXMapInfo& map) {
    if (!layer.visible) {
        return true;
    }
    const auto& tilesets = map.getTilesets();
    if (tilesets.empty()) {
        return false;
    }
    // Negative sizes become 0, since they have no valid conversion to a grid count.
    const auto width = static_cast<size_t>(layer.layerSize.width > 0 ? layer.layerSize.width : 0);
    const auto height = static_cast<size_t>(layer.layerSize.height > 0 ? layer.layerSize.height : 0);
    // A layer whose data did not decode to its whole grid would be scanned past its end.
    if (layer.tiles.size() < width * height) {
        return false;
    }
    for (size_t i = tilesets.size(); i-- > 0;) {
        const tessel::TMXTilesetInfo* tileset = tilesets.at(i);
        if (!tileset) {
            continue;
        }
        for (size_t y = 0; y < height; ++y) {
            for (size_t x = 0; x < width; ++x) {
                const uint32_t id = layer.tiles[x + y * width];
                // The flips are masked off before comparing: 0x80000005 becomes 5, which matches a
                // tileset with firstGid 1. Unmasked, the high bit alone would make a flipped tile
                // pass as a huge id.
                if (id != 0 && (id & kTileIdMask) >= tileset->firstGid) {
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace

GameMapReader* GameMapReader::getInstance() {
    return readerSingleton<GameMapReader>();
}

tessel::Ref* GameMapReader::createInstance() {
    // Hands out the shared reader, not a new object per call.
    return getInstance();
}

flatbuffers::Offset<flatbuffers::Table>
GameMapReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement* element,
                                            flatbuffers::FlatBufferBuilder* builder) {
    const auto nodeOptions = NodeReader::writeNodeOptions(element, builder, false);
    xml::Resource file;
    for (const tinyxml2::XMLElement* child = element ? element->FirstChildElement("FileData") : nullptr;
         child; child = child->NextSiblingElement("FileData")) {
        file = xml::readResource(child, false);
    }
    const auto fileData = xml::writeResource(builder, file);
    return flatbuffers::Offset<flatbuffers::Table>(
        lyt::CreateGameMapOptions(*builder, nodeOptions, fileData).o);
}

void GameMapReader::setPropsWithFlatBuffers(tessel::Node* node, const flatbuffers::Table* options) {
    if (!node || !options) {
        return;
    }
    const auto* table = reinterpret_cast<const lyt::GameMapOptions*>(options);
    NodeReader::getInstance()->setPropsWithFlatBuffers(
        node, reinterpret_cast<const flatbuffers::Table*>(table->nodeOptions()));
}

// Stops at the first layer that fails and reports its name. A map without layers also fails, with
// the name cleared, so the error label then shows empty quotes. outLayerName may be null, and on
// success it is left as it was.
bool GameMapReader::validateLayers(const tessel::TMXMapInfo& map, std::string* outLayerName) {
    const auto& layers = map.getLayers();
    if (layers.empty()) {
        if (outLayerName) {
            outLayerName->clear();
        }
        return false;
    }
    for (const tessel::TMXLayerInfo* layer : layers) {
        if (layer && !layerNamesKnownTile(*layer, map)) {
            if (outLayerName) {
                *outLayerName = layer->name;
            }
            return false;
        }
    }
    return true;
}

tessel::Node* GameMapReader::plainNode(const flatbuffers::Table* options) {
    tessel::Node* node = tessel::Node::create();
    if (node) {
        // With null options this call returns at once and the node keeps its defaults.
        setPropsWithFlatBuffers(node, options);
    }
    return node;
}

tessel::Node* GameMapReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    const auto* table = reinterpret_cast<const lyt::GameMapOptions*>(options);
    const lyt::ResourceReference* file = table ? table->fileData() : nullptr;
    const std::string path = layoutResourcePath(file, "tile map");
    if (!file || file->resourceType() != 0 || path.empty() ||
        !tessel::FileUtils::getInstance()->isFileExist(path)) {
        return plainNode(options);
    }
    tessel::TMXMapInfo* info = tessel::TMXMapInfo::create(path);
    if (!info) {
        // A file that is not a map counts as no file: the layout still gets its node.
        return plainNode(options);
    }
    std::string layerName;
    // The parsed info serves only this check; the map below is created from the path again.
    if (!validateLayers(*info, &layerName)) {
        tessel::Node* node = plainNode(options);
        if (!node) {
            return nullptr;
        }
        tessel::Label* label = tessel::Label::create();
        if (label) {
            label->setString(tessel::joinText("Some error of gid are in TMX Layer '", layerName, "'"));
            // Overrides the scale the options may have set, so that the label is not shrunk or
            // stretched with the node.
            node->setScale(1.0f);
            node->addChild(label);
        }
        return node;
    }
    tessel::TMXTiledMap* map = tessel::TMXTiledMap::create(path);
    if (!map) {
        return nullptr;
    }
    // The map's own size, computed from its tiles, wins over the size the editor stored.
    const tessel::Size size = map->getContentSize();
    setPropsWithFlatBuffers(map, options);
    // This must follow the options: an orthogonal map of 10 by 10 tiles of 32 units stays 320 by
    // 320 even if they hold 200 by 200.
    map->setContentSize(size);
    return map;
}

} // namespace mosaic
