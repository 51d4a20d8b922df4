// The font of character-map labels: an image cut into a grid of equal cells, one character per cell in
// consecutive codes from the start character, left to right and top to bottom.
#pragma once

#include <string>

#include "2d/Font.h"

namespace tessel {

class Texture2D;

class FontCharMap : public Font {
public:
    /// From a property list ("textureFilename" relative to the list, "itemWidth", "itemHeight",
    /// "firstChar"); null (logged) when the list or the image cannot be read or a cell size is not above 0.
    static FontCharMap* create(const std::string& plistFile);
    /// From an image file through the texture cache; null (logged) when it cannot be loaded or a cell
    /// size is not above 0.
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight,
                               int startCharMap);
    /// From a texture (not retained: the atlas holds it as its page); null for no texture or a cell size
    /// not above 0.
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    FontAtlas* createFontAtlas() override;
    int* getHorizontalKerningForText(const std::u16string& text, int* outLetterCount) const override {
        (void)text;
        (void)outLetterCount;
        return nullptr;
    }
    int getFontMaxHeight() const override { return 0; }

    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    int getStartChar() const { return _mapStartChar; }

protected:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
        : _texture(texture), _mapStartChar(startCharMap), _itemWidth(itemWidth), _itemHeight(itemHeight) {}

private:
    Texture2D* _texture = nullptr;
    int _mapStartChar = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
};

} // namespace tessel
