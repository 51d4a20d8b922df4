// Implements: TrueTypeFace on FreeType, faces from memory, Unicode or first-map selection, glyph
// rendering into 8-bit coverage, stroked outside borders, pair kerning. Not: bitmap-only or colour fonts
// (their glyphs fail to render), faces other than the first of a collection.
#include "platform/TrueTypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <cstring>
#include <unordered_set>

#include "base/Log.h"
#include "base/Macros.h"

namespace tessel {

namespace {

// Declared ahead of its definition because the set of live faces below holds pointers to it.
class FreeTypeFace;

// The library of the TTF fonts. The system fonts keep their own, so shutting this one down at the
// director's purge leaves their faces alone.
FT_Library s_library = nullptr;
// Faces alive in s_library: a shutdown closes them first, since FreeType frees faces but not strokers.
std::unordered_set<FreeTypeFace*> s_liveFaces;

// Packs a bitmap into width * rows bytes, top row first and with no padding between rows. It
// copies one byte per pixel, so the bitmap must be 8-bit grey; renderGlyph checks that before
// calling. With 3 rows and a pitch of -4, output row 0 is read from buffer + 8 and row 2 from
// buffer + 0.
void copyRows(const FT_Bitmap& bitmap, std::vector<uint8_t>* out) {
    const auto width = static_cast<size_t>(bitmap.width);
    out->assign(width * bitmap.rows, 0);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // The pitch may pad rows and is negative for bottom-up bitmaps.
        const unsigned char* source =
            bitmap.pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch
                              : bitmap.buffer + static_cast<ptrdiff_t>(bitmap.rows - 1 - row) * -bitmap.pitch;
        std::memcpy(out->data() + row * width, source, width);
    }
}

// Owns one FT_Face and, once a stroke radius was set, one stroker. The object can outlive its
// FreeType handles: after shutdownLibrary both are null, and the metrics then give 0 while
// rendering and stroking give false. A non-null _face therefore implies that s_library is still
// open.
class FreeTypeFace final : public TrueTypeFace {
public:
    explicit FreeTypeFace(FT_Face face) : _face(face) { s_liveFaces.insert(this); }
    ~FreeTypeFace() override {
        close();
        s_liveFaces.erase(this);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    // Reached from the destructor and from shutdownLibrary, possibly both for one object, so each
    // handle is nulled once freed and a second call does nothing. It leaves s_liveFaces alone,
    // since shutdownLibrary is iterating over that set when it calls this.
    void close() {
        if (_stroker != nullptr) {
            FT_Stroker_Done(_stroker);
            _stroker = nullptr;
        }
        if (_face != nullptr) {
            FT_Done_Face(_face);
            _face = nullptr;
        }
    }

    void setEncoding(FaceEncoding encoding) { _encoding = encoding; }

    FaceEncoding getEncoding() const override { return _encoding; }
    // FreeType's scaled metrics are 26.6 fixed point, 64 units to a pixel. The shift drops the
    // fraction, rounding down: 1000 units (15.625 pixels) give 15.
    int getAscender() const override {
        return _face != nullptr ? static_cast<int>(_face->size->metrics.ascender >> 6) : 0;
    }
    int getLineHeight() const override {
        return _face != nullptr ? static_cast<int>(_face->size->metrics.height >> 6) : 0;
    }
    bool hasKerning() const override { return _face != nullptr && FT_HAS_KERNING(_face); }

    int getKerning(uint32_t first, uint32_t second) const override {
        if (_face == nullptr) {
            return 0;
        }
        // Kerning is looked up by glyph index, not by character code. Index 0 is the missing
        // glyph, so a pair with a character the face lacks gets no adjustment.
        const FT_UInt left = FT_Get_Char_Index(_face, first);
        const FT_UInt right = FT_Get_Char_Index(_face, second);
        if (left == 0 || right == 0) {
            return 0;
        }
        FT_Vector delta{0, 0};
        if (FT_Get_Kerning(_face, left, right, FT_KERNING_DEFAULT, &delta) != 0) {
            return 0;
        }
        // Negative values pull the pair together: -128 units give -2 pixels.
        return static_cast<int>(delta.x >> 6);
    }

    // Loads and renders in one FreeType call, then copies everything out of the face's glyph slot,
    // which the next load overwrites. On false, outImage is left as it was.
    bool renderGlyph(uint32_t charCode, bool unhinted, GlyphImage* outImage) override {
        if (_face == nullptr) {
            return false;
        }
        // The automatic hinter stays off in both modes: the glyph is shaped by the font's own
        // hints, or by none when unhinted is set.
        FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
        if (unhinted) {
            flags |= FT_LOAD_NO_HINTING;
        }
        // A character the face lacks would draw the missing-glyph box: it cannot be shown.
        if ((charCode != 0 && FT_Get_Char_Index(_face, charCode) == 0) ||
            FT_Load_Char(_face, charCode, flags) != 0) {
            return false;
        }
        const FT_GlyphSlot slot = _face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // An empty bitmap, such as a space has, skips the mode check: it still succeeds, with its
        // advance and an empty coverage.
        if (bitmap.width > 0 && bitmap.rows > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
            log("font: glyph U+%04X of '%s' is not a grey bitmap (mode %d)", charCode,
                _face->family_name != nullptr ? _face->family_name : "?", int(bitmap.pixel_mode));
            return false;
        }
        outImage->bearingX = static_cast<int>(slot->metrics.horiBearingX >> 6);
        outImage->bearingY = static_cast<int>(slot->metrics.horiBearingY >> 6);
        outImage->metricsWidth = static_cast<int>(slot->metrics.width >> 6);
        outImage->metricsHeight = static_cast<int>(slot->metrics.height >> 6);
        outImage->advance = static_cast<int>(slot->metrics.horiAdvance >> 6);
        outImage->bitmapWidth = static_cast<int>(bitmap.width);
        outImage->bitmapRows = static_cast<int>(bitmap.rows);
        outImage->bitmapLeft = slot->bitmap_left;
        outImage->bitmapTop = slot->bitmap_top;
        if (bitmap.width > 0 && bitmap.rows > 0) {
            copyRows(bitmap, &outImage->coverage);
        } else {
            outImage->coverage.clear();
        }
        return true;
    }

    // The radius is in 1/64 pixel, so 128 widens the outline by 2 pixels on each side. The stroker
    // is made on the first call and reused afterwards; strokeGlyph returns false until this has
    // succeeded once.
    bool setStrokeRadius(long radiusIn26_6) override {
        if (_face == nullptr) {
            return false;
        }
        if (_stroker == nullptr && FT_Stroker_New(s_library, &_stroker) != 0) {
            _stroker = nullptr;
            return false;
        }
        FT_Stroker_Set(_stroker, radiusIn26_6, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        return true;
    }

    // Renders the glyph grown by the stroke radius, as one filled shape rather than a ring. The
    // image's bounds are whole pixels relative to the glyph origin, y upwards.
    bool strokeGlyph(uint32_t charCode, OutlineImage* outImage) override {
        if (_face == nullptr || _stroker == nullptr ||
            FT_Load_Char(_face, charCode, FT_LOAD_NO_BITMAP) != 0 ||
            _face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            return false;
        }
        // FT_Get_Glyph makes a copy that this method owns, so stroking leaves the face's slot
        // untouched.
        FT_Glyph glyph = nullptr;
        if (FT_Get_Glyph(_face->glyph, &glyph) != 0) {
            return false;
        }
        bool done = false;
        // The 0 selects the outside border. The 1 frees the source glyph when stroking succeeds
        // and puts the new one in its place; on failure glyph still holds the source. Either way
        // one FT_Done_Glyph at the end is enough.
        if (FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1) == 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
            FT_BBox box{};
            // Grid fitting widens the box to whole pixels, so the shifts below lose nothing: xMin
            // -70 and xMax 650 become -128 and 704, giving -2, 11 and a width of 13.
            FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &box);
            const int width = static_cast<int>((box.xMax - box.xMin) >> 6);
            const int rows = static_cast<int>((box.yMax - box.yMin) >> 6);
            outImage->coverage.assign(static_cast<size_t>(width) * static_cast<size_t>(rows), 0);
            outImage->width = width;
            outImage->rows = rows;
            outImage->xMin = static_cast<int>(box.xMin >> 6);
            outImage->yMin = static_cast<int>(box.yMin >> 6);
            outImage->xMax = static_cast<int>(box.xMax >> 6);
            outImage->yMax = static_cast<int>(box.yMax >> 6);
            // A box without area counts as success with empty coverage; only a failed render turns
            // this back to false.
            done = true;
            if (width > 0 && rows > 0) {
                FT_Bitmap target;
                FT_Bitmap_Init(&target);
                target.width = static_cast<unsigned>(width);
                target.rows = static_cast<unsigned>(rows);
                // A positive pitch makes the first row the top one, the same order copyRows
                // produces.
                target.pitch = width;
                target.buffer = outImage->coverage.data();
                target.num_grays = 256;
                target.pixel_mode = FT_PIXEL_MODE_GRAY;
                // Moves the box's lower left corner to the bitmap's origin; pixels outside the
                // target would be clipped. The box itself keeps the old position, which xMin to
                // yMax report.
                FT_Outline_Translate(outline, -box.xMin, -box.yMin);
                FT_Raster_Params params{};
                params.target = &target;
                params.source = outline;
                params.flags = FT_RASTER_FLAG_AA;
                done = FT_Outline_Render(s_library, outline, &params) == 0;
            }
        }
        FT_Done_Glyph(glyph);
        return done;
    }

private:
    FT_Face _face;
    FT_Stroker _stroker = nullptr;
    FaceEncoding _encoding = FaceEncoding::Unicode;
};

} // namespace

bool TrueTypeFace::initLibrary() {
    if (s_library != nullptr) {
        return true;
    }
    if (FT_Init_FreeType(&s_library) != 0) {
        s_library = nullptr;
        log("font: FreeType cannot start; TrueType labels are unavailable");
        return false;
    }
    return true;
}

bool TrueTypeFace::isLibraryInitialised() {
    return s_library != nullptr;
}

// Strokers and faces are closed before the library they were made from. The face objects stay
// registered until their owners delete them, and a later initLibrary does not reopen them.
void TrueTypeFace::shutdownLibrary() {
    if (s_library == nullptr) {
        return;
    }
    for (FreeTypeFace* face : s_liveFaces) {
        face->close();
    }
    FT_Done_FreeType(s_library);
    s_library = nullptr;
}

std::unique_ptr<TrueTypeFace> TrueTypeFace::createFromMemory(const unsigned char* bytes, int64_t size,
                                                             long sizeIn26_6, const std::string& name) {
    TS_FAIL_IF(bytes == nullptr || size <= 0, nullptr, "font: '%s' is empty", name.c_str());
    if (!initLibrary()) {
        return nullptr;
    }
    FT_Face face = nullptr;
    // FreeType reads from these bytes for as long as the face is open and does not copy them, so
    // the caller must keep them alive until then.
    const FT_Error opened = FT_New_Memory_Face(s_library, bytes, static_cast<FT_Long>(size), 0, &face);
    TS_FAIL_IF(opened != 0, nullptr, "font: FreeType refuses '%s' (%lld bytes, error %d)", name.c_str(),
               static_cast<long long>(size), opened);
    // Takes ownership of the face at once, so each early return below also closes it.
    auto result = std::make_unique<FreeTypeFace>(face);

    // Without a Unicode map, the first map with a known encoding is used. Character codes are then
    // looked up in that encoding, which getEncoding reports so that callers can convert their
    // text.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_CharMap chosen = nullptr;
        for (int i = 0; i < face->num_charmaps && chosen == nullptr; ++i) {
            if (face->charmaps[i]->encoding != FT_ENCODING_NONE) {
                chosen = face->charmaps[i];
            }
        }
        TS_FAIL_IF(chosen == nullptr, nullptr, "font: '%s' has no usable character map", name.c_str());
        TS_FAIL_IF(FT_Select_Charmap(face, chosen->encoding) != 0, nullptr,
                   "font: '%s' refuses its character map", name.c_str());
        result->setEncoding(chosen->encoding == FT_ENCODING_GB2312 ? FaceEncoding::GB2312
                                                                   : FaceEncoding::Other);
    }
    // At 72 dots per inch a point is a pixel, so the size is in 1/64 pixel: 1536 asks for 24
    // pixels.
    TS_FAIL_IF(FT_Set_Char_Size(face, sizeIn26_6, sizeIn26_6, 72, 72) != 0, nullptr,
               "font: '%s' refuses the size %.2f pixels", name.c_str(),
               static_cast<double>(sizeIn26_6) / 64.0);
    return result;
}

} // namespace tessel
