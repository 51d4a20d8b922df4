// The pages (textures) one font at one size and style draws its glyphs from, and where each glyph lies
// on them. TrueType atlases start with one empty 512 x 512 page and render glyphs into it as texts need
// them, row by row, opening a new page when one is full; other fonts add their page and definitions
// once.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Ref.h"

namespace tessel {

class Font;
class FontFreeType;
class Texture2D;

/// Where a glyph lies on its page and how it is placed from the pen.
struct LetterDefinition {
    /// Top-left corner and size of the glyph's cell on its page, points.
    float U = 0.0f;
    float V = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    /// The cell's top-left from the pen at the top of the line, pixels (x right, y down).
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int textureID = 0;
    /// False for a character the font cannot show.
    bool validDefinition = false;
    /// How far the pen moves after the character, pixels.
    int xAdvance = 0;
};

class FontAtlas : public Ref {
public:
    /// Pages of TrueType atlases are this many pixels on each side.
    static constexpr int kPageSize = 512;
    /// Empty pixels around each cell, split evenly on both sides, against bleeding of linear filtering.
    static constexpr int kLetterEdgeExtend = 2;

    /// Holds the font (retained). For a FontFreeType also makes page 0 (hasPages() tells whether it
    /// could) and takes line height and ascender from it.
    explicit FontAtlas(Font* font);
    ~FontAtlas() override;

    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /// Retains the texture and stores it under the index (replacing an entry without releasing it:
    /// pages are only added).
    void addPage(Texture2D* texture, int64_t index);
    /// The page of that index, or null.
    Texture2D* getPage(int64_t index) const;
    int getPageCount() const { return static_cast<int>(_pages.size()); }
    bool hasPages() const { return !_pages.empty(); }

    void addLetterDefinition(char16_t codeUnit, const LetterDefinition& definition);
    /// False when the code unit has no definition; otherwise copies it out and answers its valid flag.
    bool getLetterDefinition(char16_t codeUnit, LetterDefinition* outDefinition) const;
    size_t getLetterDefinitionCount() const { return _letterDefinitions.size(); }

    /// Renders the glyphs of the text that have no definition yet (TrueType only; it may add pages) and
    /// uploads the rows it touched. False when there is no TrueType font or nothing new.
    bool prepareLetters(const std::u16string& text);

    /// Pixels from one line to the next.
    float getLineHeight() const { return _lineHeight; }
    void setLineHeight(float lineHeight) { _lineHeight = lineHeight; }
    Font* getFont() const { return _font; }
    int getFontAscender() const { return _fontAscender; }
    /// Where the next glyph cell of a TrueType atlas goes, pixels of the current page.
    int getCurrentPage() const { return _currentPage; }
    float getCurrentX() const { return _currentPageOrigX; }
    float getCurrentY() const { return _currentPageOrigY; }
    int getCurrentRowHeight() const { return _currentRowHeight; }
    /// The page being filled (kPageSize rows of kPageSize pixels, one or two bytes each), or null.
    const uint8_t* getCurrentPageData() const { return _currentPageData; }
    int64_t getCurrentPageDataSize() const { return _currentPageDataSize; }
    int getBytesPerPixel() const { return _bytesPerPixel; }

    /// The GB2312 codes of the code units (high byte first; ASCII as itself), 0 for a character GB2312
    /// lacks or when there is no converter. Opens the converter on first use and remembers a failure.
    std::vector<uint32_t> mapToGB2312(const std::u16string& units);

private:
    // The code units of the text without a definition, each once, in text order, with the character
    // code of the font's encoding.
    std::vector<std::pair<char16_t, uint32_t>> collectNewCharacters(const std::u16string& text);
    // A texture over the whole page buffer in the page format; null (logged) when GL refuses it.
    Texture2D* makePageTexture();
    // Uploads rows [firstRow, endRow) of the page buffer to the current page.
    void uploadRows(int firstRow, int endRow);
    // Uploads what is left of the current page and starts the next, empty. False when its texture fails.
    bool startNewPage(int firstDirtyRow);

    std::unordered_map<int64_t, Texture2D*> _pages;
    std::unordered_map<char16_t, LetterDefinition> _letterDefinitions;
    float _lineHeight = 0.0f;
    Font* _font = nullptr;
    FontFreeType* _fontFreeType = nullptr;
    void* _iconv = nullptr;
    bool _iconvFailed = false;
    int _currentPage = 0;
    uint8_t* _currentPageData = nullptr;
    int64_t _currentPageDataSize = 0;
    int _bytesPerPixel = 1;
    float _currentPageOrigX = 0.0f;
    float _currentPageOrigY = 0.0f;
    int _letterPadding = 0;
    int _letterEdgeExtend = kLetterEdgeExtend;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    int _currentRowHeight = 0;
};

} // namespace tessel
