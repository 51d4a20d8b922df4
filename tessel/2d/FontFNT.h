// The font of bitmap-font labels: a parsed ".fnt" configuration and the page image it names, turned into
// a one-page FontAtlas. The image offset picks the font out of a larger sheet.
#pragma once

#include <string>

#include "2d/Font.h"
#include "math/Vec2.h"

namespace tessel {

class BMFontConfiguration;

class FontFNT : public Font {
public:
    /// An autoreleased font of the (cached) configuration of the file; null (logged) when the file cannot
    /// be parsed or its page image cannot be loaded. The offset is in pixels.
    static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
    /// Releases every cached configuration: the director's reset calls it.
    static void purgeCachedData();

    ~FontFNT() override;

    /// Null when the configuration has no character or a line height of 0, or the page is missing.
    FontAtlas* createFontAtlas() override;
    int* getHorizontalKerningForText(const std::u16string& text, int* outLetterCount) const override;
    int getFontMaxHeight() const override { return 0; }

    /// The amount stored for the pair, 0 without one.
    int getHorizontalKerningForChars(char16_t first, char16_t second) const;
    BMFontConfiguration* getConfiguration() const { return _configuration; }
    /// Points.
    const Vec2& getImageOffset() const { return _imageOffset; }

protected:
    FontFNT(BMFontConfiguration* configuration, const Vec2& imageOffset);

private:
    BMFontConfiguration* _configuration = nullptr;
    Vec2 _imageOffset;
};

} // namespace tessel
