// One tile layer of a TMX map: a sprite batch node holding one quad of its tileset texture per non-empty
// cell, placed for the map's orientation, written once through a single reused sprite. The tiles are no
// nodes of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/SpriteBatchNode.h"
#include "base/Value.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace tessel {

class Sprite;
class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;

class TMXLayer : public SpriteBatchNode {
public:
    /// A layer over the tileset's image, autoreleased; null when the image cannot be loaded.
    static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    /// Releases the tileset and the reused sprite.
    ~TMXLayer() override;

    /// "<TMXLayer | tag = %d, size = %d,%d>".
    std::string getDescription() const override;

    /// Takes the layer's name, size, tiles (moved out of the layer info), opacity, offset and properties.
    bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    /// Writes one quad per non-empty cell. Once, after init.
    void setupTiles();

    /// Where the cell's tile sits in the layer, in points.
    Vec2 getPositionAt(const Vec2& cell) const;
    /// The tile's z: the fixed vertex z, or with "ts_vertexz" "automatic" larger for tiles lower on screen.
    int getVertexZForPos(const Vec2& cell) const;
    /// A copy of the layer property, or a null value.
    Value getProperty(const std::string& name) const;

    /// Tile layers take no children.
    void addChildWithTag(Node* child, int localZOrder, int tag) override;
    using SpriteBatchNode::addChild;
    using SpriteBatchNode::addChildWithZ;
    /// Takes a tile's quad out: its cell becomes empty. Anything that is not a tile of this layer
    /// (null, or an atlas index out of range) is ignored.
    void removeChild(Node* child, bool cleanup = true) override;

    const std::string& getLayerName() const { return _layerName; }
    /// In tiles.
    const Size& getLayerSize() const { return _layerSize; }
    /// In pixels.
    const Size& getMapTileSize() const { return _mapTileSize; }
    /// The GIDs, row by row from the top row.
    const std::vector<uint32_t>& getTiles() const { return _tiles; }
    TMXTilesetInfo* getTileSet() const { return _tileSet; }
    int getLayerOrientation() const { return _layerOrientation; }
    const ValueMap& getProperties() const { return _properties; }
    /// The cell index (x + y x width) of each quad, in atlas order.
    const std::vector<int64_t>& getAtlasIndexArray() const { return _atlasIndexArray; }

protected:
    TMXLayer() = default;

    void parseInternalProperties();
    void appendTileForGID(uint32_t gid, const Vec2& cell);
    Sprite* reusedTileWithRect(const Rect& rect);
    void setupTileSprite(Sprite* sprite, const Vec2& cell, uint32_t gid);
    /// The layer's offset (in tiles) as a position in pixels for the orientation.
    Vec2 calculateLayerOffset(const Vec2& offset) const;

    std::string _layerName;
    uint8_t _opacity = 255;
    int _vertexZvalue = 0;
    bool _useAutomaticVertexZ = false;
    Sprite* _reusedTile = nullptr;
    std::vector<int64_t> _atlasIndexArray;
    float _contentScaleFactor = 1.0f;
    Size _layerSize;
    Size _mapTileSize;
    std::vector<uint32_t> _tiles;
    TMXTilesetInfo* _tileSet = nullptr;
    int _layerOrientation = 0;
    ValueMap _properties;
    // One line per layer for GIDs outside the tileset's image.
    bool _loggedOutsideImage = false;
};

} // namespace tessel
