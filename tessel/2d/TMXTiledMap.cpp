/*
 * Turns a parsed TMX map into nodes: both creators obtain a TMXMapInfo, and buildWithMapInfo takes
 * over its sizes, orientation, object groups and properties before adding children for the visible
 * layers. For each of those, parseLayer picks a single tileset and has TMXLayer set up its tiles
 * from it. A refused map makes creation return null, while a layer without a matching tileset is
 * merely left out.
 */
#include "2d/TMXTiledMap.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "2d/TMXLayer.h"
#include "2d/TMXLayerInfo.h"
#include "2d/TMXMapInfo.h"
#include "2d/TMXTilesetInfo.h"

namespace tessel {

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    auto* map = new (std::nothrow) TMXTiledMap();
    if (map != nullptr && map->initWithTMXFile(tmxFile)) {
        map->autorelease();
        return map;
    }
    delete map;
    return nullptr;
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& tmxText, const std::string& resourcePath) {
    auto* map = new (std::nothrow) TMXTiledMap();
    if (map == nullptr) {
        return nullptr;
    }
    map->setContentSize(Size::ZERO);
    TMXMapInfo* mapInfo = TMXMapInfo::createWithXML(tmxText, resourcePath);
    if (mapInfo == nullptr) {
        // The map is not autoreleased yet at this point, so the failure path has to delete it
        // here.
        delete map;
        return nullptr;
    }
    map->buildWithMapInfo(mapInfo);
    map->autorelease();
    return map;
}

TMXTiledMap::~TMXTiledMap() = default;

std::string TMXTiledMap::getDescription() const {
    char text[96];
    std::snprintf(text, sizeof(text), "<TMXTiledMap | Tag = %d, Layers = %d", _tag, int(_children.size()));
    return text;
}

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile) {
    setContentSize(Size::ZERO);
    TMXMapInfo* mapInfo = TMXMapInfo::create(tmxFile);
    if (mapInfo == nullptr) {
        return false;
    }
    buildWithMapInfo(mapInfo);
    return true;
}

void TMXTiledMap::buildWithMapInfo(TMXMapInfo* mapInfo) {
    _mapSize = mapInfo->getMapSize();
    _tileSize = mapInfo->getTileSize();
    _mapOrientation = mapInfo->getOrientation();
    _objectGroups = mapInfo->getObjectGroups();
    _properties = mapInfo->getProperties();
    _tileProperties = mapInfo->getTileProperties();

    // Counts visible layers, including those parseLayer leaves out: if the second of three visible
    // layers gives null, the two children are added with 0 and 2. Hidden layers take no index.
    int index = 0;
    for (TMXLayerInfo* layerInfo : mapInfo->getLayers()) {
        if (!layerInfo->visible) {
            continue;
        }
        if (TMXLayer* layer = parseLayer(layerInfo, mapInfo)) {
            addChildWithTag(layer, index, index);
            const Size& layerSize = layer->getContentSize();
            const Size& size = getContentSize();
            // The map grows to the largest width and the largest height among its layers, which
            // may come from different layers.
            setContentSize(
                Size(std::max(size.width, layerSize.width), std::max(size.height, layerSize.height)));
        }
        ++index;
    }
}

TMXLayer* TMXTiledMap::parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    TMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
    if (tileset == nullptr) {
        return nullptr;
    }
    TMXLayer* layer = TMXLayer::create(tileset, layerInfo, mapInfo);
    if (layer != nullptr) {
        layer->setupTiles();
    }
    return layer;
}

TMXTilesetInfo* TMXTiledMap::tilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) const {
    const RefVector<TMXTilesetInfo*>& tilesets = mapInfo->getTilesets();
    // A layer whose data could not be read has no tiles to look at: it is left out.
    if (tilesets.empty() || layerInfo->tiles.empty()) {
        return nullptr;
    }
    // Searches from the last tileset back and takes the first one that some tile reaches. With
    // first GIDs 1 and 101, tiles 5, 0 and 130 select the second tileset, because 130 >= 101. The
    // mask matters: a flipped tile 5 (0x80000005) would otherwise compare as far above 101. GID 0
    // is an empty cell, so a layer of zeros ends with null.
    for (size_t t = tilesets.size(); t-- > 0;) {
        TMXTilesetInfo* tileset = tilesets.at(t);
        for (uint32_t gid : layerInfo->tiles) {
            if (gid != 0 && (gid & TMXTilesetInfo::kGidMask) >= tileset->firstGid) {
                return tileset;
            }
        }
    }
    return nullptr;
}

} // namespace tessel
