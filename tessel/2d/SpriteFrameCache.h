// The process-wide table from frame names to sprite frames, filled from sprite sheets: an image plus a
// property list of its frames in one of the formats 0 to 3 (rectangles, rotation, trim offsets, aliases,
// polygons and nine-patch frames).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/Value.h"
#include "math/Rect.h"
#include "math/Size.h"

namespace tessel {

class PolygonInfo;
class SpriteFrame;
class Texture2D;

/// Main thread only.
class SpriteFrameCache : public Ref {
public:
    /// The cache, made on first use.
    static SpriteFrameCache* getInstance();
    /// Releases the cache and every frame it holds; the next getInstance makes a new one.
    static void destroyInstance();

    /// Releases every frame.
    ~SpriteFrameCache() override;

    /// Reserves the tables. Returns true.
    bool init();

    /// Adds the frames of the sheet, drawn from the texture named in its "metadata" / "textureFileName"
    /// (relative to the sheet) or, without one, the sheet's name with ".png" in place of its extension.
    /// A sheet is read once per name; a sheet whose texture cannot be loaded is not marked read, so a
    /// later call tries again. Bad sheets are logged and add nothing.
    void addSpriteFramesWithFile(const std::string& plist);
    /// The same with the texture loaded from the given image file; nothing when it cannot be loaded.
    void addSpriteFramesWithFileAndTexture(const std::string& plist, const std::string& textureFileName);
    /// The same with the given texture.
    void addSpriteFramesWithTexture(const std::string& plist, Texture2D* texture);
    /// Adds the frames of a sheet's root dictionary over the texture; names the cache holds already
    /// keep their frames. False (logged) for a dictionary that is no sheet: nothing is added then.
    bool addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);

    /// Whether the sheet of that name (as passed in) has been read.
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    /// Stores the frame under the name (retained), replacing a frame of that name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);
    /// Removes the frames the sheet lists and forgets that it was read; aliases stay. Nothing for a
    /// sheet that cannot be read.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrameByName(const std::string& frameName);
    /// Removes every frame and alias and forgets every sheet read.
    void removeSpriteFrames();

    /// The frame of that name, else the frame its alias names; null when neither exists.
    SpriteFrame* getSpriteFrameByName(const std::string& frameName) const;

    /// Frames held.
    size_t getSpriteFrameCount() const { return _spriteFrames.size(); }

    /// The decimal integers of a text split at single spaces: always one more value than there are
    /// spaces; a piece that is not a number reads 0.
    static std::vector<int> parseIntegerList(const std::string& text);

    /// The polygon of a format-3 frame from its "vertices", "verticesUV" and "triangles" values (pixels),
    /// the texture's size in pixels and the frame's untrimmed size in pixels. False (logged) when the
    /// lists do not describe triangles over the vertices: *outPolygon is then left empty.
    static bool makePolygonInfo(const std::vector<int>& vertices, const std::vector<int>& verticesUV,
                                const std::vector<int>& triangleIndices, const Size& textureSizeInPixels,
                                const Size& untrimmedSizeInPixels, const std::string& frameName,
                                PolygonInfo* outPolygon);

protected:
    SpriteFrameCache() = default;

    /// The sheet's root dictionary, or an empty map (logged) when it cannot be read.
    ValueMap readSheet(const std::string& plist, std::string* outFullPath) const;

    std::unordered_map<std::string, SpriteFrame*> _spriteFrames;
    ValueMap _spriteFramesAliases;
    std::set<std::string> _loadedFileNames;

    static SpriteFrameCache* s_sharedSpriteFrameCache;
};

} // namespace tessel
