// A tile map node built from a TMX map: its sizes, orientation, object groups and properties, and one
// TMXLayer child per visible tile layer.
#pragma once

#include <string>

#include "2d/Node.h"
#include "2d/TMXObjectGroup.h"
#include "base/RefVector.h"
#include "base/Value.h"
#include "math/Size.h"

namespace tessel {

class TMXLayer;
class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;

class TMXTiledMap : public Node {
public:
    /// The map of the TMX file, autoreleased; null (logged) when it cannot be read or is refused.
    static TMXTiledMap* create(const std::string& tmxFile);
    /// The map of the TMX text, whose file names resolve against `resourcePath`; null when refused.
    static TMXTiledMap* createWithXML(const std::string& tmxText, const std::string& resourcePath);

    ~TMXTiledMap() override;

    /// "<TMXTiledMap | Tag = %d, Layers = %d" (no closing bracket).
    std::string getDescription() const override;

    bool initWithTMXFile(const std::string& tmxFile);

    /// In tiles.
    const Size& getMapSize() const { return _mapSize; }
    /// In pixels.
    const Size& getTileSize() const { return _tileSize; }
    int getMapOrientation() const { return _mapOrientation; }
    const RefVector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
    const ValueMap& getProperties() const { return _properties; }
    /// GID of a tileset tile to a Value holding its dictionary.
    const ValueMapIntKey& getTileProperties() const { return _tileProperties; }

protected:
    TMXTiledMap() = default;

    void buildWithMapInfo(TMXMapInfo* mapInfo);
    TMXLayer* parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    TMXTilesetInfo* tilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) const;

    Size _mapSize;
    Size _tileSize;
    int _mapOrientation = 0;
    RefVector<TMXObjectGroup*> _objectGroups;
    ValueMap _properties;
    ValueMapIntKey _tileProperties;
};

} // namespace tessel
