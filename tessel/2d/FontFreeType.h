// The font of TTF labels: a TrueType file rendered glyph by glyph into the pages of its one FontAtlas,
// plain (8-bit coverage), outlined (outline and glyph coverage, two bytes a pixel) or as a signed
// distance field. The file's bytes are read once and shared by every size and style of that file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "2d/Font.h"
#include "2d/TTFConfig.h"
#include "math/Rect.h"
#include "platform/TrueTypeFace.h"

namespace tessel {

class FontFreeType : public Font {
public:
    /// Distance-field margin in pixels on every side of a glyph.
    static constexpr int kDistanceMapSpread = 3;
    /// Steps of the 8-bit distance value per pixel of distance; 128 is the edge.
    static constexpr int kDistanceScale = 16;
    static constexpr int kDistanceEdge = 128;
    /// The largest size a font is made at, in pixels per em.
    static constexpr int kMaxPixelsPerEm = 0xFFFF;

    /// A glyph ready for a page: 8-bit coverage, or (outlined fonts) outline then glyph coverage per
    /// pixel. `rect` is where the bitmap lies from the pen (x right, y down from the baseline), pixels.
    struct GlyphBitmap {
        std::vector<uint8_t> pixels;
        int width = 0;
        int height = 0;
        Rect rect;
        int advance = 0;
    };

    /// The font of `file` at `sizeInPoints`, not autoreleased: its creation reference passes to its atlas.
    /// Null when the file cannot be read, FreeType refuses it or the size (logged).
    static FontFreeType* create(const std::string& file, float sizeInPoints, GlyphSet glyphs,
                                const char* customGlyphs, bool distanceField, int outlineSizeInPoints);
    /// Closes FreeType; fonts still alive then render nothing. The director's purge calls it.
    static void shutdownFreeType();
    /// Bytes of font files held for the fonts now alive, one entry per file (for the sharing checks).
    static size_t getCachedFontDataCount();

    ~FontFreeType() override;

    FontAtlas* createFontAtlas() override;
    int* getHorizontalKerningForText(const std::u16string& text, int* outLetterCount) const override;
    int getFontMaxHeight() const override { return _lineHeight; }

    /// The glyph of the character code in the font's encoding; false (rect and advance 0) when it cannot
    /// be loaded. A space gives true with an empty bitmap and its advance.
    bool getGlyphBitmap(uint32_t charCode, GlyphBitmap* outBitmap) const;
    /// Writes the glyph into a page of `pageWidth` pixels a row and `pageBytes` bytes at (x, y): the
    /// distance map (6 pixels wider and higher) with a distance field, the two-byte pixels when outlined,
    /// else the coverage. False, writing nothing, when any of it would fall outside the page.
    bool renderCharAt(uint8_t* page, int64_t pageBytes, int pageWidth, int x, int y,
                      const GlyphBitmap& bitmap) const;
    /// The (width + 6) x (height + 6) distance map of an 8-bit coverage bitmap, glyph 3 pixels in from
    /// every border; above 128 inside, below outside.
    static std::vector<uint8_t> makeDistanceMap(const uint8_t* coverage, int width, int height);

    int getFontAscender() const;
    int getHorizontalKerningForChars(uint16_t first, uint16_t second) const;

    const std::string& getFontName() const { return _fontName; }
    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    /// Pixels: the requested outline times the content scale factor; 0 without outline.
    float getOutlineSize() const { return _outlineSize; }
    /// The stroker's radius in 26.6 pixels; 0 without outline.
    long getStrokeRadius() const { return _strokeRadius; }
    FaceEncoding getEncoding() const { return _encoding; }
    GlyphSet getGlyphSet() const { return _glyphSet; }
    /// The characters of the glyph set as UTF-8: empty for the dynamic set.
    std::string getGlyphCollection() const;

private:
    FontFreeType(bool distanceField, int outlineSizeInPoints);
    bool createFontObject(const std::string& file, float sizeInPoints);
    bool renderOutlined(uint32_t charCode, GlyphBitmap* inOutBitmap) const;

    std::unique_ptr<TrueTypeFace> _face;
    FaceEncoding _encoding = FaceEncoding::Unicode;
    std::string _fontName;
    bool _distanceFieldEnabled = false;
    float _outlineSize = 0.0f;
    long _strokeRadius = 0;
    int _lineHeight = 0;
    FontAtlas* _fontAtlas = nullptr;
    GlyphSet _glyphSet = GlyphSet::Latin1;
    std::string _customGlyphs;
    // Whether this font counted itself in the file-data cache (and must count itself out).
    bool _holdsFontData = false;
};

} // namespace tessel
