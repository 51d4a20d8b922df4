/*
 * Turns sprite sheets into named frames that share one texture and hands them out by name or
 * alias. A load by file resolves the sheet and its texture, then passes the parsed dictionary to
 * addSpriteFramesWithDictionary, which builds the frames and adds polygons and nine-patch insets
 * where the sheet calls for them. Three containers work together: the frames, each holding a
 * reference, the aliases, which map to frame names and not to frames, and the sheet names already
 * loaded, which make a repeated load a no-op. A sheet is marked as loaded only after its
 * dictionary was accepted, so a failed load can be tried again.
 */
#include "2d/SpriteFrameCache.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "2d/PolygonInfo.h"
#include "2d/SpriteFrame.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/ResourceMisses.h"
#include "math/GeometryStrings.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/NinePatchImageParser.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace tessel {

SpriteFrameCache* SpriteFrameCache::s_sharedSpriteFrameCache = nullptr;

namespace {

// Looks up without inserting, so it works on const maps and a missing key reads as a null value.
// The result refers into the map and is valid only as long as the map is.
const Value& valueAt(const ValueMap& map, const char* key) {
    const auto it = map.find(key);
    return it != map.end() ? it->second : Value::Null;
}

// The sheet's texture when the sheet names none: its name with ".png" for its extension, or appended
// when the last path component has no extension.
std::string derivedTextureName(const std::string& plist) {
    // A dot counts only in the last path component: "ui/icons.plist" gives "ui/icons.png", while
    // "ui.v2/icons" has its dot before the slash and gives "ui.v2/icons.png".
    const size_t dot = plist.rfind('.');
    const size_t slash = plist.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return plist + ".png";
    }
    return plist.substr(0, dot) + ".png";
}

bool endsWithNinePatch(const std::string& name) {
    static const std::string kSuffix = ".9.png";
    // The size test is strict, so a name that is nothing but the suffix does not count. It also
    // keeps the subtraction in the next line from wrapping around.
    return name.size() > kSuffix.size() &&
           name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

} // namespace

// Made on first use, without a lock. If the allocation fails the pointer stays null, the caller
// gets null, and the next call tries again.
SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (s_sharedSpriteFrameCache == nullptr) {
        s_sharedSpriteFrameCache = new (std::nothrow) SpriteFrameCache();
        if (s_sharedSpriteFrameCache != nullptr) {
            s_sharedSpriteFrameCache->init();
        }
    }
    return s_sharedSpriteFrameCache;
}

// Gives up the reference that came from new in getInstance. Clearing the pointer lets a later
// getInstance build a fresh, empty cache.
void SpriteFrameCache::destroyInstance() {
    TS_SAFE_RELEASE_NULL(s_sharedSpriteFrameCache);
}

SpriteFrameCache::~SpriteFrameCache() {
    _loadedFileNames.clear();
    _spriteFramesAliases.clear();
    // The map holds plain pointers, so clearing it alone would leak the one reference that each
    // entry owns.
    for (auto& entry : _spriteFrames) {
        entry.second->release();
    }
    _spriteFrames.clear();
}

bool SpriteFrameCache::init() {
    _spriteFrames.max_load_factor(1.0f);
    // With a load factor of 1, reserving 20 lets the first 20 entries go in without a rehash.
    _spriteFrames.reserve(20);
    _spriteFramesAliases.max_load_factor(1.0f);
    _spriteFramesAliases.reserve(20);
    _loadedFileNames.clear();
    return true;
}

// --- Loading -----------------------------------------------------------------------------------------

ValueMap SpriteFrameCache::readSheet(const std::string& plist, std::string* outFullPath) const {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files != nullptr ? files->fullPathForFilename(plist) : std::string();
    if (outFullPath != nullptr) {
        *outFullPath = fullPath;
    }
    // Without file utilities fullPath is empty, so the test stops before files is dereferenced.
    // The empty map returned here is the failure signal that callers check for.
    if (fullPath.empty() || !files->isFileExist(fullPath)) {
        log("spriteframecache: no sprite sheet '%s'", plist.c_str());
        ResourceMisses::note(ResourceKind::File, plist);
        return ValueMap();
    }
    ValueMap dictionary = files->getValueMapFromFile(fullPath);
    TS_FAIL_IF(dictionary.empty(), ValueMap(), "spriteframecache: '%s' is no readable property list",
               plist.c_str());
    return dictionary;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    TS_FAIL_IF(files == nullptr, , "spriteframecache: no file utilities for '%s'", plist.c_str());
    const std::string fullPath = files->fullPathForFilename(plist);
    // Absolute names come back as they are, found or not.
    if (fullPath.empty() || !files->isFileExist(fullPath)) {
        log("spriteframecache: no sprite sheet '%s'", plist.c_str());
        ResourceMisses::note(ResourceKind::File, plist);
        return;
    }
    // The key is the name as the caller wrote it, not the full path. The same sheet under a second
    // spelling is read again, but frames whose names are already cached are then skipped.
    if (_loadedFileNames.count(plist) != 0) {
        return;
    }
    const ValueMap dictionary = files->getValueMapFromFile(fullPath);
    TS_FAIL_IF(dictionary.empty(), , "spriteframecache: '%s' is no readable property list", plist.c_str());

    std::string texturePath;
    const Value& metadata = valueAt(dictionary, "metadata");
    if (metadata.getType() == Value::Type::MAP) {
        texturePath = valueAt(metadata.asValueMap(), "textureFileName").asString();
    }
    if (!texturePath.empty()) {
        // A texture name in the metadata is taken relative to the sheet, not to the search paths.
        // An empty result means the name was refused, and nothing is loaded.
        texturePath = files->fullPathFromRelativeFile(texturePath, plist);
        TS_FAIL_IF(texturePath.empty(), ,
                   "spriteframecache: the texture named by '%s' lies outside its folder", plist.c_str());
    } else {
        texturePath = derivedTextureName(plist);
    }

    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache != nullptr ? cache->addImage(texturePath) : nullptr;
    TS_FAIL_IF(texture == nullptr, , "spriteframecache: cannot load the texture '%s' of '%s'",
               texturePath.c_str(), plist.c_str());
    // The sheet's name is recorded only on success. After a refused dictionary the next call
    // starts over from the file.
    if (addSpriteFramesWithDictionary(dictionary, texture)) {
        _loadedFileNames.insert(plist);
    }
}

void SpriteFrameCache::addSpriteFramesWithFileAndTexture(const std::string& plist,
                                                         const std::string& textureFileName) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache != nullptr ? cache->addImage(textureFileName) : nullptr;
    TS_FAIL_IF(texture == nullptr, , "spriteframecache: cannot load the texture '%s' for '%s'",
               textureFileName.c_str(), plist.c_str());
    addSpriteFramesWithTexture(plist, texture);
}

void SpriteFrameCache::addSpriteFramesWithTexture(const std::string& plist, Texture2D* texture) {
    TS_FAIL_IF(texture == nullptr, , "spriteframecache: no texture for '%s'", plist.c_str());
    if (_loadedFileNames.count(plist) != 0) {
        return;
    }
    const ValueMap dictionary = readSheet(plist, nullptr);
    if (dictionary.empty()) {
        return;
    }
    if (addSpriteFramesWithDictionary(dictionary, texture)) {
        _loadedFileNames.insert(plist);
    }
}

// Builds the frames in one pass over the "frames" dictionary. False means the sheet as a whole was
// refused before a frame was added: no texture, no frames dictionary or an unsupported format.
// Single bad frames are logged and skipped and the result is still true, so callers then count the
// sheet as loaded.
bool SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture) {
    TS_FAIL_IF(texture == nullptr, false, "spriteframecache: a sheet needs a texture");
    const Value& framesValue = valueAt(dictionary, "frames");
    TS_FAIL_IF(framesValue.getType() != Value::Type::MAP, false,
               "spriteframecache: the sheet has no \"frames\" dictionary");
    const ValueMap& frames = framesValue.asValueMap();

    // A sheet without a metadata dictionary is read as format 0, with one key per number.
    int format = 0;
    Size textureSize;
    const Value& metadataValue = valueAt(dictionary, "metadata");
    if (metadataValue.getType() == Value::Type::MAP) {
        const ValueMap& metadata = metadataValue.asValueMap();
        format = valueAt(metadata, "format").asInt();
        const Value& size = valueAt(metadata, "size");
        if (!size.isNull()) {
            textureSize = SizeFromString(size.asString());
        }
    }
    TS_FAIL_IF(format < 0 || format > 3, false, "spriteframecache: sheet format %d is not supported (0 to 3)",
               format);
    // Polygon texture coordinates need the texture's size; a sheet that omits it means the whole texture.
    if (textureSize.width <= 0 || textureSize.height <= 0) {
        textureSize = Size(float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    }

    TextureCache* cache = Director::getInstance()->getTextureCache();
    const std::string texturePath = cache != nullptr ? cache->getTextureFilePath(texture) : std::string();
    // Created when the first nine-patch name turns up, so that sheets without one never decode the
    // image a second time.
    Image* ninePatchImage = nullptr;
    bool ninePatchImageTried = false;

    for (const auto& [name, frameValue] : frames) {
        // The first frame under a name wins and is not replaced. The skip comes before the aliases
        // are read, so the aliases of a skipped entry are not registered either.
        if (_spriteFrames.count(name) != 0) {
            continue;
        }
        if (frameValue.getType() != Value::Type::MAP) {
            log("spriteframecache: frame '%s' is no dictionary; skipped", name.c_str());
            continue;
        }
        const ValueMap& frameDict = frameValue.asValueMap();
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size untrimmedSize;
        // The formats differ in their keys and in how values are written: format 0 has separate
        // numbers, the others have strings to parse. Rotation is read only in formats 2 and 3; a
        // "rotated" key in format 1 is ignored.
        switch (format) {
        case 0:
            rect = Rect(valueAt(frameDict, "x").asFloat(), valueAt(frameDict, "y").asFloat(),
                        valueAt(frameDict, "width").asFloat(), valueAt(frameDict, "height").asFloat());
            offset = Vec2(valueAt(frameDict, "offsetX").asFloat(), valueAt(frameDict, "offsetY").asFloat());
            // Some tools write negative original sizes.
            untrimmedSize = Size(float(std::abs(valueAt(frameDict, "originalWidth").asInt())),
                                 float(std::abs(valueAt(frameDict, "originalHeight").asInt())));
            break;
        case 1:
        case 2:
            rect = RectFromString(valueAt(frameDict, "frame").asString());
            rotated = format == 2 && valueAt(frameDict, "rotated").asBool();
            offset = PointFromString(valueAt(frameDict, "offset").asString());
            untrimmedSize = SizeFromString(valueAt(frameDict, "sourceSize").asString());
            break;
        default: {
            const Size spriteSize = SizeFromString(valueAt(frameDict, "spriteSize").asString());
            const Rect textureRect = RectFromString(valueAt(frameDict, "textureRect").asString());
            // Only the origin of "textureRect" is used; the size comes from "spriteSize". An
            // origin of (10, 20) and a sprite size of 30 x 40 give the rectangle (10, 20, 30, 40).
            rect = Rect(textureRect.origin, spriteSize);
            rotated = valueAt(frameDict, "textureRotated").asBool();
            offset = PointFromString(valueAt(frameDict, "spriteOffset").asString());
            untrimmedSize = SizeFromString(valueAt(frameDict, "spriteSourceSize").asString());
            const Value& aliases = valueAt(frameDict, "aliases");
            if (aliases.getType() == Value::Type::VECTOR) {
                for (const Value& alias : aliases.asValueVector()) {
                    const std::string aliasName = alias.asString();
                    if (!aliasName.empty()) {
                        // The alias stores the frame's name, so it follows whatever frame holds
                        // that name later. When two frames claim one alias, the one visited last
                        // gets it.
                        _spriteFramesAliases[aliasName] = Value(name);
                    }
                }
            }
            break;
        }
        }

        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, untrimmedSize);
        if (frame == nullptr) {
            log("spriteframecache: no memory for frame '%s'", name.c_str());
            continue;
        }
        // A polygon that fails its checks does not cost the frame: it is still cached, without
        // polygon vertices, and shows as a plain rectangle.
        if (format == 3 && frameDict.count("vertices") != 0) {
            PolygonInfo polygon;
            if (makePolygonInfo(parseIntegerList(valueAt(frameDict, "vertices").asString()),
                                parseIntegerList(valueAt(frameDict, "verticesUV").asString()),
                                parseIntegerList(valueAt(frameDict, "triangles").asString()), textureSize,
                                untrimmedSize, name, &polygon)) {
                frame->setPolygonInfo(polygon);
            }
        }
        if (endsWithNinePatch(name)) {
            if (!ninePatchImageTried) {
                // Set before the attempt, so an unreadable image is tried and logged once per
                // call, not once for each nine-patch frame.
                ninePatchImageTried = true;
                ninePatchImage = new (std::nothrow) Image();
                if (ninePatchImage != nullptr &&
                    (texturePath.empty() || !ninePatchImage->initWithImageFile(texturePath))) {
                    log("spriteframecache: cannot read the nine-patch borders of '%s'", texturePath.c_str());
                    ninePatchImage->release();
                    ninePatchImage = nullptr;
                }
            }
            if (ninePatchImage != nullptr) {
                NinePatchImageParser parser;
                // The parser gets the frame's own pixel rectangle and rotation, because the
                // borders are looked for inside the sheet's image and not in a separate file.
                parser.setSpriteFrameInfo(ninePatchImage, frame->getRectInPixels(), frame->isRotated());
                texture->addSpriteFrameCapInset(frame, parser.parseCapInset());
            }
        }
        // The factory returned an autoreleased frame; this reference is the cache's own and is
        // given back when the entry is removed.
        frame->retain();
        _spriteFrames[name] = frame;
    }
    TS_SAFE_RELEASE(ninePatchImage);
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _loadedFileNames.count(plist) != 0;
}

// Each piece between spaces yields exactly one value, so positions stay aligned: "1  2" with two
// spaces gives 1, 0, 2. A piece that is no number or does not fit an int becomes 0, and "12a"
// gives 12. Empty text gives a single 0, not an empty list.
std::vector<int> SpriteFrameCache::parseIntegerList(const std::string& text) {
    std::vector<int> values;
    size_t start = 0;
    while (true) {
        const size_t space = text.find(' ', start);
        const std::string piece =
            text.substr(start, space == std::string::npos ? std::string::npos : space - start);
        // strtol reports overflow only through errno and does not reset it on success, so an old
        // error would otherwise spoil a good number.
        errno = 0;
        char* end = nullptr;
        const long value = std::strtol(piece.c_str(), &end, 10);
        const bool number = end != piece.c_str() && errno == 0 && value >= std::numeric_limits<int>::min() &&
                            value <= std::numeric_limits<int>::max();
        values.push_back(number ? int(value) : 0);
        if (space == std::string::npos) {
            break;
        }
        start = space + 1;
    }
    return values;
}

// Checks everything before allocating, so outPolygon is untouched whenever the result is false.
// Coordinates come in x, y pairs and an odd value at the end is ignored: 5 values make 2 vertices.
bool SpriteFrameCache::makePolygonInfo(const std::vector<int>& vertices, const std::vector<int>& verticesUV,
                                       const std::vector<int>& triangleIndices,
                                       const Size& textureSizeInPixels, const Size& untrimmedSizeInPixels,
                                       const std::string& frameName, PolygonInfo* outPolygon) {
    const size_t vertexCount = vertices.size() / 2;
    // The renderer reads every index's vertex: an index past the vertices would read beyond the array.
    TS_FAIL_IF(vertexCount == 0 || vertexCount > 65536 || verticesUV.size() < vertexCount * 2, false,
               "spriteframecache: polygon of '%s' has %zu vertex values and %zu texture values",
               frameName.c_str(), vertices.size(), verticesUV.size());
    TS_FAIL_IF(triangleIndices.empty() || triangleIndices.size() % 3 != 0, false,
               "spriteframecache: polygon of '%s' has %zu triangle indices, not a multiple of 3",
               frameName.c_str(), triangleIndices.size());
    for (int index : triangleIndices) {
        TS_FAIL_IF(index < 0 || size_t(index) >= vertexCount, false,
                   "spriteframecache: polygon of '%s' names vertex %d of %zu", frameName.c_str(), index,
                   vertexCount);
    }
    TS_FAIL_IF(textureSizeInPixels.width <= 0 || textureSizeInPixels.height <= 0, false,
               "spriteframecache: polygon of '%s' without a texture size", frameName.c_str());

    auto* verts = new (std::nothrow) TexturedVertex[vertexCount];
    auto* indices = new (std::nothrow) uint16_t[triangleIndices.size()];
    // One of the two allocations may have succeeded. Deleting both covers each case, since
    // delete[] ignores null.
    if (verts == nullptr || indices == nullptr) {
        delete[] verts;
        delete[] indices;
        log("spriteframecache: no memory for the polygon of '%s'", frameName.c_str());
        return false;
    }
    const float factor = Director::getInstance()->getContentScaleFactor();
    for (size_t i = 0; i < vertexCount; ++i) {
        TexturedVertex& vertex = verts[i];
        // The sheet measures y downwards from the top of the untrimmed picture, the polygon
        // upwards from its bottom. With a height of 100, a factor of 2 and a sheet vertex of (40,
        // 30), the result is x = 20 and y = (100 - 30) / 2 = 35.
        vertex.vertices = Vec3(float(vertices[i * 2]) / factor,
                               (untrimmedSizeInPixels.height - float(vertices[i * 2 + 1])) / factor, 0.0f);
        vertex.colors = ColorRGBA(255, 255, 255, 255);
        // Texture coordinates become fractions of the texture's size and are not flipped: 64 in a
        // texture 256 wide gives 0.25. Both values are in pixels, so the scale factor plays no
        // part.
        vertex.texCoords = Vec2(float(verticesUV[i * 2]) / textureSizeInPixels.width,
                                float(verticesUV[i * 2 + 1]) / textureSizeInPixels.height);
    }
    for (size_t i = 0; i < triangleIndices.size(); ++i) {
        indices[i] = uint16_t(triangleIndices[i]);
    }
    outPolygon->setTriangles(verts, int64_t(vertexCount), indices, int64_t(triangleIndices.size()));
    outPolygon->setRect(Rect(0, 0, untrimmedSizeInPixels.width, untrimmedSizeInPixels.height));
    return true;
}

// --- Frames ------------------------------------------------------------------------------------------

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName) {
    TS_FAIL_IF(frame == nullptr, , "spriteframecache: null frame for '%s'", frameName.c_str());
    // Retained before the old entry is released, so adding the same frame again under its name
    // cannot destroy it. Unlike sheet loading, this replaces an existing frame: emplace leaves the
    // old entry in place, and its pointer is then swapped by hand.
    frame->retain();
    auto [it, inserted] = _spriteFrames.emplace(frameName, frame);
    if (!inserted) {
        it->second->release();
        it->second = frame;
    }
}

// Reads the sheet again to learn its frame names, so the file must still be there; otherwise
// nothing is removed and the sheet stays marked as loaded. Frames go by name alone, including one
// that addSpriteFrame put under a name the sheet lists.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const ValueMap dictionary = readSheet(plist, nullptr);
    if (dictionary.empty()) {
        return;
    }
    const Value& framesValue = valueAt(dictionary, "frames");
    if (framesValue.getType() == Value::Type::MAP) {
        std::vector<std::string> names;
        for (const auto& entry : framesValue.asValueMap()) {
            if (_spriteFrames.count(entry.first) != 0) {
                names.push_back(entry.first);
            }
        }
        for (const std::string& name : names) {
            removeSpriteFrameByName(name);
        }
    }
    // Without this a later load of the same sheet would return early and its frames would stay
    // missing.
    _loadedFileNames.erase(plist);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& frameName) {
    const auto it = _spriteFrames.find(frameName);
    if (it != _spriteFrames.end()) {
        SpriteFrame* frame = it->second;
        // The entry goes first, so the map never holds a pointer to a frame that the release may
        // have destroyed. Aliases are not resolved here; only a frame's own name removes it.
        _spriteFrames.erase(it);
        frame->release();
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    for (auto& entry : _spriteFrames) {
        entry.second->release();
    }
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
    // Forgetting the sheet names along with the frames lets every sheet be loaded again.
    _loadedFileNames.clear();
}

// A frame's own name takes precedence over an equal alias. Aliases are followed for one step only,
// and an alias whose frame has been removed gives null. The frame is returned without an extra
// reference, so a caller that keeps it beyond its removal from the cache must retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& frameName) const {
    const auto it = _spriteFrames.find(frameName);
    if (it != _spriteFrames.end()) {
        return it->second;
    }
    const auto alias = _spriteFramesAliases.find(frameName);
    if (alias != _spriteFramesAliases.end()) {
        const std::string key = alias->second.asString();
        if (!key.empty()) {
            const auto aliased = _spriteFrames.find(key);
            return aliased != _spriteFrames.end() ? aliased->second : nullptr;
        }
    }
    return nullptr;
}

} // namespace tessel
