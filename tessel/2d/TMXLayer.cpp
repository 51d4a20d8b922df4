/*
 * Draws one tile layer of a map as a single batch of textured quads instead of one node per tile.
 * Initialisation takes over the parsed layer's data and the scale, tile size and orientation that
 * placement relies on; setupTiles has to follow it, as it writes the quads. Each non-empty cell
 * passes through one shared sprite, which is set up for that cell and then written to the atlas.
 * The list of cell indices runs parallel to the atlas quads, so adding or removing a tile must
 * change both together.
 */
#include "2d/TMXLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "2d/Sprite.h"
#include "2d/TMXLayerInfo.h"
#include "2d/TMXMapInfo.h"
#include "2d/TMXTilesetInfo.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace tessel {

// Each failing path of initWithTilesetInfo returns before the tileset is retained, so deleting the
// half-made layer has no tileset to release.
TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    auto* layer = new (std::nothrow) TMXLayer();
    if (layer != nullptr && layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

TMXLayer::~TMXLayer() {
    TS_SAFE_RELEASE_NULL(_tileSet);
    TS_SAFE_RELEASE_NULL(_reusedTile);
}

std::string TMXLayer::getDescription() const {
    char text[96];
    std::snprintf(text, sizeof(text), "<TMXLayer | tag = %d, size = %d,%d>", _tag, int(_layerSize.width),
                  int(_layerSize.height));
    return text;
}

bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo,
                                   TMXMapInfo* mapInfo) {
    if (tilesetInfo == nullptr || layerInfo == nullptr || mapInfo == nullptr) {
        return false;
    }
    // A null director leaves the texture null, so the failure below also covers the later read of
    // the scale factor through the director.
    TextureCache* cache = _director != nullptr ? _director->getTextureCache() : nullptr;
    Texture2D* texture = (cache != nullptr && !tilesetInfo->sourceImage.empty())
                             ? cache->addImage(tilesetInfo->sourceImage)
                             : nullptr;
    TS_FAIL_IF(texture == nullptr, false, "tmx: layer '%s' left out: tileset image '%s' cannot be loaded",
               layerInfo->name.c_str(), tilesetInfo->sourceImage.c_str());
    const double cells = double(layerInfo->layerSize.width) * double(layerInfo->layerSize.height);
    // One quad per non-empty cell, so the atlas is sized once rather than grown (and re-uploaded) while
    // the tiles are written. The reader's largest layer fits TextureAtlas::kMaxCapacity.
    const auto filled = std::count_if(layerInfo->tiles.begin(), layerInfo->tiles.end(),
                                      [](uint32_t gid) { return gid != 0; });
    // A layer without filled cells still asks for one quad, so the atlas capacity is never 0.
    const int64_t capacity = std::clamp<int64_t>(int64_t(filled), 1, TextureAtlas::kMaxCapacity);
    if (!SpriteBatchNode::initWithTexture(texture, capacity)) {
        return false;
    }
    _layerName = layerInfo->name;
    _layerSize = layerInfo->layerSize;
    // The GIDs are moved, so one layer info can fill one layer. The move waits until the texture
    // and batch are ready: when init fails, the info still has its tiles.
    _tiles = std::move(layerInfo->tiles);
    layerInfo->tiles.clear();
    _opacity = layerInfo->opacity;
    _properties = layerInfo->properties;
    _contentScaleFactor = _director->getContentScaleFactor();
    _tileSet = tilesetInfo;
    _tileSet->retain();
    _mapTileSize = mapInfo->getTileSize();
    _layerOrientation = mapInfo->getOrientation();

    const Vec2 offset = calculateLayerOffset(layerInfo->offset);
    setPositionVec(Vec2(offset.x / _contentScaleFactor, offset.y / _contentScaleFactor));
    _atlasIndexArray.reserve(size_t(cells));
    setContentSize(Size(_layerSize.width * _mapTileSize.width / _contentScaleFactor,
                        _layerSize.height * _mapTileSize.height / _contentScaleFactor));
    _useAutomaticVertexZ = false;
    _vertexZvalue = 0;
    return true;
}

// Map rows run down while node y runs up, hence the negated y. With 64x32 tiles an offset of (1,
// 0) gives (64, 0) for orthogonal and (32, -16) for isometric maps; staggered rows lie half a tile
// apart, so (0, 3) gives (32, -48). Hexagonal layers ignore the offset.
Vec2 TMXLayer::calculateLayerOffset(const Vec2& offset) const {
    const float w = _mapTileSize.width;
    const float h = _mapTileSize.height;
    switch (_layerOrientation) {
    case TMXMapInfo::kOrthogonal:
        return {offset.x * w, -(offset.y * h)};
    case TMXMapInfo::kIsometric:
        return {w / 2 * (offset.x - offset.y), h / 2 * (-offset.x - offset.y)};
    case TMXMapInfo::kStaggered:
        return {offset.x * w + (std::fmod(std::fabs(offset.y), 2.0f) >= 1.0f ? w / 2 : 0.0f),
                offset.y * h * -0.5f};
    case TMXMapInfo::kHexagonal:
    default:
        return {0, 0};
    }
}

void TMXLayer::setupTiles() {
    Texture2D* texture = getTexture();
    // Must precede the loop: appendTileForGID checks each rectangle against this size. The same
    // goes for parseInternalProperties, whose depth settings are written into each tile as it is
    // placed.
    _tileSet->imageSize = texture->getContentSizeInPixels();
    // Nearest-pixel sampling keeps neighbouring tiles of the image from bleeding in at the tile
    // edges.
    texture->setAliasTexParameters();
    parseInternalProperties();
    const int width = int(_layerSize.width);
    const int height = int(_layerSize.height);
    // The tile array holds exactly width x height GIDs (the reader pads or cuts it); check anyway, as a
    // short array must never be read past.
    if (_tiles.size() < size_t(width) * size_t(height)) {
        return;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t gid = _tiles[size_t(x) + size_t(y) * size_t(width)];
            if (gid != 0) {
                appendTileForGID(gid, Vec2(float(x), float(y)));
            }
        }
    }
}

// "ts_vertexz" is either a number, used as the depth of the whole layer, or "automatic", which
// makes getVertexZForPos work from the cell. Automatic mode also needs the alpha-test shader, with
// "ts_alpha_func" as its threshold: without it the transparent corners of a near tile would fill
// the depth buffer and hide tiles behind.
void TMXLayer::parseInternalProperties() {
    const Value vertexZ = getProperty("ts_vertexz");
    if (vertexZ.isNull()) {
        return;
    }
    if (vertexZ.asString() == "automatic") {
        _useAutomaticVertexZ = true;
        const float alpha = getProperty("ts_alpha_func").asFloat();
        GLProgramState* state =
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionTextureColorAlphaTest);
        if (state != nullptr) {
            // Retained before the old state is released, so the swap also holds when both are the
            // same object.
            TS_SAFE_RETAIN(state);
            TS_SAFE_RELEASE(_glProgramState);
            _glProgramState = state;
            GLProgram* program = state->getGLProgram();
            const GLint location = program->getUniformLocation(GLProgram::kUniformNameAlphaTestValue);
            program->use();
            program->setUniformLocationWith1f(location, alpha);
        }
    } else {
        _vertexZvalue = vertexZ.asInt();
    }
}

void TMXLayer::appendTileForGID(uint32_t gid, const Vec2& cell) {
    // The flip flags share the number with the GID and are masked off before the comparison.
    if (gid == 0 || int((gid & TMXTilesetInfo::kGidMask)) < int(_tileSet->firstGid)) {
        return;
    }
    Rect rect = _tileSet->getRectForGID(gid);
    // A GID past the tileset's image would show whatever lies beyond it (or repeat it): draw nothing.
    if (rect.origin.x + rect.size.width > _tileSet->imageSize.width ||
        rect.origin.y + rect.size.height > _tileSet->imageSize.height) {
        if (!_loggedOutsideImage) {
            log("tmx: layer '%s': GID %u lies outside the image of tileset '%s'; such cells stay empty",
                _layerName.c_str(), gid & TMXTilesetInfo::kGidMask, _tileSet->name.c_str());
            _loggedOutsideImage = true;
        }
        return;
    }
    // From pixels to points. The check above comes first because imageSize is in pixels.
    rect = Rect(rect.origin.x / _contentScaleFactor, rect.origin.y / _contentScaleFactor,
                rect.size.width / _contentScaleFactor, rect.size.height / _contentScaleFactor);
    const int64_t z = int64_t(cell.x + cell.y * _layerSize.width);
    Sprite* tile = reusedTileWithRect(rect);
    if (tile == nullptr) {
        return;
    }
    setupTileSprite(tile, cell, gid);
    // A new quad goes to the end, so its atlas index equals the length of the cell list. The list
    // grows only if the atlas did; otherwise one quad that was not added would put every later
    // quad out of step with its cell.
    const int64_t index = int64_t(_atlasIndexArray.size());
    const int64_t quadsBefore = _textureAtlas->getTotalQuads();
    insertQuadFromSprite(tile, index);
    if (_textureAtlas->getTotalQuads() > quadsBefore) {
        _atlasIndexArray.push_back(z);
    }
}

// One sprite serves all tiles, made at the first one and kept until the destructor. Each call
// overwrites the previous tile's rectangle, so its quad must be in the atlas by then.
Sprite* TMXLayer::reusedTileWithRect(const Rect& rect) {
    if (_reusedTile == nullptr) {
        _reusedTile = Sprite::createWithTextureRect(getTexture(), rect, false);
        if (_reusedTile == nullptr) {
            return nullptr;
        }
        _reusedTile->setBatchNode(this);
        _reusedTile->retain();
    } else {
        _reusedTile->setBatchNode(nullptr);
        _reusedTile->setTextureRect(rect, false, rect.size);
        _reusedTile->setBatchNode(this);
    }
    return _reusedTile;
}

// The sprite still carries the previous tile's state, so flips, rotation and anchor are reset
// before the flags of this GID apply.
void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& cell, uint32_t gid) {
    sprite->setPositionVec(getPositionAt(cell));
    sprite->setPositionZ(float(getVertexZForPos(cell)));
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setOpacity(_opacity);
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    sprite->setRotation(0.0f);
    const bool horizontal = (gid & TMXTilesetInfo::kFlippedHorizontally) != 0;
    const bool vertical = (gid & TMXTilesetInfo::kFlippedVertically) != 0;
    if ((gid & TMXTilesetInfo::kFlippedDiagonally) != 0) {
        // A diagonal flip is a quarter turn about the centre, mirrored unless exactly one flag is set.
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Turning about the centre moves the anchor there, so the position shifts by half the
        // tile, with the sides swapped by the quarter turn: a 32x16 tile at (0, 0) moves to (8,
        // 16).
        const Size& size = sprite->getContentSize();
        sprite->setPositionXY(sprite->getPositionX() + size.height / 2,
                              sprite->getPositionY() + size.width / 2);
        if (horizontal && !vertical) {
            sprite->setRotation(90.0f);
        } else if (vertical && !horizontal) {
            sprite->setRotation(270.0f);
        } else if (horizontal && vertical) {
            sprite->setRotation(90.0f);
            sprite->setFlippedX(true);
        } else {
            sprite->setRotation(270.0f);
            sprite->setFlippedX(true);
        }
    } else {
        sprite->setFlippedX(horizontal);
        sprite->setFlippedY(vertical);
    }
}

// Row 0 is the top row, while y grows upward. On a 4x4 layer at scale 1, orthogonal 32x32 tiles
// put cell (0, 0) at (0, 96); isometric 64x32 tiles put it at (96, 96) and cell (3, 3) at (96, 0).
// Odd hexagonal columns sit half a tile lower, odd staggered rows half a tile to the right.
Vec2 TMXLayer::getPositionAt(const Vec2& cell) const {
    const float w = _mapTileSize.width;
    const float h = _mapTileSize.height;
    const float layerWidth = _layerSize.width;
    const float layerHeight = _layerSize.height;
    Vec2 p;
    switch (_layerOrientation) {
    case TMXMapInfo::kOrthogonal:
        p = Vec2(cell.x * w, h * (layerHeight - cell.y - 1));
        break;
    case TMXMapInfo::kHexagonal:
        p = Vec2(cell.x * w * 3 / 4,
                 ((int(cell.x) % 2) == 1 ? -h / 2 : 0.0f) + h * (layerHeight - cell.y - 1));
        break;
    case TMXMapInfo::kIsometric:
        p = Vec2(w / 2 * (layerWidth + cell.x - cell.y - 1), h / 2 * (layerHeight * 2 - cell.x - cell.y - 2));
        break;
    case TMXMapInfo::kStaggered:
        p = Vec2(cell.x * w + ((int(cell.y) % 2) == 1 ? w / 2 : 0.0f), h * (layerHeight - cell.y - 1) / 2);
        break;
    default:
        break;
    }
    return Vec2(p.x / _contentScaleFactor, p.y / _contentScaleFactor);
}

// Automatic depths are negative and rise towards the bottom: with 10 rows, row 0 gets -10 and row
// 9 gets -1. Isometric maps count both coordinates, so a 4x4 layer runs from -8 at (0, 0) to -2 at
// (3, 3). Hexagonal layers get 0 throughout.
int TMXLayer::getVertexZForPos(const Vec2& cell) const {
    if (!_useAutomaticVertexZ) {
        return _vertexZvalue;
    }
    switch (_layerOrientation) {
    case TMXMapInfo::kOrthogonal:
    case TMXMapInfo::kStaggered:
        return int(-(_layerSize.height - cell.y));
    case TMXMapInfo::kIsometric:
        return int(-(float(int(_layerSize.width + _layerSize.height)) - (cell.x + cell.y)));
    default:
        return 0;
    }
}

Value TMXLayer::getProperty(const std::string& name) const {
    const auto it = _properties.find(name);
    return it == _properties.end() ? Value() : it->second;
}

// A child's quad would have no entry in _atlasIndexArray and break its match with the atlas.
void TMXLayer::addChildWithTag(Node*, int, int) {
    log("tmx: layer '%s' takes no children", _layerName.c_str());
}

void TMXLayer::removeChild(Node* child, bool cleanup) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (sprite == nullptr) {
        return;
    }
    const int64_t index = sprite->getAtlasIndex();
    if (sprite->getBatchNode() == this && index >= 0 && index < int64_t(_atlasIndexArray.size())) {
        // With the cell list [0, 3, 7], taking out quad 1 empties cell 3 and leaves [0, 7]. The
        // atlas must lose the quad at the same index, or the later quads would be matched with the
        // wrong cells.
        const int64_t z = _atlasIndexArray[size_t(index)];
        if (z >= 0 && z < int64_t(_tiles.size())) {
            _tiles[size_t(z)] = 0;
        }
        _atlasIndexArray.erase(_atlasIndexArray.begin() + index);
        _textureAtlas->removeQuadAtIndex(index);
        // A tile is a quad, not a child: the sprite stops pointing into the atlas.
        sprite->setBatchNode(nullptr);
        return;
    }
    SpriteBatchNode::removeChild(child, cleanup);
}

} // namespace tessel
