// The glyph source of an atlas label: TrueType files (FontFreeType), and the kinds that build their atlas
// once from an image (bitmap fonts, character maps).
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"

namespace tessel {

class FontAtlas;

class Font : public Ref {
public:
    ~Font() override = default;

    /// The atlas of this font (a new one, or the font's one atlas for kinds that keep it); null when it
    /// cannot be built.
    virtual FontAtlas* createFontAtlas() = 0;
    /// One kerning value in pixels per code unit of the text (entry c adjusts the pen between units c - 1
    /// and c), owned by the caller (array delete); null for an empty text or a font without kerning data.
    virtual int* getHorizontalKerningForText(const std::u16string& text, int* outLetterCount) const = 0;
    /// Pixels from one baseline to the next.
    virtual int getFontMaxHeight() const = 0;
};

} // namespace tessel
