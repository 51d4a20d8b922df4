// Reads a TMX map (the XML tile-map format, with optional external tileset files) through the SAX
// parser into plain records: orientation and sizes, tile layers with their GIDs, tilesets, object groups
// and the properties of all of them. TMXTiledMap turns the records into nodes.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "2d/TMXLayerInfo.h"
#include "2d/TMXObjectGroup.h"
#include "2d/TMXTilesetInfo.h"
#include "base/Ref.h"
#include "base/RefVector.h"
#include "base/Value.h"
#include "math/Size.h"
#include "platform/SAXDelegator.h"

namespace tessel {

class TMXMapInfo : public Ref, public SAXDelegator {
public:
    enum Orientation { kOrthogonal = 0, kHexagonal = 1, kIsometric = 2, kStaggered = 3 };
    /// What the element being read is part of, for its property elements.
    enum ParentElement { kNone = 0, kMap = 1, kLayer = 2, kObjectGroup = 3, kObject = 4, kTile = 5 };
    /// Bits of the data element being read.
    enum LayerAttribute { kAttribNone = 1, kAttribBase64 = 2, kAttribGzip = 4, kAttribZlib = 8 };

    /// The most cells of one layer: far above any real map (a 4096 x 4096 layer), and small enough that
    /// a hostile size cannot make the tile array take more than 64 MiB.
    static constexpr double kMaxLayerCells = 4096.0 * 4096.0;
    /// External tilesets may name further tileset files; this deep and no deeper.
    static constexpr int kMaxTilesetDepth = 8;

    /// The map file read, autoreleased; null (logged) when it cannot be read or is refused. Objects are
    /// placed in points at the director's content scale factor.
    static TMXMapInfo* create(const std::string& tmxFile);
    /// The same for TMX text; names in it resolve against `resourcePath`.
    static TMXMapInfo* createWithXML(const std::string& tmxText, const std::string& resourcePath);
    /// The same with an explicit content scale factor (objects are divided by it); needs no director.
    static TMXMapInfo* createWithXML(const std::string& tmxText, const std::string& resourcePath,
                                     float contentScaleFactor);

    ~TMXMapInfo() override;

    bool initWithTMXFile(const std::string& tmxFile, float contentScaleFactor);
    bool initWithXML(const std::string& tmxText, const std::string& resourcePath, float contentScaleFactor);
    /// Parses the file into this map (also used for external tilesets); false when it cannot be read
    /// or is not well-formed XML.
    bool parseXMLFile(const std::string& xmlFile);
    /// False for empty or malformed text.
    bool parseXMLString(const std::string& xmlText);

    void startElement(void* context, const char* name, const char** attributes) override;
    void endElement(void* context, const char* name) override;
    void textHandler(void* context, const char* text, int length) override;

    int getOrientation() const { return _orientation; }
    /// In tiles.
    const Size& getMapSize() const { return _mapSize; }
    /// In pixels.
    const Size& getTileSize() const { return _tileSize; }
    const RefVector<TMXLayerInfo*>& getLayers() const { return _layers; }
    RefVector<TMXLayerInfo*>& getLayers() { return _layers; }
    const RefVector<TMXTilesetInfo*>& getTilesets() const { return _tilesets; }
    const RefVector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
    const ValueMap& getProperties() const { return _properties; }
    /// GID of a tileset tile to a Value holding its dictionary.
    const ValueMapIntKey& getTileProperties() const { return _tileProperties; }
    const std::string& getTMXFileName() const { return _tmxFileName; }
    const std::string& getResources() const { return _resources; }

protected:
    TMXMapInfo() = default;

    void internalInit(const std::string& tmxFile, const std::string& resourcePath, float contentScaleFactor);
    /// A name from the file resolved beside the map: the map's folder, else the resource path. Empty
    /// (logged) for an absolute name or one climbing out of that folder.
    std::string resolveBesideMap(const std::string& source, const char* what) const;
    /// Marks the map refused; the creation then fails.
    void refuse();
    /// The layer's tiles from the decoded GIDs: exactly width x height, padded or cut with a log line.
    void storeTiles(TMXLayerInfo* layer, const unsigned char* bytes, size_t length);
    void endTileData();

    int _orientation = kOrthogonal;
    Size _mapSize;
    Size _tileSize;
    RefVector<TMXLayerInfo*> _layers;
    RefVector<TMXTilesetInfo*> _tilesets;
    RefVector<TMXObjectGroup*> _objectGroups;
    int _parentElement = kNone;
    uint32_t _parentGID = 0;
    int _layerAttribs = kAttribNone;
    bool _storingCharacters = false;
    ValueMap _properties;
    size_t _xmlTileIndex = 0;
    std::string _tmxFileName;
    std::string _resources;
    std::string _currentString;
    ValueMapIntKey _tileProperties;
    int _currentFirstGID = -1;
    bool _recordFirstGID = true;
    float _contentScaleFactor = 1.0f;
    // Tileset files being read, outermost first: a file naming itself or an ancestor ends there.
    std::set<std::string> _tilesetFilesOpen;
    int _tilesetDepth = 0;
    bool _refused = false;
};

} // namespace tessel
