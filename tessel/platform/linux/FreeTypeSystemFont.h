// Implements: SystemFont on FreeType, fonts found by family through fontconfig, a sans fallback for
// unknown families and a per-character fallback to any installed font that has the character. Not:
// colour or bitmap-only fonts (their glyphs draw nothing), shaping beyond pair kerning.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/SystemFont.h"

struct FT_FaceRec_;
struct FT_StrokerRec_;

namespace tessel {

class FreeTypeSystemFont : public SystemFont {
public:
    /// Takes a face already sized by the caller; the face belongs to the process-wide font store.
    FreeTypeSystemFont(FT_FaceRec_* primary, int pixelSize);
    ~FreeTypeSystemFont() override;

    FreeTypeSystemFont(const FreeTypeSystemFont&) = delete;
    FreeTypeSystemFont& operator=(const FreeTypeSystemFont&) = delete;

    float getLineHeight() const override { return _lineHeight; }
    float getAscender() const override { return _ascender; }
    float getAdvance(char32_t ch) override;
    float getKerning(char32_t previous, char32_t ch) override;
    void drawGlyph(char32_t ch, float penX, float baselineY, float strokeWidth, uint8_t* coverage, int width,
                   int height) override;

private:
    struct GlyphRef {
        FT_FaceRec_* face = nullptr;
        unsigned index = 0;
    };

    // The face that has the character (the primary face's missing glyph when none has) at our size.
    GlyphRef resolve(char32_t ch);

    FT_FaceRec_* _primary;
    int _pixelSize;
    float _lineHeight = 0.0f;
    float _ascender = 0.0f;
    FT_StrokerRec_* _stroker = nullptr;
    std::unordered_map<char32_t, GlyphRef> _glyphs;
    std::unordered_map<char32_t, float> _advances;
};

} // namespace tessel
