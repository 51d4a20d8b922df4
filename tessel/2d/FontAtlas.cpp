/*
 * Packs glyphs into texture pages and files where each one landed. prepareLetters collects the
 * characters not yet filed, renders them row by row into one main-memory page buffer, and uploads
 * the band of rows it touched; when a page fills up, startNewPage sends off the pending rows and
 * clears the buffer for the next. The pen position, row height and page index persist between
 * calls, so later texts continue where the last one stopped. Only fonts that are FontFreeType get
 * this machinery; for others the atlas just holds the pages and definitions added from outside.
 */
#include "2d/FontAtlas.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

#include "2d/Font.h"
#include "2d/FontFreeType.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "renderer/Texture2D.h"

namespace tessel {

namespace {
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
} // namespace

FontAtlas::FontAtlas(Font* font) : _font(font) {
    TS_SAFE_RETAIN(_font);
    _fontFreeType = dynamic_cast<FontFreeType*>(font);
    if (_fontFreeType == nullptr) {
        // Without a FreeType font no page buffer exists, and prepareLetters returns false at its
        // first check.
        return;
    }
    _lineHeight = static_cast<float>(_fontFreeType->getFontMaxHeight());
    _fontAscender = _fontFreeType->getFontAscender();
    if (_fontFreeType->isDistanceFieldEnabled()) {
        _letterPadding = 2 * FontFreeType::kDistanceMapSpread;
    }
    _currentPageDataSize = int64_t(kPageSize) * kPageSize;
    if (_fontFreeType->getOutlineSize() > 0.0f) {
        // The outline adds its size above and below: a line height of 30 with an outline of 2
        // becomes 34. Outlined pages also take two bytes per pixel, which doubles the buffer.
        _lineHeight += 2.0f * _fontFreeType->getOutlineSize();
        _currentPageDataSize *= 2;
        _bytesPerPixel = 2;
    }
    _currentPageData = new (std::nothrow) uint8_t[static_cast<size_t>(_currentPageDataSize)]();
    if (_currentPageData == nullptr) {
        log("fontatlas: no memory for a page of '%s'", _fontFreeType->getFontName().c_str());
        return;
    }
    if (Texture2D* texture = makePageTexture()) {
        addPage(texture, 0);
        // addPage took its own reference, so the one from creation is given up and the atlas is
        // left holding exactly one.
        texture->release();
    }
}

FontAtlas::~FontAtlas() {
    TS_SAFE_RELEASE(_font);
    for (auto& page : _pages) {
        TS_SAFE_RELEASE(page.second);
    }
    delete[] _currentPageData;
    if (_iconv != nullptr) {
        iconv_close(static_cast<iconv_t>(_iconv));
    }
}

Texture2D* FontAtlas::makePageTexture() {
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) {
        return nullptr;
    }
    const PixelFormat format = _bytesPerPixel == 2 ? PixelFormat::AI88 : PixelFormat::A8;
    // The texture starts as a copy of the page buffer, so the buffer must already be zeroed for a
    // blank page.
    if (!texture->initWithData(_currentPageData, _currentPageDataSize, format, kPageSize, kPageSize,
                               Size(float(kPageSize), float(kPageSize)))) {
        log("fontatlas: page %d of '%s' cannot be made", _currentPage,
            _fontFreeType != nullptr ? _fontFreeType->getFontName().c_str() : "?");
        texture->release();
        return nullptr;
    }
    if (_antialiasEnabled) {
        texture->setAntiAliasTexParameters();
    } else {
        texture->setAliasTexParameters();
    }
    return texture;
}

void FontAtlas::addPage(Texture2D* texture, int64_t index) {
    TS_SAFE_RETAIN(texture);
    _pages[index] = texture;
}

Texture2D* FontAtlas::getPage(int64_t index) const {
    const auto found = _pages.find(index);
    return found != _pages.end() ? found->second : nullptr;
}

void FontAtlas::addLetterDefinition(char16_t codeUnit, const LetterDefinition& definition) {
    _letterDefinitions[codeUnit] = definition;
}

bool FontAtlas::getLetterDefinition(char16_t codeUnit, LetterDefinition* outDefinition) const {
    const auto found = _letterDefinitions.find(codeUnit);
    if (found == _letterDefinitions.end()) {
        return false;
    }
    *outDefinition = found->second;
    // Characters that could not be rendered are filed as well, so being found is not enough; the
    // definition is copied out even when this returns false.
    return found->second.validDefinition;
}

// --- Glyph rendering ---------------------------------------------------------------------------------

std::vector<std::pair<char16_t, uint32_t>> FontAtlas::collectNewCharacters(const std::u16string& text) {
    std::u16string units;
    std::unordered_set<char16_t> seen;
    for (const char16_t unit : text) {
        // Keeps the first appearance of each unfiled unit, in text order: "abac" with only c filed
        // gives a, b.
        if (_letterDefinitions.find(unit) == _letterDefinitions.end() && seen.insert(unit).second) {
            units.push_back(unit);
        }
    }
    std::vector<std::pair<char16_t, uint32_t>> codes;
    if (units.empty()) {
        return codes;
    }
    switch (_fontFreeType->getEncoding()) {
    case FaceEncoding::Unicode:
        for (const char16_t unit : units) {
            codes.emplace_back(unit, unit);
        }
        break;
    case FaceEncoding::GB2312: {
        const std::vector<uint32_t> mapped = mapToGB2312(units);
        for (size_t i = 0; i < units.size(); ++i) {
            codes.emplace_back(units[i], mapped[i]);
        }
        break;
    }
    case FaceEncoding::Other:
        // No codes are produced for other encodings, so prepareLetters treats the text as having
        // nothing new and files nothing.
        break;
    }
    return codes;
}

std::vector<uint32_t> FontAtlas::mapToGB2312(const std::u16string& units) {
    std::vector<uint32_t> codes(units.size(), 0);
    if (_iconv == nullptr && !_iconvFailed) {
        const iconv_t converter = iconv_open("gb2312", "utf-16le");
        if (converter == kNoConverter) {
            log("fontatlas: no UTF-16LE to GB2312 converter; characters beyond ASCII map to 0");
            // Remembered so that opening the converter is tried, and its failure logged, only once
            // per atlas.
            _iconvFailed = true;
        } else {
            _iconv = converter;
        }
    }
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            // ASCII is the one-byte half of GB2312.
            codes[i] = unit;
            continue;
        }
        if (_iconv == nullptr) {
            continue;
        }
        // One character at a time: a character GB2312 lacks maps to 0 without shifting the others, and
        // only the bytes the converter wrote are read.
        auto converter = static_cast<iconv_t>(_iconv);
        // Low byte first, to match the utf-16le the converter was opened with, whatever the
        // machine's own byte order.
        char input[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        char output[4] = {};
        char* in = input;
        size_t inLeft = sizeof(input);
        char* out = output;
        size_t outLeft = sizeof(output);
        const size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
        // Puts the converter back in its initial state, so that a character that failed cannot
        // affect the next one.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        const size_t produced = sizeof(output) - outLeft;
        if (converted != static_cast<size_t>(-1) && produced == 2) {
            // Lead byte in the high half: U+4E2D goes in as 2D 4E, comes out as D6 D0 and gives
            // 0xD6D0.
            codes[i] = uint32_t(static_cast<uint8_t>(output[0])) * 256u + static_cast<uint8_t>(output[1]);
        } else if (converted != static_cast<size_t>(-1) && produced == 1) {
            codes[i] = static_cast<uint8_t>(output[0]);
        }
    }
    return codes;
}

void FontAtlas::uploadRows(int firstRow, int endRow) {
    // Callers may name a band that reaches below the page; clamping keeps the read inside the
    // buffer.
    endRow = std::min(endRow, kPageSize);
    Texture2D* page = getPage(_currentPage);
    if (page == nullptr || endRow <= firstRow) {
        return;
    }
    const size_t rowBytes = size_t(kPageSize) * size_t(_bytesPerPixel);
    page->updateWithData(_currentPageData + size_t(firstRow) * rowBytes, 0, firstRow, kPageSize,
                         endRow - firstRow);
}

bool FontAtlas::startNewPage(int firstDirtyRow) {
    // Must come before the clearing and the page increment below: the rows are read from the
    // shared buffer and go to the texture filed under the current index.
    uploadRows(firstDirtyRow, kPageSize);
    _currentPageOrigY = 0.0f;
    _currentPageOrigX = 0.0f;
    _currentRowHeight = 0;
    std::memset(_currentPageData, 0, static_cast<size_t>(_currentPageDataSize));
    ++_currentPage;
    Texture2D* texture = makePageTexture();
    if (texture == nullptr) {
        // The index has already moved on, so getPage finds nothing for it and later prepareLetters
        // calls return false at once.
        return false;
    }
    addPage(texture, _currentPage);
    texture->release();
    return true;
}

// True means that new characters were processed, not that all of them have glyphs. False covers
// both a text with nothing new and an atlas that cannot render.
bool FontAtlas::prepareLetters(const std::u16string& text) {
    if (_fontFreeType == nullptr || _currentPageData == nullptr || getPage(_currentPage) == nullptr) {
        return false;
    }
    const std::vector<std::pair<char16_t, uint32_t>> codes = collectNewCharacters(text);
    if (codes.empty()) {
        return false;
    }
    const int padding = _letterPadding;
    const int extend = _letterEdgeExtend;
    const int halfPadding = padding / 2;
    const int halfExtend = extend / 2;
    const float scale = Director::getInstance()->getContentScaleFactor();
    // Top of the band still to be uploaded. It starts at the current row, which earlier calls may
    // have partly filled, and returns to 0 whenever a new page begins.
    int startY = static_cast<int>(_currentPageOrigY);
    bool pageFailed = false;

    FontFreeType::GlyphBitmap bitmap;
    for (const auto& [unit, code] : codes) {
        LetterDefinition definition;
        const bool loaded = !pageFailed && _fontFreeType->getGlyphBitmap(code, &bitmap);
        if (loaded && bitmap.width > 0 && bitmap.height > 0) {
            // Padding and edge count once in full, half for each side: a 20 pixel wide glyph with
            // padding 6 and edge 2 takes a 28 pixel cell.
            const int cellWidth = static_cast<int>(bitmap.rect.size.width) + padding + extend;
            const int cellHeight = static_cast<int>(bitmap.rect.size.height) + padding + extend;
            if (cellWidth > kPageSize || cellHeight > kPageSize) {
                log("fontatlas: glyph U+%04X of '%s' needs a %d x %d cell, more than a %d x %d page",
                    unsigned(unit), _fontFreeType->getFontName().c_str(), cellWidth, cellHeight, kPageSize,
                    kPageSize);
                // Filed even though it was not drawn, so that later texts do not load and log the
                // same glyph again.
                addLetterDefinition(unit, definition);
                continue;
            }
            if (_currentPageOrigX + float(cellWidth) > float(kPageSize)) {
                _currentPageOrigY += float(_currentRowHeight);
                _currentRowHeight = 0;
                _currentPageOrigX = 0.0f;
                // Tests a whole line height, not just this glyph, so a row is opened only where an
                // ordinary line fits.
                if (_currentPageOrigY + _lineHeight >= float(kPageSize)) {
                    pageFailed = !startNewPage(startY);
                    startY = 0;
                }
            }
            // A cell taller than the rows left on the page goes to the next page.
            if (!pageFailed && _currentPageOrigY + float(cellHeight) > float(kPageSize)) {
                pageFailed = !startNewPage(startY);
                startY = 0;
            }
            // After the row is chosen, so that the glyph opening a row counts towards its height.
            if (bitmap.height + padding + extend + 1 > _currentRowHeight) {
                // The extra pixel keeps a gap between rows, as the + 1 on the pen does between
                // columns: height 20 with padding 6 and edge 2 reserves 29 rows.
                _currentRowHeight = bitmap.height + padding + extend + 1;
            }
            const int x = static_cast<int>(_currentPageOrigX);
            const int y = static_cast<int>(_currentPageOrigY);
            // pageFailed is tested first, so nothing is drawn for a page without a texture; the
            // remaining characters are still filed, without a glyph.
            if (pageFailed || !_fontFreeType->renderCharAt(_currentPageData, _currentPageDataSize, kPageSize,
                                                           x + halfExtend, y + halfExtend, bitmap)) {
                addLetterDefinition(unit, definition);
                continue;
            }
            definition.validDefinition = true;
            // Size and texture position are divided by the content scale, so a 28 pixel cell at
            // scale 2 is 14 wide. The offsets and the advance below stay undivided.
            definition.width = float(cellWidth) / scale;
            definition.height = float(cellHeight) / scale;
            // The cell's top-left lies the padding and half the edge above and left of the bitmap's.
            definition.offsetX = bitmap.rect.origin.x - float(halfPadding) - float(halfExtend);
            definition.offsetY =
                float(_fontAscender) + bitmap.rect.origin.y - float(halfPadding) - float(halfExtend);
            definition.U = float(x) / scale;
            definition.V = float(y) / scale;
            definition.textureID = _currentPage;
            definition.xAdvance = bitmap.advance;
            _currentPageOrigX += float(cellWidth + 1);
        } else {
            // A glyph without pixels, such as a space, is valid as long as it moves the pen.
            definition.validDefinition = loaded && bitmap.advance != 0;
            definition.xAdvance = loaded ? bitmap.advance : 0;
            _currentPageOrigX += 1.0f;
        }
        addLetterDefinition(unit, definition);
    }
    // The band touched, down to the lowest row a glyph of the current row may reach.
    const int rowsBelow = std::max(static_cast<int>(_lineHeight), _currentRowHeight);
    // With startY 40, the current row at 80, a line height of 30 and a row height of 35, rows 40
    // up to 115 are sent.
    uploadRows(startY, static_cast<int>(_currentPageOrigY) + rowsBelow);
    return true;
}

} // namespace tessel
