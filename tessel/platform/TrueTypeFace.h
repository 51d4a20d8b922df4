// A TrueType face read from memory, for the glyph atlases of TTF labels: the host loads and rasterises
// glyphs (platform/linux/FreeTypeFace.cpp); the font classes of 2d lay them into pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessel {

/// The character map a face is read through; only GB2312 is translated besides Unicode.
enum class FaceEncoding { Unicode, GB2312, Other };

/// One rendered glyph: 8-bit coverage, rows top down, packed at the bitmap's width.
struct GlyphImage {
    std::vector<uint8_t> coverage;
    int bitmapWidth = 0;
    int bitmapRows = 0;
    /// Where the bitmap's top-left lies from the pen on the baseline, pixels (y up).
    int bitmapLeft = 0;
    int bitmapTop = 0;
    /// The glyph metrics in whole pixels (26.6 values shifted down).
    int bearingX = 0;
    int bearingY = 0;
    int metricsWidth = 0;
    int metricsHeight = 0;
    int advance = 0;
};

/// The stroked outside border of a glyph: 8-bit coverage of its grid-fitted box.
struct OutlineImage {
    std::vector<uint8_t> coverage;
    int width = 0;
    int rows = 0;
    /// The box in whole pixels, y up.
    int xMin = 0;
    int yMin = 0;
    int xMax = 0;
    int yMax = 0;
};

class TrueTypeFace {
public:
    /// Starts the glyph library when it is not running; false (logged) when it cannot start.
    static bool initLibrary();
    static bool isLibraryInitialised();
    /// Stops the glyph library; every face still alive is closed first and answers failures afterwards.
    static void shutdownLibrary();

    /// Face 0 of the font file bytes, read through its Unicode map (else its first other map), sized to
    /// `sizeIn26_6` (1/64 pixels at 72 dpi). `bytes` must outlive the face. Null, logged with `name`,
    /// when the library refuses the data, the face has no usable map or the size is refused.
    static std::unique_ptr<TrueTypeFace> createFromMemory(const unsigned char* bytes, int64_t size,
                                                          long sizeIn26_6, const std::string& name);

    virtual ~TrueTypeFace() = default;

    virtual FaceEncoding getEncoding() const = 0;
    /// Pixels from the top of a line to the baseline, and from one baseline to the next.
    virtual int getAscender() const = 0;
    virtual int getLineHeight() const = 0;
    virtual bool hasKerning() const = 0;
    /// The horizontal kerning of the pair in whole pixels; 0 for a character the face lacks.
    virtual int getKerning(uint32_t first, uint32_t second) const = 0;
    /// Renders the character (anti-aliased, no auto-hinting; no hinting at all with `unhinted`). False
    /// when it cannot be loaded or the face has no glyph for it.
    virtual bool renderGlyph(uint32_t charCode, bool unhinted, GlyphImage* outImage) = 0;
    /// Sets the stroker used by strokeGlyph: radius in 26.6 pixels, round caps and joins. False when the
    /// library cannot make one.
    virtual bool setStrokeRadius(long radiusIn26_6) = 0;
    /// The outside border of the character's outline, stroked and rendered anti-aliased. False without a
    /// stroker, for a character without an outline, or when stroking fails.
    virtual bool strokeGlyph(uint32_t charCode, OutlineImage* outImage) = 0;
};

} // namespace tessel
