/*
 * Loads a TrueType face from shared file bytes and renders its glyphs as plain coverage, as
 * outline and glyph in two channels, or as a distance map. create opens the face; createFontAtlas
 * then makes the atlas, fills in a fixed glyph set and hands ownership of the font to the atlas.
 * For drawing, getGlyphBitmap produces the pixels and renderCharAt copies them into a page, adding
 * the distance margin there. The file bytes are counted per font and must outlive the face that
 * reads them.
 */
#include "2d/FontFreeType.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>

#include "2d/FontAtlas.h"
#include "base/Data.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"

namespace tessel {

namespace {

// The bytes of each font file in use, shared by all sizes and styles of the file; the faces read them
// in place, so an entry lives while any font of its file does.
struct FontData {
    // Faces keep pointers into this buffer, so it must not be replaced while users is above 0.
    Data bytes;
    // Fonts holding the entry. It is 0 only between the insertion and the increment in
    // createFontObject.
    int users = 0;
};
std::unordered_map<std::string, FontData>& fontDataCache() {
    static std::unordered_map<std::string, FontData> s_cache;
    return s_cache;
}

// Covers code points up to 0xFFFF, in one to three bytes; the glyph sets here stop at 0xFE. For
// example 0xE9 becomes 0xC3 0xA9: the upper bits give 3, the lower six give 0x29.
void appendUtf8(char32_t ch, std::string* out) {
    if (ch < 0x80) {
        out->push_back(static_cast<char>(ch));
    } else if (ch < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (ch >> 6)));
        out->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xE0 | (ch >> 12)));
        out->push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
}

// --- The anti-aliased Euclidean distance transform (Gustavson and Strand, "edtaa3") ----------------

constexpr double kFar = 1000000.0;

// Unit gradients of the edge pixels (0 < value < 1) by Sobel-like kernels; other pixels keep 0.
void computeGradient(const double* image, int w, int h, double* gx, double* gy) {
    constexpr double kSqrt2 = 1.4142136;
    // The outermost pixels are skipped because the kernels read all eight neighbours.
    // makeDistanceMap pads the glyph, so its edge pixels do not lie there.
    for (int i = 1; i < h - 1; ++i) {
        for (int j = 1; j < w - 1; ++j) {
            const int k = i * w + j;
            if (image[k] > 0.0 && image[k] < 1.0) {
                // The gradient points towards rising coverage: positive gx means more ink to the
                // right, positive gy more ink below.
                gx[k] = -image[k - w - 1] - kSqrt2 * image[k - 1] - image[k + w - 1] + image[k - w + 1] +
                        kSqrt2 * image[k + 1] + image[k + w + 1];
                gy[k] = -image[k - w - 1] - kSqrt2 * image[k - w] - image[k - w + 1] + image[k + w - 1] +
                        kSqrt2 * image[k + w] + image[k + w + 1];
                double length = gx[k] * gx[k] + gy[k] * gy[k];
                // Evenly covered surroundings give a zero vector, which must not be divided;
                // edgeDistance has a case of its own for it.
                if (length > 0.0) {
                    length = std::sqrt(length);
                    gx[k] /= length;
                    gy[k] /= length;
                }
            }
        }
    }
}

// Distance from a pixel's centre to the edge through it, from its coverage and edge direction.
double edgeDistance(double gx, double gy, double a) {
    // For an edge along an axis, or of unknown direction, the distance is linear in coverage. A
    // coverage of 0.75 gives -0.25: the centre lies a quarter pixel inside the shape, and negative
    // means inside.
    if (gx == 0.0 || gy == 0.0) {
        return 0.5 - a;
    }
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0) {
        gx /= length;
        gy /= length;
    }
    // By symmetry each direction folds into one octant with gx >= gy > 0, so the three cases below
    // suffice and the division by gx is defined.
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy) {
        std::swap(gx, gy);
    }
    // Coverage at which the edge stops cutting off a mere corner triangle. Below a1 the covered
    // part is a triangle, above 1 - a1 the uncovered part is one, and between them the distance is
    // linear. On a diagonal a1 is 0.5, so the linear case vanishes; a coverage of 0.125 then gives
    // about 0.707 - 0.354 = 0.354.
    const double a1 = 0.5 * gy / gx;
    if (a < a1) {
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    }
    if (a < 1.0 - a1) {
        return (0.5 - a) * gx;
    }
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

// Works on arrays owned by distanceToShape, all w * h long in row order. distX and distY hold the
// whole-pixel vector from the nearest known edge pixel to each pixel, and dist holds the matching
// distance.
struct DistanceTransform {
    const double* image;
    const double* gx;
    const double* gy;
    int w;
    int h;
    short* distX;
    short* distY;
    double* dist;

    // Distance of a pixel whose nearest edge is reached by (xi, yi), through the candidate c that points
    // at that edge pixel by (xc, yc).
    double distanceVia(int c, int xc, int yc, int xi, int yi) const {
        // The vector runs from the edge pixel to the candidate, so subtracting it from the
        // candidate's index leads back to the edge pixel.
        const int closest = c - xc - yc * w;
        double a = std::clamp(image[closest], 0.0, 1.0);
        // The candidate still has its starting vector of (0, 0) on an empty pixel: it has found no
        // edge yet and has nothing to offer.
        if (a == 0.0) {
            return kFar;
        }
        const double dx = xi;
        const double dy = yi;
        const double di = std::sqrt(dx * dx + dy * dy);
        // Away from the edge pixel the edge is taken to lie square to the vector, so the vector
        // replaces the gradient. With a vector of (3, 0) and an edge coverage of 0.75 the result
        // is 3 - 0.25 = 2.75; next to a fully covered pixel it is 1 - 0.5 = 0.5.
        const double df = di == 0.0 ? edgeDistance(gx[closest], gy[closest], a) : edgeDistance(dx, dy, a);
        return di + df;
    }

    // Tries the neighbour at `offset`, whose own vector grows by (stepX, stepY) on the way to pixel i.
    bool tryNeighbour(int i, int offset, int stepX, int stepY, double* inOutDistance) {
        constexpr double kEpsilon = 1e-3;
        const int c = i + offset;
        const int cx = distX[c];
        const int cy = distY[c];
        const int nx = cx + stepX;
        const int ny = cy + stepY;
        const double candidate = distanceVia(c, cx, cy, nx, ny);
        // Requiring a gain above kEpsilon stops rounding noise from counting as a change, which
        // could otherwise keep the loop in run going.
        if (candidate < *inOutDistance - kEpsilon) {
            distX[i] = static_cast<short>(nx);
            distY[i] = static_cast<short>(ny);
            dist[i] = candidate;
            *inOutDistance = candidate;
            return true;
        }
        return false;
    }

    // Seeds each pixel from its own coverage, then sweeps vectors from neighbour to neighbour,
    // down and up the image, until a full round improves nothing. The first and last row and
    // column get shorter neighbour lists so that no read leaves the arrays.
    void run() {
        const int up = -w, upRight = -w + 1, right = 1, rightDown = w + 1;
        const int down = w, downLeft = w - 1, left = -1, leftUp = -w - 1;
        for (int i = 0; i < w * h; ++i) {
            distX[i] = 0;
            distY[i] = 0;
            // Empty pixels start far away and full ones at 0. Partly covered ones start at their
            // own edge distance, which is negative when the centre is inside; the sweeps pass over
            // distances of 0 or less.
            if (image[i] <= 0.0) {
                dist[i] = kFar;
            } else if (image[i] < 1.0) {
                dist[i] = edgeDistance(gx[i], gy[i], image[i]);
            } else {
                dist[i] = 0.0;
            }
        }
        bool changed = true;
        while (changed) {
            changed = false;
            // Down the rows: from above and from the left, then back from the right.
            for (int y = 1; y < h; ++y) {
                int i = y * w;
                double d = dist[i];
                if (d > 0) {
                    // The |= matters: unlike ||, it still tries the remaining neighbours after one
                    // has succeeded, and each try competes with the best d so far.
                    changed |= tryNeighbour(i, up, 0, 1, &d);
                    if (w > 1) {
                        changed |= tryNeighbour(i, upRight, -1, 1, &d);
                    }
                }
                ++i;
                for (int x = 1; x < w - 1; ++x, ++i) {
                    d = dist[i];
                    if (d <= 0) {
                        continue;
                    }
                    changed |= tryNeighbour(i, left, 1, 0, &d);
                    changed |= tryNeighbour(i, leftUp, 1, 1, &d);
                    changed |= tryNeighbour(i, up, 0, 1, &d);
                    changed |= tryNeighbour(i, upRight, -1, 1, &d);
                }
                if (w > 1) {
                    d = dist[i];
                    if (d > 0) {
                        changed |= tryNeighbour(i, left, 1, 0, &d);
                        changed |= tryNeighbour(i, leftUp, 1, 1, &d);
                        changed |= tryNeighbour(i, up, 0, 1, &d);
                    }
                }
                // The pass to the right could not use right-hand neighbours of this row, so this
                // one carries their results back to the left.
                i = y * w + w - 2;
                for (int x = w - 2; x >= 0; --x, --i) {
                    d = dist[i];
                    if (d > 0) {
                        changed |= tryNeighbour(i, right, -1, 0, &d);
                    }
                }
            }
            // Up the rows: from below and from the right, then back from the left.
            for (int y = h - 2; y >= 0; --y) {
                int i = y * w + w - 1;
                double d = dist[i];
                if (d > 0) {
                    changed |= tryNeighbour(i, down, 0, -1, &d);
                    if (w > 1) {
                        changed |= tryNeighbour(i, downLeft, 1, -1, &d);
                    }
                }
                --i;
                for (int x = w - 2; x > 0; --x, --i) {
                    d = dist[i];
                    if (d <= 0) {
                        continue;
                    }
                    changed |= tryNeighbour(i, right, -1, 0, &d);
                    changed |= tryNeighbour(i, rightDown, -1, -1, &d);
                    changed |= tryNeighbour(i, down, 0, -1, &d);
                    changed |= tryNeighbour(i, downLeft, 1, -1, &d);
                }
                if (w > 1) {
                    d = dist[i];
                    if (d > 0) {
                        changed |= tryNeighbour(i, right, -1, 0, &d);
                        changed |= tryNeighbour(i, rightDown, -1, -1, &d);
                        changed |= tryNeighbour(i, down, 0, -1, &d);
                    }
                }
                // Mirrors the return pass of the downward sweep: results found on the left of the
                // row travel right.
                i = y * w + 1;
                for (int x = 1; x < w; ++x, ++i) {
                    d = dist[i];
                    if (d > 0) {
                        changed |= tryNeighbour(i, left, 1, 0, &d);
                    }
                }
            }
        }
    }
};

// The distance of every pixel to the edge of the shape in `image` (coverage 0..1), 0 inside it.
void distanceToShape(const std::vector<double>& image, int w, int h, std::vector<double>* outDistance) {
    const size_t n = image.size();
    std::vector<double> gx(n, 0.0);
    std::vector<double> gy(n, 0.0);
    std::vector<short> distX(n, 0);
    std::vector<short> distY(n, 0);
    outDistance->assign(n, 0.0);
    computeGradient(image.data(), w, h, gx.data(), gy.data());
    DistanceTransform transform{image.data(), gx.data(),    gy.data(),          w, h,
                                distX.data(), distY.data(), outDistance->data()};
    transform.run();
    // Edge pixels more than half covered come out negative. Cutting them to 0 lets makeDistanceMap
    // subtract the inner from the outer distance without counting that part twice.
    for (double& d : *outDistance) {
        d = std::max(d, 0.0);
    }
}

} // namespace

// --- Creation --------------------------------------------------------------------------------------

FontFreeType* FontFreeType::create(const std::string& file, float sizeInPoints, GlyphSet glyphs,
                                   const char* customGlyphs, bool distanceField, int outlineSizeInPoints) {
    // The font is not autoreleased. Its creation reference stays with it until createFontAtlas
    // gives it up, so a successful create should be followed by that call.
    auto* font = new (std::nothrow) FontFreeType(distanceField, outlineSizeInPoints);
    if (font == nullptr) {
        return nullptr;
    }
    font->_glyphSet = glyphs;
    if (glyphs == GlyphSet::Custom && customGlyphs != nullptr) {
        font->_customGlyphs = customGlyphs;
    }
    if (!font->createFontObject(file, sizeInPoints)) {
        font->release();
        return nullptr;
    }
    return font;
}

FontFreeType::FontFreeType(bool distanceField, int outlineSizeInPoints)
    : _distanceFieldEnabled(distanceField) {
    if (outlineSizeInPoints > 0) {
        _outlineSize =
            static_cast<float>(outlineSizeInPoints) * Director::getInstance()->getContentScaleFactor();
        // FreeType measures in 64ths of a pixel: an outline of 2 points at a content scale of 2 is
        // 4 pixels, a radius of 256.
        _strokeRadius = static_cast<long>(_outlineSize * 64.0f);
    }
}

bool FontFreeType::createFontObject(const std::string& file, float sizeInPoints) {
    _fontName = file;
    // Sizes come from layout files: a stroke wider than an atlas page gives no glyph the atlas could
    // hold, and FreeType would first draw its border into a buffer of that size.
    TS_FAIL_IF(_outlineSize * 2.0f > float(FontAtlas::kPageSize), false,
               "font: an outline of %.0f pixels is wider than a glyph page for '%s'",
               static_cast<double>(_outlineSize), file.c_str());
    // FreeType takes no more pixels per em than this; the check also keeps the conversion below defined.
    const float pixels = sizeInPoints * Director::getInstance()->getContentScaleFactor();
    // Written as a negated <= so that a NaN size, for which every comparison is false, is refused
    // too.
    TS_FAIL_IF(!(pixels <= float(kMaxPixelsPerEm)), false, "font: size %.0f for '%s' is above %d pixels",
               static_cast<double>(sizeInPoints), file.c_str(), kMaxPixelsPerEm);
    // 12 points at a content scale of 2 are 24 pixels, or 1536. A size below 1/64 pixel truncates
    // to 0 and is refused like a negative one.
    const long size = static_cast<long>(pixels * 64.0f);
    TS_FAIL_IF(size <= 0, false, "font: size %.2f for '%s' is not above 0", static_cast<double>(sizeInPoints),
               file.c_str());
    auto& cache = fontDataCache();
    auto entry = cache.find(file);
    if (entry == cache.end()) {
        Data bytes = FileUtils::getInstance()->getDataFromFile(file);
        TS_FAIL_IF(bytes.isNull(), false, "font: cannot read '%s'", file.c_str());
        entry = cache.emplace(file, FontData{std::move(bytes), 0}).first;
    }
    // Counted and flagged before the face is opened: if that fails, create releases the font and
    // the destructor gives the use back, dropping bytes nobody else needs.
    ++entry->second.users;
    _holdsFontData = true;

    _face = TrueTypeFace::createFromMemory(entry->second.bytes.getBytes(), entry->second.bytes.getSize(),
                                           size, file);
    if (!_face) {
        return false;
    }
    _encoding = _face->getEncoding();
    // The radius has to be set before renderOutlined strokes any glyph. Without a stroker the font
    // fails as a whole instead of drawing text without its outline.
    if (_strokeRadius > 0 && !_face->setStrokeRadius(_strokeRadius)) {
        log("font: no stroker for the outline of '%s'", file.c_str());
        _face.reset();
        return false;
    }
    _lineHeight = _face->getLineHeight();
    return true;
}

FontFreeType::~FontFreeType() {
    // The face reads the cached bytes: close it before they may go.
    _face.reset();
    if (_holdsFontData) {
        auto& cache = fontDataCache();
        const auto entry = cache.find(_fontName);
        // _fontName is the cache key, so it must not change after createFontObject. The last font
        // of a file takes the bytes with it.
        if (entry != cache.end() && --entry->second.users <= 0) {
            cache.erase(entry);
        }
    }
}

void FontFreeType::shutdownFreeType() {
    TrueTypeFace::shutdownLibrary();
}

size_t FontFreeType::getCachedFontDataCount() {
    return fontDataCache().size();
}

FontAtlas* FontFreeType::createFontAtlas() {
    // A repeated call returns the same atlas without a new reference and without releasing the
    // font again, since the creation reference is already gone.
    if (_fontAtlas != nullptr) {
        return _fontAtlas;
    }
    auto* atlas = new (std::nothrow) FontAtlas(this);
    if (atlas == nullptr) {
        release();
        return nullptr;
    }
    if (!atlas->hasPages()) {
        // The atlas holds a reference of its own: both go, and the font with them.
        atlas->release();
        release();
        return nullptr;
    }
    // Kept without a retain: the atlas already retains the font, and a reference back would keep
    // both alive for good.
    _fontAtlas = atlas;
    // Fixed sets are rendered up front, while a dynamic font starts with an empty page. Text that
    // is not valid UTF-8 is skipped and the atlas is still returned.
    if (_glyphSet != GlyphSet::Dynamic) {
        std::u16string glyphs;
        if (StringUtils::utf8ToUtf16(getGlyphCollection(), glyphs)) {
            atlas->prepareLetters(glyphs);
        }
    }
    // Gives up the creation reference, leaving the atlas as the font's holder. Nothing after this
    // line may rely on the font's members.
    release();
    return atlas;
}

std::string FontFreeType::getGlyphCollection() const {
    std::string text;
    switch (_glyphSet) {
    case GlyphSet::Dynamic:
        break;
    case GlyphSet::Ascii:
        // 94 printable characters, with the space added last to make 95.
        for (char32_t ch = 0x21; ch <= 0x7E; ++ch) {
            appendUtf8(ch, &text);
        }
        text.push_back(' ');
        break;
    case GlyphSet::Latin1:
        // These two stand for 0x21 and 0x22, which is why the loop starts at 0x23. With the second
        // range and the space the set has 189 characters.
        text = "\"!";
        for (char32_t ch = 0x23; ch <= 0x7E; ++ch) {
            appendUtf8(ch, &text);
        }
        for (char32_t ch = 0xA1; ch <= 0xFE; ++ch) {
            appendUtf8(ch, &text);
        }
        text.push_back(' ');
        break;
    case GlyphSet::Custom:
        text = _customGlyphs;
        break;
    }
    return text;
}

// --- Metrics -----------------------------------------------------------------------------------------

int FontFreeType::getFontAscender() const {
    return _face ? _face->getAscender() : 0;
}

int FontFreeType::getHorizontalKerningForChars(uint16_t first, uint16_t second) const {
    return _face ? _face->getKerning(first, second) : 0;
}

int* FontFreeType::getHorizontalKerningForText(const std::u16string& text, int* outLetterCount) const {
    // Set to 0 first, so that a font without a face reports no letters, whatever the text.
    if (outLetterCount != nullptr) {
        *outLetterCount = 0;
    }
    if (!_face) {
        return nullptr;
    }
    const int count = static_cast<int>(text.size());
    if (outLetterCount != nullptr) {
        *outLetterCount = count;
    }
    if (count == 0) {
        return nullptr;
    }
    // The trailing parentheses zero the array, so entry 0 and fonts without kerning need no
    // further writes. Entry c belongs to the pair c - 1 and c, and the caller frees the array with
    // delete[].
    auto* kerning = new (std::nothrow) int[static_cast<size_t>(count)]();
    if (kerning != nullptr && _face->hasKerning() && count > 1) {
        for (int c = 1; c < count; ++c) {
            kerning[c] =
                getHorizontalKerningForChars(text[static_cast<size_t>(c - 1)], text[static_cast<size_t>(c)]);
        }
    }
    return kerning;
}

// --- Glyphs ------------------------------------------------------------------------------------------

bool FontFreeType::getGlyphBitmap(uint32_t charCode, GlyphBitmap* outBitmap) const {
    // Cleared first, so that a failure leaves no pixels or sizes of an earlier glyph in a reused
    // bitmap.
    outBitmap->pixels.clear();
    outBitmap->width = 0;
    outBitmap->height = 0;
    outBitmap->rect = Rect();
    outBitmap->advance = 0;
    GlyphImage image;
    if (!_face || !_face->renderGlyph(charCode, _distanceFieldEnabled, &image)) {
        return false;
    }
    outBitmap->advance = image.advance;
    outBitmap->width = image.bitmapWidth;
    outBitmap->height = image.bitmapRows;
    if (image.bitmapWidth > 0 && image.bitmapRows > 0) {
        // Placed and sized as FreeType drew the bitmap: unhinted metrics can be a pixel narrower or
        // offset from it, which would cut the glyph's edge columns off in the page.
        outBitmap->rect = Rect(float(image.bitmapLeft), float(-image.bitmapTop), float(image.bitmapWidth),
                               float(image.bitmapRows));
        outBitmap->pixels = std::move(image.coverage);
    } else {
        // A glyph without pixels, such as a space, still succeeds: it keeps its advance and takes
        // its box from the metrics. It also returns before the outline step, as there is nothing
        // to stroke.
        outBitmap->rect = Rect(float(image.bearingX), float(-image.bearingY), float(image.metricsWidth),
                               float(image.metricsHeight));
        return true;
    }
    // A glyph that cannot be outlined is dropped whole, because its one-byte pixels would not suit
    // the two-byte page.
    if (_outlineSize > 0.0f && !renderOutlined(charCode, outBitmap)) {
        outBitmap->pixels.clear();
        outBitmap->width = 0;
        outBitmap->height = 0;
        outBitmap->rect.size = Size();
        outBitmap->advance = 0;
        return false;
    }
    return true;
}

bool FontFreeType::renderOutlined(uint32_t charCode, GlyphBitmap* inOutBitmap) const {
    OutlineImage outline;
    if (!_face->strokeGlyph(charCode, &outline)) {
        return false;
    }
    // Boxes in whole pixels, y up: the glyph's bitmap and the stroke's, blended over their union.
    const int glyphLeft = static_cast<int>(inOutBitmap->rect.origin.x);
    // The rect's y runs down and the boxes here run up, hence the sign. Take a 6 x 10 glyph with
    // left 1 and top 10, so right 7 and bottom 0, and a stroke from -1 to 9 across and from 12
    // down to -2.
    const int glyphTop = static_cast<int>(-inOutBitmap->rect.origin.y);
    const int glyphRight = glyphLeft + inOutBitmap->width;
    const int glyphBottom = glyphTop - inOutBitmap->height;
    const int left = std::min(glyphLeft, outline.xMin);
    const int top = std::max(glyphTop, outline.yMax);
    const int right = std::max(glyphRight, outline.xMax);
    const int bottom = std::min(glyphBottom, outline.yMin);
    // In the example the union is 9 + 1 = 10 pixels wide and 12 + 2 = 14 high, which makes 280
    // bytes at two per pixel.
    const int width = right - left;
    const int height = top - bottom;
    std::vector<uint8_t> blended(static_cast<size_t>(width) * static_cast<size_t>(height) * 2, 0);
    auto place = [&](const std::vector<uint8_t>& coverage, int w, int h, int ownLeft, int ownTop,
                     int channel) {
        // Where the image starts inside the union. The example's glyph lands at column 1 + 1 = 2
        // and row 12 - 10 = 2, the stroke at (0, 0). The loops check no bounds and rely on the
        // union containing both boxes.
        const int column0 = ownLeft - left;
        const int row0 = top - ownTop;
        for (int row = 0; row < h; ++row) {
            for (int column = 0; column < w; ++column) {
                const size_t target = (static_cast<size_t>(row0 + row) * static_cast<size_t>(width) +
                                       static_cast<size_t>(column0 + column)) *
                                          2 +
                                      static_cast<size_t>(channel);
                blended[target] =
                    coverage[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(column)];
            }
        }
    };
    // The stroke goes to the first byte of each pixel and the glyph to the second. Neither
    // overwrites the other, so a shader can colour them apart.
    place(outline.coverage, outline.width, outline.rows, outline.xMin, outline.yMax, 0);
    place(inOutBitmap->pixels, inOutBitmap->width, inOutBitmap->height, glyphLeft, glyphTop, 1);
    inOutBitmap->pixels = std::move(blended);
    inOutBitmap->width = width;
    inOutBitmap->height = height;
    // Only y is moved by the outline size. With an outline of 2 pixels the example's top becomes
    // -12 + 2 = -10, the same as for the plain glyph, while x stays at the stroke's left edge, -1.
    inOutBitmap->rect = Rect(float(left), float(-top) + _outlineSize, float(width), float(height));
    return true;
}

bool FontFreeType::renderCharAt(uint8_t* page, int64_t pageBytes, int pageWidth, int x, int y,
                                const GlyphBitmap& bitmap) const {
    const int bytesPerPixel = _outlineSize > 0.0f ? 2 : 1;
    // The distance map is larger than the bitmap by the spread on each side, so the cell at (x, y)
    // must leave room for it; x and y are the corner of the whole cell, margin included.
    const int margin = _distanceFieldEnabled ? 2 * kDistanceMapSpread : 0;
    const int width = bitmap.width + margin;
    const int height = bitmap.height + margin;
    // The row count comes from the buffer's size, so the check below holds for any page height. A
    // page width of 0 or less gives no rows and is refused.
    const int64_t pageRows = pageWidth > 0 ? pageBytes / (int64_t(pageWidth) * bytesPerPixel) : 0;
    TS_FAIL_IF(page == nullptr || x < 0 || y < 0 || x + width > pageWidth || int64_t(y) + height > pageRows,
               false, "font: a %d x %d glyph of '%s' at (%d, %d) does not fit its %d x %lld page", width,
               height, _fontName.c_str(), x, y, pageWidth, static_cast<long long>(pageRows));
    // Blank glyphs succeed without drawing, but only after their cell has passed the page check.
    if (bitmap.width <= 0 || bitmap.height <= 0) {
        return true;
    }
    // The copies below trust the bitmap's stated size, so too short a pixel buffer is refused
    // before any byte is read.
    TS_FAIL_IF(bitmap.pixels.size() < size_t(bitmap.width) * size_t(bitmap.height) * size_t(bytesPerPixel),
               false, "font: glyph of '%s' has %zu bytes for %d x %d pixels", _fontName.c_str(),
               bitmap.pixels.size(), bitmap.width, bitmap.height);
    const size_t stride = size_t(pageWidth) * size_t(bytesPerPixel);
    // The map has one byte per pixel, so it is written only to one-byte pages; its rows already
    // include the margin.
    if (_distanceFieldEnabled && bytesPerPixel == 1) {
        const std::vector<uint8_t> map = makeDistanceMap(bitmap.pixels.data(), bitmap.width, bitmap.height);
        for (int row = 0; row < height; ++row) {
            std::memcpy(page + size_t(y + row) * stride + size_t(x), map.data() + size_t(row) * size_t(width),
                        size_t(width));
        }
        return true;
    }
    const size_t rowBytes = size_t(bitmap.width) * size_t(bytesPerPixel);
    for (int row = 0; row < bitmap.height; ++row) {
        // On a two-byte page 512 pixels wide the stride is 1024, so the first row of a glyph at
        // (10, 3) starts at byte 3 * 1024 + 20 = 3092.
        std::memcpy(page + size_t(y + row) * stride + size_t(x) * size_t(bytesPerPixel),
                    bitmap.pixels.data() + size_t(row) * rowBytes, rowBytes);
    }
    return true;
}

// Measures distances outwards from the shape and, on the inverted image, inwards from its
// surroundings, then merges both into one byte per pixel. The result is larger than the input by
// kDistanceMapSpread on each side, giving the field room to run out beyond the glyph.
std::vector<uint8_t> FontFreeType::makeDistanceMap(const uint8_t* coverage, int width, int height) {
    const int outWidth = width + 2 * kDistanceMapSpread;
    const int outHeight = height + 2 * kDistanceMapSpread;
    const size_t n = size_t(outWidth) * size_t(outHeight);
    std::vector<double> image(n, 0.0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A coverage of 255 becomes exactly 1.0, which the transform needs to tell full pixels
            // from edge pixels.
            image[size_t(y + kDistanceMapSpread) * size_t(outWidth) + size_t(x + kDistanceMapSpread)] =
                coverage[size_t(y) * size_t(width) + size_t(x)] / 255.0;
        }
    }
    std::vector<double> outside;
    distanceToShape(image, outWidth, outHeight, &outside);
    // Inverted in place: the first transform is finished and no longer needs the original
    // coverage.
    for (double& v : image) {
        v = 1.0 - v;
    }
    std::vector<double> inside;
    distanceToShape(image, outWidth, outHeight, &inside);
    std::vector<uint8_t> map(n, 0);
    for (size_t i = 0; i < n; ++i) {
        // On a straight edge a pixel covered by 0.75 has outside 0 and inside 0.25, a signed
        // distance of -0.25; at half coverage both are 0 and the value is kDistanceEdge itself.
        // The clamp comes before the cast because converting an out-of-range double to a byte is
        // undefined.
        const double value = kDistanceEdge - kDistanceScale * (outside[i] - inside[i]);
        map[i] = static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
    }
    return map;
}

} // namespace tessel
