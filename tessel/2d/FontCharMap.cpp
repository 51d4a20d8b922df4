/*
 * Cuts a texture into equal cells and fills a one-page FontAtlas with a definition for each whole
 * cell. The property-list and image-file forms of create check their input, load the image through
 * the texture cache and end in the texture form, which makes an autoreleased font. The texture
 * must still be alive when createFontAtlas runs, because the font keeps a plain pointer and only
 * the atlas retains it, as page 0.
 */
#include "2d/FontCharMap.h"

#include <new>

#include "2d/FontAtlas.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Value.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace tessel {

namespace {
Texture2D* loadCharMapTexture(const std::string& path) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    return path.empty() || cache == nullptr ? nullptr : cache->addImage(path);
}

// A missing key counts as 0, so a list without a cell size is refused, while one without
// "firstChar" starts at code 0.
int intOf(const ValueMap& dict, const char* key) {
    const auto found = dict.find(key);
    return found != dict.end() ? found->second.asInt() : 0;
}
} // namespace

FontCharMap* FontCharMap::create(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(plistFile);
    if (path.empty()) {
        log("charmap: '%s' does not exist", plistFile.c_str());
        return nullptr;
    }
    const ValueMap dict = files->getValueMapFromFile(path);
    if (dict.empty()) {
        log("charmap: '%s' holds no dictionary", plistFile.c_str());
        return nullptr;
    }
    const auto name = dict.find("textureFilename");
    const std::string imageName = name != dict.end() ? name->second.asString() : std::string();
    // The image lies beside the list or below it, never above it.
    const std::string imagePath =
        imageName.empty() ? std::string() : files->fullPathFromRelativeFile(imageName, path);
    std::string normalized;
    // The test is on the name as the list gives it, because the resolved path no longer shows
    // whether the name climbed out of the folder. An absolute name is refused even when its file
    // exists.
    if (imagePath.empty() || !FileUtils::normalizeRelativePath(imageName, &normalized) ||
        files->isAbsolutePath(imageName)) {
        log("charmap: '%s' names no usable image ('%s')", plistFile.c_str(), imageName.c_str());
        return nullptr;
    }
    const int width = intOf(dict, "itemWidth");
    const int height = intOf(dict, "itemHeight");
    if (width <= 0 || height <= 0) {
        log("charmap: '%s' has a cell of %d x %d pixels", plistFile.c_str(), width, height);
        return nullptr;
    }
    Texture2D* texture = loadCharMapTexture(imagePath);
    if (texture == nullptr) {
        log("charmap: the image '%s' of '%s' cannot be loaded", imagePath.c_str(), plistFile.c_str());
        return nullptr;
    }
    return create(texture, width, height, intOf(dict, "firstChar"));
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight,
                                 int startCharMap) {
    // Checked before the load, so that a bad cell size costs no image read.
    if (itemWidth <= 0 || itemHeight <= 0) {
        log("charmap: a cell of %d x %d pixels for '%s' is refused", itemWidth, itemHeight,
            charMapFile.c_str());
        return nullptr;
    }
    Texture2D* texture = loadCharMapTexture(charMapFile);
    if (texture == nullptr) {
        log("charmap: the image '%s' cannot be loaded", charMapFile.c_str());
        return nullptr;
    }
    return create(texture, itemWidth, itemHeight, startCharMap);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    if (texture == nullptr) {
        return nullptr;
    }
    if (itemWidth <= 0 || itemHeight <= 0) {
        log("charmap: a cell of %d x %d pixels is refused", itemWidth, itemHeight);
        return nullptr;
    }
    auto* font = new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (font != nullptr) {
        font->autorelease();
    }
    return font;
}

FontAtlas* FontCharMap::createFontAtlas() {
    // The atlas retains this font, which keeps it alive once its autorelease takes effect.
    auto* atlas = new (std::nothrow) FontAtlas(this);
    if (atlas == nullptr) {
        return nullptr;
    }
    atlas->setLineHeight(float(_itemHeight));
    const Size& pixels = _texture->getContentSizeInPixels();
    // The conversion to int drops partial cells at the right and bottom: a width of 100 pixels
    // with cells of 32 gives 3 columns and leaves 4 pixels over.
    const int rows = int(pixels.height / float(_itemHeight));
    const int columns = int(pixels.width / float(_itemWidth));
    const float scale = Director::getInstance()->getContentScaleFactor();
    LetterDefinition letter;
    letter.textureID = 0;
    letter.validDefinition = true;
    // Cell sizes and positions are in points, but the advance stays in pixels: at a content scale
    // of 2 a 32-pixel cell is 16 points wide and moves the pen by 32.
    letter.width = float(_itemWidth) / scale;
    letter.height = float(_itemHeight) / scale;
    letter.xAdvance = _itemWidth;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            letter.U = float(column * _itemWidth) / scale;
            letter.V = float(row * _itemHeight) / scale;
            // Codes run on from row to row: with start 48 and 10 columns, row 1, column 2 gets 48
            // + 10 + 2 = 60.
            atlas->addLetterDefinition(char16_t(_mapStartChar + row * columns + column), letter);
        }
    }
    atlas->addPage(_texture, 0);
    return atlas;
}

} // namespace tessel
