/*
 * Turns characters into advances, kerning and coverage pixels through FreeType, with fontconfig
 * choosing the font files. SystemFont::create asks the process-wide FontStore for a face, sizes it
 * and wraps it in a FreeTypeSystemFont, which owns only its stroker and its caches. Measuring and
 * drawing both go through resolve, which picks the face and glyph index for a character and sets
 * the face to this font's size. That last step matters because fonts of different sizes can share
 * one FT_Face, so a size set earlier may be gone by the next call.
 */
#include "platform/linux/FreeTypeSystemFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <map>
#include <mutex>

#include "base/Log.h"
#include "base/Macros.h"

namespace tessel {

namespace {

// Opens each font file once for the process and finds faces through fontconfig. Callers hold the lock
// of Device's text rendering; the store keeps its own for calls from elsewhere.
class FontStore {
public:
    static FontStore& get() {
        static FontStore s_store;
        return s_store;
    }

    FT_Library library() const { return _library; }

    // The family's face, the sans face when fontconfig has no such family, null when there is no font.
    FT_Face findFamily(const std::string& family) {
        // The lock is held through match and open, which use _faces without locking. std::mutex is
        // not recursive, so neither may call back into findFamily or findFallback.
        std::lock_guard<std::mutex> lock(_mutex);
        if (_library == nullptr || !_fontconfigReady) {
            return nullptr;
        }
        const auto known = _families.find(family);
        if (known != _families.end()) {
            return known->second;
        }
        FT_Face face = nullptr;
        if (!family.empty()) {
            face = match(family.c_str(), 0, true);
        }
        if (face == nullptr) {
            face = match("sans-serif", 0, false);
        }
        // Null is stored too, so a family without a usable font costs one fontconfig search, not
        // one per call. An unknown family keeps the sans face under its own name.
        _families.emplace(family, face);
        return face;
    }

    // A face other than `primary` with a glyph for the character, or null.
    FT_Face findFallback(char32_t ch, FT_Face primary) {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_library == nullptr || !_fontconfigReady) {
            return nullptr;
        }
        const auto known = _fallbacks.find(ch);
        if (known != _fallbacks.end()) {
            return known->second;
        }
        // The character is only a preference to fontconfig, which may answer with a font that
        // lacks it. Glyph index 0 means missing, so such an answer becomes null below.
        FT_Face face = match("sans-serif", ch, false);
        if (face == primary || (face != nullptr && FT_Get_Char_Index(face, ch) == 0)) {
            face = nullptr;
        }
        _fallbacks.emplace(ch, face);
        return face;
    }

private:
    FontStore() {
        if (FT_Init_FreeType(&_library) != 0) {
            log("device: FreeType cannot start; text bitmaps are unavailable");
            _library = nullptr;
        }
        _fontconfigReady = FcInit() == FcTrue;
        if (!_fontconfigReady) {
            log("device: fontconfig cannot load its configuration; text bitmaps are unavailable");
        }
    }

    ~FontStore() {
        // FT_Done_FreeType frees faces that are still open, so they are closed before it.
        // _families and _fallbacks hold the same pointers and must not close them again.
        for (auto& entry : _faces) {
            if (entry.second != nullptr) {
                FT_Done_Face(entry.second);
            }
        }
        if (_library != nullptr) {
            FT_Done_FreeType(_library);
        }
        // Nothing else in the engine uses fontconfig: give back its configuration and caches.
        if (_fontconfigReady) {
            FcFini();
        }
    }

    // fontconfig's best scalable font for the family (and the character, when not 0). With exactFamily
    // the match must carry that family name, since fontconfig always answers with something.
    FT_Face match(const char* family, char32_t ch, bool exactFamily) {
        FcPattern* pattern = FcPatternCreate();
        if (pattern == nullptr) {
            return nullptr;
        }
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        if (ch != 0) {
            FcCharSet* charset = FcCharSetCreate();
            FcCharSetAddChar(charset, ch);
            FcPatternAddCharSet(pattern, FC_CHARSET, charset);
            // The pattern keeps its own reference to the set, so ours can go at once.
            FcCharSetDestroy(charset);
        }
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (found == nullptr) {
            return nullptr;
        }

        FT_Face face = nullptr;
        bool familyMatches = !exactFamily;
        FcChar8* name = nullptr;
        // A font can list several family names, so each is tried until one equals the request,
        // ignoring case. When no exact family is wanted, familyMatches starts true and the loop
        // does not run.
        for (int i = 0; !familyMatches && FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch;
             ++i) {
            familyMatches = FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0;
        }
        FcChar8* file = nullptr;
        int index = 0;
        // name and file point into found, so the font is opened before found is destroyed.
        if (familyMatches && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(found, FC_INDEX, 0, &index);
            face = open(reinterpret_cast<const char*>(file), index);
        }
        FcPatternDestroy(found);
        return face;
    }

    // The index is part of the key because one collection file can hold several faces. Families
    // that lead to the same file and index get the same FT_Face, which lets faces be compared by
    // pointer. A failed open is stored as null, so it is tried and logged once.
    FT_Face open(const std::string& file, int index) {
        const std::string key = file + "#" + std::to_string(index);
        const auto known = _faces.find(key);
        if (known != _faces.end()) {
            return known->second;
        }
        FT_Face face = nullptr;
        if (FT_New_Face(_library, file.c_str(), index, &face) != 0) {
            log("device: cannot open font '%s' (face %d)", file.c_str(), index);
            face = nullptr;
        } else if (!FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            face = nullptr;
        } else {
            FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        }
        _faces.emplace(key, face);
        return face;
    }

    std::mutex _mutex;
    FT_Library _library = nullptr;
    bool _fontconfigReady = false;
    std::map<std::string, FT_Face> _faces;
    std::map<std::string, FT_Face> _families;
    std::map<char32_t, FT_Face> _fallbacks;
};

// Faces are shared between sizes: set ours before each use (cheap when it is already set).
bool setPixelSize(FT_Face face, int pixelSize) {
    if (face->size != nullptr && face->size->metrics.x_ppem == pixelSize &&
        face->size->metrics.y_ppem == pixelSize) {
        return true;
    }
    return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0;
}

// Skipping embedded bitmaps makes a scalable font yield outlines, which the stroker needs and
// drawGlyph insists on.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT;

} // namespace

// The order of the checks matters: the constructor reads face->size->metrics, so the face must
// exist and have taken the size first.
std::unique_ptr<SystemFont> SystemFont::create(const std::string& familyName, int pixelSize) {
    TS_FAIL_IF(pixelSize < 1, nullptr, "device: font size %d for '%s' is below 1", pixelSize,
               familyName.c_str());
    FT_Face face = FontStore::get().findFamily(familyName);
    TS_FAIL_IF(face == nullptr, nullptr, "device: no usable font for '%s' (fontconfig found none)",
               familyName.c_str());
    TS_FAIL_IF(!setPixelSize(face, pixelSize), nullptr, "device: font '%s' cannot be set to %d pixels",
               face->family_name != nullptr ? face->family_name : "?", pixelSize);
    return std::make_unique<FreeTypeSystemFont>(face, pixelSize);
}

FreeTypeSystemFont::FreeTypeSystemFont(FT_FaceRec_* primary, int pixelSize)
    : _primary(primary), _pixelSize(pixelSize) {
    setPixelSize(_primary, _pixelSize);
    // Metrics are 26.6 fixed point: a height of 1216 becomes 19.0 pixels. They are copied now
    // because another font may resize the face later.
    _lineHeight = static_cast<float>(_primary->size->metrics.height) / 64.0f;
    _ascender = static_cast<float>(_primary->size->metrics.ascender) / 64.0f;
    // Without a stroker the font still works: drawGlyph then fills the glyph even when a stroke
    // width is given.
    if (FT_Stroker_New(FontStore::get().library(), &_stroker) != 0) {
        _stroker = nullptr;
    }
}

FreeTypeSystemFont::~FreeTypeSystemFont() {
    if (_stroker != nullptr) {
        FT_Stroker_Done(_stroker);
    }
}

FreeTypeSystemFont::GlyphRef FreeTypeSystemFont::resolve(char32_t ch) {
    const auto known = _glyphs.find(ch);
    if (known != _glyphs.end()) {
        // The glyph index does not depend on size and can be cached, but another font may have
        // resized the face since, so the size is set again even on a hit.
        setPixelSize(known->second.face, _pixelSize);
        return known->second;
    }
    GlyphRef ref{_primary, FT_Get_Char_Index(_primary, ch)};
    if (ref.index == 0) {
        FT_Face fallback = FontStore::get().findFallback(ch, _primary);
        if (fallback != nullptr) {
            ref = GlyphRef{fallback, FT_Get_Char_Index(fallback, ch)};
        }
    }
    _glyphs.emplace(ch, ref);
    setPixelSize(ref.face, _pixelSize);
    return ref;
}

float FreeTypeSystemFont::getAdvance(char32_t ch) {
    const auto known = _advances.find(ch);
    if (known != _advances.end()) {
        return known->second;
    }
    const GlyphRef ref = resolve(ch);
    float advance = 0.0f;
    // linearHoriAdvance is in 16.16 pixels: 819200 becomes 12.5. A glyph that fails to load is
    // cached with advance 0.
    if (FT_Load_Glyph(ref.face, ref.index, kLoadFlags) == 0) {
        // Unhinted, so that measuring and drawing agree with fractional pen positions.
        advance = static_cast<float>(ref.face->glyph->linearHoriAdvance) / 65536.0f;
    }
    _advances.emplace(ch, advance);
    return advance;
}

float FreeTypeSystemFont::getKerning(char32_t previous, char32_t ch) {
    if (previous == 0) {
        return 0.0f;
    }
    const GlyphRef left = resolve(previous);
    const GlyphRef right = resolve(ch);
    // Glyph indices have meaning only within their own face, so a pair that spans the primary face
    // and a fallback gets no kerning.
    if (left.face != right.face || !FT_HAS_KERNING(left.face)) {
        return 0.0f;
    }
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(left.face, left.index, right.index, FT_KERNING_UNFITTED, &delta) != 0) {
        return 0.0f;
    }
    return static_cast<float>(delta.x) / 64.0f;
}

void FreeTypeSystemFont::drawGlyph(char32_t ch, float penX, float baselineY, float strokeWidth,
                                   uint8_t* coverage, int width, int height) {
    const GlyphRef ref = resolve(ch);
    if (FT_Load_Glyph(ref.face, ref.index, kLoadFlags) != 0 ||
        ref.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return;
    }
    FT_Glyph glyph = nullptr;
    // Copies the glyph out of the face's slot, which the next load overwrites. From here on every
    // exit must free the copy.
    if (FT_Get_Glyph(ref.face->glyph, &glyph) != 0) {
        return;
    }
    if (strokeWidth > 0.0f && _stroker != nullptr) {
        // The stroker's radius is half the line width, in 26.6 pixels.
        FT_Stroker_Set(_stroker, static_cast<FT_Fixed>(std::lround(strokeWidth * 32.0f)),
                       FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        // The 1 lets FreeType free the filled glyph and put the stroked one in its place. On
        // failure glyph is unchanged and still ours to free.
        if (FT_Glyph_Stroke(&glyph, _stroker, 1) != 0) {
            FT_Done_Glyph(glyph);
            return;
        }
    }
    // Whole pixels go to the blit, the fraction to the outline, so glyphs sit at fractional pens.
    const float floorX = std::floor(penX);
    const float floorY = std::floor(baselineY);
    // FreeType's y axis points up and ours down, hence the minus. For a pen at 10.25 and a
    // baseline at 20.75 the origin is (16, -48) and the blit starts from (10, 20). floor also
    // keeps the fraction positive for negative pens: -0.25 gives -1 and 48.
    FT_Vector origin{static_cast<FT_Pos>(std::lround((penX - floorX) * 64.0f)),
                     -static_cast<FT_Pos>(std::lround((baselineY - floorY) * 64.0f))};
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, &origin, 1) != 0) {
        FT_Done_Glyph(glyph);
        return;
    }
    const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer != nullptr) {
        // The glyph's top counts upwards from the baseline, so it is subtracted: baseline 20 and
        // top 9 put the first row at 11.
        const int left = static_cast<int>(floorX) + bitmapGlyph->left;
        const int top = static_cast<int>(floorY) - bitmapGlyph->top;
        for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
            const int y = top + row;
            if (y < 0 || y >= height) {
                continue;
            }
            const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            uint8_t* target = coverage + static_cast<size_t>(y) * static_cast<size_t>(width);
            for (int column = 0; column < static_cast<int>(bitmap.width); ++column) {
                const int x = left + column;
                if (x < 0 || x >= width || source[column] == 0) {
                    continue;
                }
                const unsigned a = target[x];
                const unsigned b = source[column];
                // Joins the coverages as a + b - ab/255, rounded, so overlapping glyphs blend and
                // the sum cannot pass 255: 128 over 128 gives 256 - 64 = 192, and a full pixel
                // stays 255.
                target[x] = static_cast<uint8_t>(a + b - (a * b + 127) / 255);
            }
        }
    }
    FT_Done_Glyph(glyph);
}

} // namespace tessel
