/*
 * Reads a TMX map, from a file or from text, into lists of tilesets, layers and object groups plus
 * property tables. The XML parser calls back into the object for each start tag, end tag and run
 * of text, and the last entry of each list is the one being filled. What a nested element means
 * depends on shared state: the current parent decides who receives a property, and the encoding
 * flags decide how tile data is finished when its end tag arrives. A tileset kept in its own file
 * is parsed in the middle of the map by the same handlers. Once a map is refused, the remaining
 * callbacks do nothing and initialisation returns false.
 */
#include "2d/TMXMapInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

#include "base/Base64.h"
#include "base/Log.h"
#include "base/MallocBytes.h"
#include "base/ZipUtils.h"
#include "platform/FileUtils.h"
#include "platform/SAXParser.h"

namespace tessel {

namespace {

using Attributes = std::unordered_map<std::string, std::string>;

// The attributes as a dictionary; a repeated attribute keeps its first value.
Attributes toAttributes(const char** attributes) {
    // The parser passes names and values alternating in one null-terminated array, hence the step
    // of two. A null array gives no attributes.
    Attributes out;
    for (int i = 0; attributes != nullptr && attributes[i] != nullptr && attributes[i + 1] != nullptr;
         i += 2) {
        out.emplace(attributes[i], attributes[i + 1]);
    }
    return out;
}

// A missing attribute reads as the empty string, hence 0.
std::string text(const Attributes& a, const char* key) {
    const auto it = a.find(key);
    return it == a.end() ? std::string() : it->second;
}
float asFloat(const Attributes& a, const char* key) {
    return Value(text(a, key)).asFloat();
}
int asInt(const Attributes& a, const char* key) {
    return Value(text(a, key)).asInt();
}
bool has(const Attributes& a, const char* key) {
    return a.count(key) != 0;
}
// Unlike text(), this keeps a missing attribute (null value) apart from one that is present but
// empty.
Value valueOrNull(const Attributes& a, const char* key) {
    const auto it = a.find(key);
    return it == a.end() ? Value() : Value(it->second);
}

// A cell count computed in double, so that a hostile size can neither overflow nor pass unseen.
double cellCount(const Size& size) {
    return double(size.width) * double(size.height);
}

// A float from the file as an int: NaN is 0 and the rest is held inside the int range (the plain
// conversion of an out-of-range float is undefined).
int saturatedInt(float value) {
    if (!(value == value)) {
        return 0;
    }
    // Clamped as double, because INT32_MAX has no exact float: it would round up to 2147483648,
    // which no longer fits an int.
    return int(std::clamp(double(value), double(INT32_MIN), double(INT32_MAX)));
}

// atoi without its undefined overflow: leading digits, held inside the int range.
int64_t leadingInt(const std::string& text) {
    // strtoll stops at the first non-digit and saturates on overflow: "12.7" gives 12 and text
    // without leading digits gives 0.
    return std::clamp<long long>(std::strtoll(text.c_str(), nullptr, 10), INT32_MIN, INT32_MAX);
}

// Needs a size that has passed the layer checks in startElement, since converting a huge float to
// an integer is undefined. The layers in _layers have passed them.
size_t cellsOf(const Size& size) {
    return size_t(int64_t(size.width) * int64_t(size.height));
}

} // namespace

TMXMapInfo* TMXMapInfo::createWithXML(const std::string& tmxText, const std::string& resourcePath,
                                      float contentScaleFactor) {
    auto* info = new (std::nothrow) TMXMapInfo();
    if (info != nullptr && info->initWithXML(tmxText, resourcePath, contentScaleFactor)) {
        info->autorelease();
        return info;
    }
    delete info;
    return nullptr;
}

TMXMapInfo::~TMXMapInfo() = default;

// Shared start of both init methods. A file that cannot be found leaves _tmxFileName empty, which
// initWithTMXFile tests. The scale is a divisor for object coordinates, so zero, negative and NaN
// values become 1.
void TMXMapInfo::internalInit(const std::string& tmxFile, const std::string& resourcePath,
                              float contentScaleFactor) {
    if (!tmxFile.empty()) {
        _tmxFileName = FileUtils::getInstance()->fullPathForFilename(tmxFile);
    }
    if (!resourcePath.empty()) {
        _resources = resourcePath;
    }
    _contentScaleFactor = contentScaleFactor > 0.0f ? contentScaleFactor : 1.0f;
    _objectGroups.reserve(4);
    _currentString.clear();
    _storingCharacters = false;
    _layerAttribs = kAttribNone;
    _parentElement = kNone;
    _currentFirstGID = -1;
}

bool TMXMapInfo::initWithTMXFile(const std::string& tmxFile, float contentScaleFactor) {
    internalInit(tmxFile, "", contentScaleFactor);
    if (_tmxFileName.empty()) {
        log("tmx: map file '%s' not found", tmxFile.c_str());
        return false;
    }
    if (!parseXMLFile(_tmxFileName)) {
        log("tmx: map file '%s' not found, unreadable or not well-formed XML", _tmxFileName.c_str());
        return false;
    }
    // Well-formed XML can still hold a refused map, so a successful parse is not enough.
    return !_refused;
}

// Map text has no file of its own, so tilesets and images it names are looked up under
// resourcePath.
bool TMXMapInfo::initWithXML(const std::string& tmxText, const std::string& resourcePath,
                             float contentScaleFactor) {
    internalInit("", resourcePath, contentScaleFactor);
    return parseXMLString(tmxText) && !_refused;
}

// Reads the map and also its external tileset files. The latter happens inside a running parse,
// which is why each call has a parser of its own while the handlers and their state are shared.
bool TMXMapInfo::parseXMLFile(const std::string& xmlFile) {
    SAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(this);
    return parser.parse(FileUtils::getInstance()->fullPathForFilename(xmlFile));
}

bool TMXMapInfo::parseXMLString(const std::string& xmlText) {
    if (xmlText.empty()) {
        log("tmx: empty map text");
        return false;
    }
    SAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(this);
    return parser.parse(xmlText.data(), xmlText.size());
}

// The parser itself runs on to the end of the input; the flag makes the handlers ignore the rest
// and init fail.
void TMXMapInfo::refuse() {
    _refused = true;
    _storingCharacters = false;
}

// Turns a path from the map into one that stays within the map's folder; an empty result means
// refused or not found. For a map read from text with resources "maps", "tiles/a.png" becomes
// "maps/tiles/a.png". TMXLayer cannot be made over a tileset whose image path came back empty.
std::string TMXMapInfo::resolveBesideMap(const std::string& source, const char* what) const {
    std::string relative;
    if (source.empty() || source[0] == '/' || !FileUtils::normalizeRelativePath(source, &relative)) {
        log("tmx: %s '%s' is refused: it is absolute or climbs out of the map's folder", what,
            source.c_str());
        return {};
    }
    const size_t slash = _tmxFileName.rfind('/');
    if (slash != std::string::npos) {
        // Empty, logged there, when a link beside the map leads out of the root the map lies in.
        FileUtils* files = FileUtils::getInstance();
        return files ? files->fullPathFromRelativeFile(relative, _tmxFileName) : std::string();
    }
    return _resources.empty() ? relative : _resources + "/" + relative;
}

// --- Elements -------------------------------------------------------------------------------------------

void TMXMapInfo::startElement(void*, const char* name, const char** attributes) {
    if (_refused) {
        return;
    }
    const Attributes a = toAttributes(attributes);
    const std::string element = name;

    if (element == "map") {
        const std::string orientation = text(a, "orientation");
        if (orientation == "isometric") {
            _orientation = kIsometric;
        } else if (orientation == "hexagonal") {
            _orientation = kHexagonal;
        } else if (orientation == "staggered") {
            _orientation = kStaggered;
        } else {
            // Missing or unknown orientations draw as the plainest one.
            _orientation = kOrthogonal;
        }
        _mapSize = Size(asFloat(a, "width"), asFloat(a, "height"));
        _tileSize = Size(asFloat(a, "tilewidth"), asFloat(a, "tileheight"));
        // Written as a negated "all are valid" because comparisons with NaN are false: a NaN size
        // is refused here too.
        if (!(_mapSize.width >= 0 && _mapSize.height >= 0 && _tileSize.width >= 0 && _tileSize.height >= 0)) {
            log("tmx: map size %gx%g or tile size %gx%g is negative", double(_mapSize.width),
                double(_mapSize.height), double(_tileSize.width), double(_tileSize.height));
            refuse();
            return;
        }
        _parentElement = kMap;
    } else if (element == "tileset") {
        const std::string source = text(a, "source");
        if (!source.empty()) {
            const std::string path = resolveBesideMap(source, "tileset file");
            const std::string fullPath =
                path.empty() ? path : FileUtils::getInstance()->fullPathForFilename(path);
            if (fullPath.empty()) {
                log("tmx: tileset file '%s' not found", source.c_str());
                return;
            }
            // The set of open files catches a file that leads back to itself, and the depth limit
            // catches long chains of different files. Either would otherwise recurse through this
            // handler until the stack runs out.
            if (_tilesetDepth >= kMaxTilesetDepth || _tilesetFilesOpen.count(fullPath) != 0) {
                log("tmx: tileset file '%s' names itself or nests deeper than %d files; not read again",
                    fullPath.c_str(), kMaxTilesetDepth);
                return;
            }
            // The first GID stands in the map, not in the tileset file, so it is carried over to
            // the nested parse. The cleared flag tells the tileset element there to use this value
            // instead of its own attribute.
            _currentFirstGID = std::max(0, asInt(a, "firstgid"));
            _recordFirstGID = false;
            _tilesetFilesOpen.insert(fullPath);
            ++_tilesetDepth;
            // The nested parse comes back into startElement and adds the tileset to the same list.
            // A file that cannot be read is logged and the map goes on without it.
            if (!parseXMLFile(fullPath)) {
                log("tmx: tileset file '%s' could not be read", fullPath.c_str());
            }
            --_tilesetDepth;
            // Removed once read, so that another tileset element may name the same file again.
            _tilesetFilesOpen.erase(fullPath);
            _recordFirstGID = true;
            return;
        }
        auto* tileset = new (std::nothrow) TMXTilesetInfo();
        if (tileset == nullptr) {
            refuse();
            return;
        }
        tileset->name = text(a, "name");
        if (_recordFirstGID) {
            tileset->firstGid = uint32_t(std::max(0, asInt(a, "firstgid")));
        } else {
            // Consumes the GID carried over from the map.
            tileset->firstGid = uint32_t(std::max(0, _currentFirstGID));
            _currentFirstGID = 0;
        }
        tileset->spacing = asInt(a, "spacing");
        tileset->margin = asInt(a, "margin");
        tileset->tileSize = Size(asFloat(a, "tilewidth"), asFloat(a, "tileheight"));
        const float stepX = tileset->tileSize.width + float(tileset->spacing);
        const float stepY = tileset->tileSize.height + float(tileset->spacing);
        // The step from one tile to the next must be positive as well: 32-pixel tiles with a
        // spacing of -32 would give a step of 0. The negated form refuses NaN sizes too.
        if (!(stepX > 0 && stepY > 0 && tileset->tileSize.width > 0 && tileset->tileSize.height > 0)) {
            log("tmx: tileset '%s' has tile size %gx%g with spacing %d", tileset->name.c_str(),
                double(tileset->tileSize.width), double(tileset->tileSize.height), tileset->spacing);
            tileset->release();
            refuse();
            return;
        }
        _tilesets.pushBack(tileset);
        // The list holds its own reference, so the one from new is given back. Layers and object
        // groups below are handed over the same way.
        tileset->release();
    } else if (element == "tile") {
        // The same tag has two meanings: inside a layer it is one cell of uncompressed XML data,
        // elsewhere it describes a tile of the latest tileset.
        if (_parentElement == kLayer) {
            if (_layers.empty()) {
                return;
            }
            TMXLayerInfo* layer = _layers.at(_layers.size() - 1);
            if (!layer->tiles.empty() && _xmlTileIndex < layer->tiles.size()) {
                // GIDs use all 32 bits, flip flags included: 2147483649 would not fit a signed
                // int, so the text is read as unsigned.
                layer->tiles[_xmlTileIndex] = uint32_t(std::strtoull(text(a, "gid").c_str(), nullptr, 10));
            }
            // Counts on past the last cell, so that endTileData can report how many tiles were
            // surplus.
            ++_xmlTileIndex;
        } else if (!_tilesets.empty()) {
            // The id counts from 0 within its tileset: with a first GID of 101, id 5 is GID 106.
            // The entry starts out empty, so a tile described twice keeps the properties of its
            // last description.
            _parentGID = _tilesets.at(_tilesets.size() - 1)->firstGid + uint32_t(asInt(a, "id"));
            _tileProperties[int(_parentGID)] = Value(ValueMap());
            _parentElement = kTile;
        }
    } else if (element == "layer") {
        auto* layer = new (std::nothrow) TMXLayerInfo();
        if (layer == nullptr) {
            refuse();
            return;
        }
        layer->name = text(a, "name");
        layer->layerSize = Size(asFloat(a, "width"), asFloat(a, "height"));
        const double cells = cellCount(layer->layerSize);
        // Each side too: a side of 0 would let the other pass at any size.
        if (!(layer->layerSize.width >= 0 && layer->layerSize.height >= 0 && cells <= kMaxLayerCells &&
              layer->layerSize.width <= kMaxLayerCells && layer->layerSize.height <= kMaxLayerCells)) {
            log("tmx: layer '%s' of %gx%g tiles is negative or above %.0f cells", layer->name.c_str(),
                double(layer->layerSize.width), double(layer->layerSize.height), kMaxLayerCells);
            layer->release();
            refuse();
            return;
        }
        // Whole cells only: a fractional size would make the array and the loops over it disagree.
        layer->layerSize = Size(float(int(layer->layerSize.width)), float(int(layer->layerSize.height)));
        layer->visible = !has(a, "visible") || Value(text(a, "visible")).asBool();
        if (has(a, "opacity")) {
            // An opacity of 0.5 gives 127.5 and is cut to 127; values outside 0 to 1 end at 0 or
            // 255.
            layer->opacity = uint8_t(std::clamp(saturatedInt(asFloat(a, "opacity") * 255.0f), 0, 255));
        }
        layer->offset = Vec2(asFloat(a, "x"), asFloat(a, "y"));
        _layers.pushBack(layer);
        layer->release();
        _parentElement = kLayer;
    } else if (element == "objectgroup") {
        auto* group = new (std::nothrow) TMXObjectGroup();
        if (group == nullptr) {
            refuse();
            return;
        }
        group->groupName = text(a, "name");
        // The group's offset is given in tiles and kept in pixels, using the tile size of the map
        // element, which must have been read before.
        group->positionOffset = Vec2(asFloat(a, "x") * _tileSize.width, asFloat(a, "y") * _tileSize.height);
        _objectGroups.pushBack(group);
        group->release();
        _parentElement = kObjectGroup;
    } else if (element == "image") {
        if (_tilesets.empty()) {
            return;
        }
        _tilesets.at(_tilesets.size() - 1)->sourceImage =
            resolveBesideMap(text(a, "source"), "tileset image");
    } else if (element == "data") {
        if (_layers.empty()) {
            return;
        }
        TMXLayerInfo* layer = _layers.at(_layers.size() - 1);
        const std::string encoding = text(a, "encoding");
        const std::string compression = text(a, "compression");
        if (encoding.empty()) {
            _layerAttribs = kAttribNone;
            // Plain XML tiles arrive one element at a time, so all cells are made here as 0
            // (empty) and filled by index. Cells without an element stay empty.
            layer->tiles.assign(cellsOf(layer->layerSize), 0u);
            _xmlTileIndex = 0;
        } else if (encoding == "base64") {
            _layerAttribs = kAttribBase64;
            if (compression == "gzip") {
                _layerAttribs |= kAttribGzip;
            } else if (compression == "zlib") {
                _layerAttribs |= kAttribZlib;
            }
            // The encoded text follows in textHandler calls and is decoded at the end tag.
            _storingCharacters = true;
            _currentString.clear();
        } else {
            log("tmx: layer '%s' has tile data encoded as '%s', which is not supported; the layer is left "
                "out",
                layer->name.c_str(), encoding.c_str());
            // With no flag set, endTileData does nothing and the tile elements find no cells to
            // fill.
            _layerAttribs = 0;
        }
    } else if (element == "object") {
        if (_objectGroups.empty()) {
            return;
        }
        TMXObjectGroup* group = _objectGroups.at(_objectGroups.size() - 1);
        ValueMap object;
        // These keys exist in each object, with a null value where the attribute is missing. Width
        // and height are then replaced by their values in points.
        for (const char* key : {"name", "type", "width", "height", "gid"}) {
            object[key] = valueOrNull(a, key);
        }
        const int x = asInt(a, "x");
        const int y = asInt(a, "y");
        const int w = asInt(a, "width");
        const int h = asInt(a, "height");
        const Vec2& offset = group->positionOffset;
        const float s = _contentScaleFactor;
        // The lower-left corner in points, y up.
        object["x"] = Value((float(x) + offset.x) / s);
        // TMX measures y downward from the top of the map. On a map 10 tiles of 32 pixels high, an
        // object at y 64 with height 32 ends up at 320 - 64 - 32 = 224, at scale 1 and without a
        // group offset.
        object["y"] = Value((_mapSize.height * _tileSize.height - float(y) - offset.y - float(h)) / s);
        object["width"] = Value(float(w) / s);
        object["height"] = Value(float(h) / s);
        group->objects.emplace_back(std::move(object));
        _parentElement = kObject;
    } else if (element == "property") {
        const std::string propertyName = text(a, "name");
        Value value = valueOrNull(a, "value");
        // Goes to whichever element was opened last. Maps, layers and groups keep the first value
        // of a repeated name, while objects and tiles keep the last; an object's property may
        // therefore replace a built-in key such as "x". Without a parent the property is dropped.
        switch (_parentElement) {
        case kMap:
            _properties.emplace(propertyName, std::move(value));
            break;
        case kLayer:
            if (!_layers.empty()) {
                _layers.at(_layers.size() - 1)->properties.emplace(propertyName, std::move(value));
            }
            break;
        case kObjectGroup:
            if (!_objectGroups.empty()) {
                _objectGroups.at(_objectGroups.size() - 1)
                    ->properties.emplace(propertyName, std::move(value));
            }
            break;
        case kObject:
            if (!_objectGroups.empty() && !_objectGroups.at(_objectGroups.size() - 1)->objects.empty()) {
                Value& object = _objectGroups.at(_objectGroups.size() - 1)->objects.back();
                object.asValueMap()[propertyName] = std::move(value);
            }
            break;
        case kTile: {
            Value& tile = _tileProperties[int(_parentGID)];
            if (tile.getType() != Value::Type::MAP) {
                tile = Value(ValueMap());
            }
            tile.asValueMap()[propertyName] = std::move(value);
            break;
        }
        default:
            break;
        }
    } else if (element == "polygon" || element == "polyline") {
        if (_objectGroups.empty() || _objectGroups.at(_objectGroups.size() - 1)->objects.empty()) {
            return;
        }
        TMXObjectGroup* group = _objectGroups.at(_objectGroups.size() - 1);
        const std::string points = text(a, "points");
        if (points.empty()) {
            return;
        }
        ValueVector list;
        size_t start = 0;
        // Splits "0,0 32,16" at single spaces into two points. The condition includes start ==
        // size, so a trailing or doubled space adds a point without coordinates.
        while (start <= points.size()) {
            size_t end = points.find(' ', start);
            if (end == std::string::npos) {
                end = points.size();
            }
            const std::string pair = points.substr(start, end - start);
            ValueMap point;
            const size_t comma = pair.find(',');
            const std::string first = pair.substr(0, comma);
            if (!first.empty()) {
                point["x"] = Value(int(leadingInt(first) + saturatedInt(group->positionOffset.x)));
            }
            if (comma != std::string::npos) {
                // The second number ends at a further comma, if there is one: "3,4,5" gives x 3
                // and y 4. Without one the length wraps to a huge value, which substr cuts at the
                // end of the text.
                const std::string second = pair.substr(comma + 1, pair.find(',', comma + 1) - comma - 1);
                if (!second.empty()) {
                    point["y"] = Value(int(leadingInt(second) + saturatedInt(group->positionOffset.y)));
                }
            }
            list.emplace_back(std::move(point));
            start = end + 1;
        }
        // The key tells a closed shape from an open line. The list belongs to the latest object,
        // the one that encloses this element.
        group->objects.back().asValueMap()[element == "polygon" ? "points" : "polylinePoints"] =
            Value(std::move(list));
    }
}

void TMXMapInfo::endElement(void*, const char* name) {
    if (_refused) {
        return;
    }
    const std::string element = name;
    if (element == "data") {
        endTileData();
    } else if (element == "map" || element == "layer" || element == "objectgroup" || element == "object") {
        // After an object the parent is none rather than its group, so a group's properties count
        // only ahead of its objects.
        _parentElement = kNone;
    } else if (element == "tileset") {
        _recordFirstGID = true;
    }
}

// Turns the collected text into GIDs in up to three steps: base64, inflating, then storeTiles. A
// failing step logs and returns before layer->tiles is touched.
void TMXMapInfo::endTileData() {
    if (_layers.empty()) {
        return;
    }
    TMXLayerInfo* layer = _layers.at(_layers.size() - 1);
    const size_t cells = cellsOf(layer->layerSize);
    if ((_layerAttribs & kAttribBase64) != 0) {
        _storingCharacters = false;
        unsigned char* decodedBytes = nullptr;
        const int decodedLength =
            base64DecodeAlloc(reinterpret_cast<const unsigned char*>(_currentString.data()),
                              unsigned(_currentString.size()), &decodedBytes);
        // Takes ownership at once, so the buffer is freed on every return below.
        MallocBytes decoded(decodedBytes);
        _currentString.clear();
        if (decodedLength <= 0 || decoded == nullptr) {
            log("tmx: tile data of layer '%s' is not base64; the layer is left out", layer->name.c_str());
            return;
        }
        if ((_layerAttribs & (kAttribGzip | kAttribZlib)) != 0) {
            unsigned char* inflatedBytes = nullptr;
            // The hint is the exact size expected, 4 bytes per cell: 40000 for a 100x100 layer.
            // The minimum of 64 keeps it above 0 for a layer without cells.
            const int64_t inflatedLength = ZipUtils::inflateMemoryWithSizeHint(
                decoded.get(), decodedLength, &inflatedBytes, std::max<int64_t>(int64_t(cells) * 4, 64));
            MallocBytes inflated(inflatedBytes);
            if (inflatedLength <= 0 || inflated == nullptr) {
                log("tmx: tile data of layer '%s' does not inflate; the layer is left out",
                    layer->name.c_str());
                return;
            }
            storeTiles(layer, inflated.get(), size_t(inflatedLength));
        } else {
            storeTiles(layer, decoded.get(), size_t(decodedLength));
        }
    } else if ((_layerAttribs & kAttribNone) != 0) {
        // The array already has its full size from the start tag, so a wrong count is just logged.
        if (_xmlTileIndex != cells) {
            log("tmx: layer '%s' lists %zu tiles for %zu cells; %s", layer->name.c_str(), _xmlTileIndex,
                cells, _xmlTileIndex < cells ? "the rest are empty" : "the surplus is ignored");
        }
        _xmlTileIndex = 0;
    }
}

// The array gets exactly one entry per cell whatever the length, which TMXLayer::setupTiles relies
// on. For 3 cells and 10 bytes, two GIDs are read, the last 2 bytes are dropped and the third cell
// stays 0.
void TMXMapInfo::storeTiles(TMXLayerInfo* layer, const unsigned char* bytes, size_t length) {
    const size_t cells = cellsOf(layer->layerSize);
    const size_t given = length / 4;
    if (given != cells || length % 4 != 0) {
        log("tmx: layer '%s' has %zu bytes of tile data for %zu cells; %s", layer->name.c_str(), length,
            cells, given < cells ? "the rest are empty" : "the surplus is ignored");
    }
    layer->tiles.assign(cells, 0u);
    const size_t count = std::min(given, cells);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* b = bytes + i * 4;
        // GIDs are stored low byte first; putting them together byte by byte works on any host
        // byte order and alignment. The bytes 5, 1, 0, 0 give 261.
        layer->tiles[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
}

// The parser may deliver one text in several pieces, so they are appended until the end tag. Text
// outside encoded tile data is skipped.
void TMXMapInfo::textHandler(void*, const char* text, int length) {
    if (_storingCharacters && !_refused && length > 0) {
        _currentString.append(text, size_t(length));
    }
}

} // namespace tessel
