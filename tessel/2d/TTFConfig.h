// How a TTF label asks for its font: file, size, the glyphs rendered in advance and the style.
#pragma once

#include <cstdint>
#include <string>

namespace tessel {

/// Glyphs rendered when the atlas is made; dynamic renders each when a text first needs it.
enum class GlyphSet : int32_t { Dynamic = 0, Ascii = 1, Latin1 = 2, Custom = 3 };

struct TTFConfig {
    std::string fontFilePath;
    /// Points; the font is rasterised at this size times the content scale factor.
    float fontSize = 12.0f;
    GlyphSet glyphs = GlyphSet::Dynamic;
    /// UTF-8 text of the glyphs of GlyphSet::Custom, owned by the caller; the font copies it.
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    /// Points; above 0 the glyphs carry an outline of this width (and no distance field).
    int32_t outlineSize = 0;
};

} // namespace tessel
