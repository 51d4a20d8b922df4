// The process-wide table of font atlases by name, so that every label of one font file, size and style
// shares one atlas. Labels take atlases only from here and give them back only through releaseFontAtlas.
#pragma once

#include <functional>
#include <string>

#include "2d/TTFConfig.h"
#include "math/Vec2.h"

namespace tessel {

class Font;
class FontAtlas;
class Texture2D;

class FontAtlasCache {
public:
    FontAtlasCache() = delete;

    /// The atlas of the TrueType config, with one reference for the caller; null (nothing cached) when
    /// the font cannot be loaded or its atlas made.
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    /// The atlas of a bitmap font (".fnt" file, image offset in pixels), with one reference for the
    /// caller; null when the description or its page cannot be loaded.
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    /// Character-map atlases from a property list, a texture or an image file, with one reference for
    /// the caller; null when the grid cannot be made.
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight,
                                          int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                          int startCharMap);
    /// Gives one reference back; the entry goes with the last. False for null or an atlas not cached.
    static bool releaseFontAtlas(FontAtlas* atlas);

    /// The file name, "df" with a distance field, then the size with two decimals ("a.ttf12.00").
    static std::string generateFontName(const std::string& fontFileName, float size, bool useDistanceField);
    /// The cache name of a TrueType config.
    static std::string generateTTFName(const TTFConfig& config);

    /// The cached atlas of the name (retained for the caller), or one made by `makeFont` and its
    /// createFontAtlas, cached under the name; null when either fails. The font kinds' getters share it.
    static FontAtlas* getOrCreate(const std::string& name, const std::function<Font*()>& makeFont);

    /// The atlas cached under the name, without a reference for the caller, or null.
    static FontAtlas* find(const std::string& name);
    static size_t getCount();
};

} // namespace tessel
