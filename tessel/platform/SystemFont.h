// Glyphs of an installed font for Device's text bitmaps: the host finds the font by family name and
// rasterises its glyphs (platform/linux/FreeTypeSystemFont.cpp); Device does the layout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tessel {

class SystemFont {
public:
    /// The family at the pixel size (one pixel per point). An unknown or empty family falls back to the
    /// host's sans font, and characters the font lacks to an installed font that has them. Null, logged,
    /// when the host has no usable font or the size is below 1.
    static std::unique_ptr<SystemFont> create(const std::string& familyName, int pixelSize);

    virtual ~SystemFont() = default;

    /// Pixels from one baseline to the next.
    virtual float getLineHeight() const = 0;
    /// Pixels from the top of a line to its baseline.
    virtual float getAscender() const = 0;
    /// Pen advance of `ch` in pixels.
    virtual float getAdvance(char32_t ch) = 0;
    /// Pen adjustment between `previous` and `ch` in pixels (usually negative); 0 when the two come from
    /// different fonts.
    virtual float getKerning(char32_t previous, char32_t ch) = 0;
    /// Adds the glyph's coverage (a + b - ab) to a width x height 8-bit buffer, rows top down, with the pen
    /// at (penX, baselineY) pixels. A strokeWidth above 0 draws only the outline of that width, centred
    /// on the glyph's edge. Parts outside the buffer are cut off.
    virtual void drawGlyph(char32_t ch, float penX, float baselineY, float strokeWidth, uint8_t* coverage,
                           int width, int height) = 0;
};

} // namespace tessel
