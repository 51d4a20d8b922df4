/*
 * Builds a one-page FontAtlas from a parsed bitmap-font configuration and answers kerning from the
 * same data. create refuses a font whose page image does not load, and createFontAtlas asks the
 * texture cache for that image again, since the font itself keeps only the configuration. It
 * retains the configuration for its whole life, so fonts in use keep theirs when the cache is
 * purged.
 */
#include "2d/FontFNT.h"

#include <new>

#include "2d/BMFontConfiguration.h"
#include "2d/FontAtlas.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace tessel {

namespace {
Texture2D* pageTexture(const BMFontConfiguration& configuration) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (configuration.getAtlasName().empty() || cache == nullptr) {
        return nullptr;
    }
    return cache->addImage(configuration.getAtlasName());
}
} // namespace

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset) {
    BMFontConfiguration* configuration = BMFontConfiguration::loadConfigFile(fntFilePath);
    if (configuration == nullptr) {
        return nullptr;
    }
    if (pageTexture(*configuration) == nullptr) {
        log("bmfont: the page image '%s' of '%s' cannot be loaded", configuration->getAtlasName().c_str(),
            fntFilePath.c_str());
        return nullptr;
    }
    auto* font = new (std::nothrow) FontFNT(configuration, imageOffset);
    if (font != nullptr) {
        font->autorelease();
    }
    return font;
}

void FontFNT::purgeCachedData() {
    BMFontConfiguration::purgeCache();
}

FontFNT::FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset)
    : _configuration(configuration) {
    TS_SAFE_RETAIN(_configuration);
    // Converted to points once, so that createFontAtlas can add it to cell positions it has
    // already divided by the scale.
    const float scale = Director::getInstance()->getContentScaleFactor();
    _imageOffset = Vec2(imageOffset.x / scale, imageOffset.y / scale);
}

FontFNT::~FontFNT() {
    TS_SAFE_RELEASE(_configuration);
}

int FontFNT::getHorizontalKerningForChars(char16_t first, char16_t second) const {
    return _configuration->getKerningAmount(first, second);
}

// Entry c is the amount between characters c - 1 and c, so entry 0 is 0. The caller owns the array
// and frees it with delete[]. Null means an empty text or a failed allocation, and the count is
// written in both cases.
int* FontFNT::getHorizontalKerningForText(const std::u16string& text, int* outLetterCount) const {
    const int count = int(text.size());
    if (outLetterCount != nullptr) {
        *outLetterCount = count;
    }
    if (count == 0) {
        return nullptr;
    }
    int* kernings = new (std::nothrow) int[size_t(count)];
    if (kernings == nullptr) {
        return nullptr;
    }
    kernings[0] = 0;
    // A font without pairs skips the lookups but still yields an array of zeros.
    const bool anyPair = !_configuration->getKerningPairs().empty();
    for (int c = 1; c < count; ++c) {
        kernings[c] = anyPair ? getHorizontalKerningForChars(text[size_t(c - 1)], text[size_t(c)]) : 0;
    }
    return kernings;
}

FontAtlas* FontFNT::createFontAtlas() {
    const std::set<uint32_t>* characters = _configuration->getCharacterSet();
    // The checks and the page load come before the atlas is made, so a refusal leaves nothing to
    // release.
    if (_configuration->getCharDefinitions().empty() || characters == nullptr || characters->empty()) {
        log("bmfont: the font defines no character");
        return nullptr;
    }
    if (_configuration->getCommonHeight() == 0) {
        log("bmfont: the font has a line height of 0");
        return nullptr;
    }
    Texture2D* texture = pageTexture(*_configuration);
    if (texture == nullptr) {
        log("bmfont: the page image '%s' cannot be loaded", _configuration->getAtlasName().c_str());
        return nullptr;
    }
    auto* atlas = new (std::nothrow) FontAtlas(this);
    if (atlas == nullptr) {
        return nullptr;
    }
    atlas->setLineHeight(float(_configuration->getCommonHeight()));
    const float scale = Director::getInstance()->getContentScaleFactor();
    for (const BMFontCharDef& fontDef : _configuration->getCharDefinitions()) {
        LetterDefinition letter;
        letter.offsetX = fontDef.xOffset;
        letter.offsetY = fontDef.yOffset;
        // At a content scale of 2, a cell at x = 64 with an image offset of 100 pixels gets U = 32
        // + 50 = 82 points. The pen offsets and the advance are not divided, because
        // LetterDefinition holds them in pixels.
        letter.U = fontDef.rect.origin.x / scale + _imageOffset.x;
        letter.V = fontDef.rect.origin.y / scale + _imageOffset.y;
        letter.width = fontDef.rect.size.width / scale;
        letter.height = fontDef.rect.size.height / scale;
        letter.textureID = 0;
        letter.validDefinition = true;
        letter.xAdvance = fontDef.xAdvance;
        atlas->addLetterDefinition(char16_t(fontDef.charID), letter);
    }
    // The index has to match the textureID given to the letters above.
    atlas->addPage(texture, 0);
    return atlas;
}

} // namespace tessel
