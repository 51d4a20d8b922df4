/*
 * Turns font requests into string keys and hands out one shared FontAtlas for each key. The
 * getters build a name and a factory, and getOrCreate looks the name up and runs the factory only
 * on a miss. The table stores plain pointers, so an entry is valid only while callers hold
 * references. Each successful getter call therefore has to be paired with one releaseFontAtlas,
 * which drops the entry before the last reference goes.
 */
#include "2d/FontAtlasCache.h"

#include <cstdio>
#include <unordered_map>

#include "2d/Font.h"
#include "2d/FontAtlas.h"
#include "2d/FontCharMap.h"
#include "2d/FontFNT.h"
#include "2d/FontFreeType.h"
#include "base/TextJoin.h"
#include "renderer/Texture2D.h"

namespace tessel {

namespace {
// Holds no reference of its own: every atlas handed out carries one for its caller.
std::unordered_map<std::string, FontAtlas*>& atlases() {
    static std::unordered_map<std::string, FontAtlas*> s_atlases;
    return s_atlases;
}
} // namespace

// Sizes that print alike share a name: 12.001 and 12 both end in "12.00". The font kinds without a
// size pass 0 and end in "0.00".
std::string FontAtlasCache::generateFontName(const std::string& fontFileName, float size,
                                             bool useDistanceField) {
    std::string name = fontFileName;
    if (useDistanceField) {
        name += "df";
    }
    char digits[64];
    std::snprintf(digits, sizeof(digits), "%.2f", static_cast<double>(size));
    return name + digits;
}

std::string FontAtlasCache::generateTTFName(const TTFConfig& config) {
    // An outline rules out the distance field. getFontAtlasTTF makes the same test, and the two
    // must agree, or the name would describe a different atlas from the one made.
    const bool distanceField = config.distanceFieldEnabled && config.outlineSize <= 0;
    return generateFontName(config.fontFilePath, config.fontSize, distanceField) + "_outline_" +
           std::to_string(config.outlineSize);
}

FontAtlas* FontAtlasCache::getOrCreate(const std::string& name, const std::function<Font*()>& makeFont) {
    auto& cache = atlases();
    const auto found = cache.find(name);
    if (found != cache.end()) {
        found->second->retain();
        return found->second;
    }
    Font* font = makeFont();
    if (font == nullptr) {
        return nullptr;
    }
    // The new atlas carries its creation reference to the caller, as the retain above does for a
    // hit. The font needs no release here: FontFreeType gives up its creation reference in
    // createFontAtlas, and the other two kinds are autoreleased.
    FontAtlas* atlas = font->createFontAtlas();
    if (atlas != nullptr) {
        cache.emplace(name, atlas);
    }
    return atlas;
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig& config) {
    const bool distanceField = config.distanceFieldEnabled && config.outlineSize <= 0;
    return getOrCreate(generateTTFName(config), [&]() -> Font* {
        return FontFreeType::create(config.fontFilePath, config.fontSize, config.glyphs, config.customGlyphs,
                                    distanceField, config.outlineSize);
    });
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset) {
    // Atlases of one file at different offsets hold different glyphs: the offset is part of the name.
    std::string name = generateFontName(fontFileName, 0.0f, false);
    if (imageOffset != Vec2::ZERO) {
        char offset[64];
        // An offset of (10, 20) on "a.fnt" gives "a.fnt0.00@10,20".
        std::snprintf(offset, sizeof(offset), "@%g,%g", static_cast<double>(imageOffset.x),
                      static_cast<double>(imageOffset.y));
        name += offset;
    }
    return getOrCreate(name, [&]() -> Font* { return FontFNT::create(fontFileName, imageOffset); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile) {
    return getOrCreate(generateFontName(plistFile, 0.0f, false),
                       [&]() -> Font* { return FontCharMap::create(plistFile); });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight,
                                               int startCharMap) {
    if (texture == nullptr) {
        return nullptr;
    }
    char key[96];
    // Texture 5 with cells of 16 x 24 from code 32 gives "name:5_16_24_32", to which
    // generateFontName adds "0.00".
    std::snprintf(key, sizeof(key), "name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight,
                  startCharMap);
    return getOrCreate(generateFontName(key, 0.0f, false), [&]() -> Font* {
        return FontCharMap::create(texture, itemWidth, itemHeight, startCharMap);
    });
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                               int startCharMap) {
    // The whole file name: a cut one could give two long names one atlas.
    const std::string key =
        tessel::joinText("name:", charMapFile, "_", itemWidth, "_", itemHeight, "_", startCharMap);
    return getOrCreate(generateFontName(key, 0.0f, false), [&]() -> Font* {
        return FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap);
    });
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas) {
    if (atlas == nullptr) {
        return false;
    }
    auto& cache = atlases();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->second == atlas) {
            // With one reference left the release below destroys the atlas, so the entry has to go
            // first; otherwise a later lookup of the name would return a dead pointer.
            if (atlas->getReferenceCount() == 1) {
                cache.erase(it);
            }
            atlas->release();
            return true;
        }
    }
    return false;
}

FontAtlas* FontAtlasCache::find(const std::string& name) {
    const auto found = atlases().find(name);
    return found != atlases().end() ? found->second : nullptr;
}

size_t FontAtlasCache::getCount() {
    return atlases().size();
}

} // namespace tessel
