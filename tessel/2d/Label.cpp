/*
 * Lays out a string and draws it in one of two ways: as quads cut from the pages of a shared
 * FontAtlas (TTF, BMFont, char map), or as a sprite holding the whole text drawn by the platform's
 * text renderer. Setters mostly store values and raise dirty flags, and updateContent() does the
 * work later, when visit(), a size query or getLetter() needs the result. The atlas path wraps the
 * text into letter placements, shifts the lines for alignment and fills one SpriteBatchNode per
 * page. Drawing then goes through quad commands the renderer can batch, or through a custom
 * command that calls drawBatches(). The label holds one counted atlas reference, which the purge
 * event takes away and the reset event brings back.
 */
#include "2d/Label.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "2d/Camera.h"
#include "2d/Font.h"
#include "2d/FontAtlas.h"
#include "2d/FontAtlasCache.h"
#include "2d/LabelLetter.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/StringUtils.h"
#include "math/Vec4.h"
#include "platform/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace tessel {

namespace {

// Quads a page batch node starts with room for.
constexpr int64_t kPageBatchCapacity = 29;

// Letters of one word: a CJK character, a white-space character or a line feed alone, else the run up
// to the next of those.
int firstWordLength(const std::u16string& text, int start, int length) {
    // Reads text[start] unchecked, so start must be below length. For "ab cd" the calls at 0, 2
    // and 3 give 2, 1 and 2: the space is a word of its own. Since a CJK character is also a word
    // alone, a line may break between two of them.
    const char16_t first = text[size_t(start)];
    if (first == u'\n' || StringUtils::isCJKUnicode(first) || StringUtils::isUnicodeSpace(first)) {
        return 1;
    }
    // The first character already counts, so the result is at least 1 and the wrapping loop that
    // adds it to its index moves on.
    int count = 1;
    for (int i = start + 1; i < length; ++i) {
        const char16_t ch = text[size_t(i)];
        if (ch == u'\n' || StringUtils::isUnicodeSpace(ch) || StringUtils::isCJKUnicode(ch)) {
            break;
        }
        ++count;
    }
    return count;
}

// An autoreleased sprite of the text as the platform's text renderer draws it for the definition; null,
// with a log line naming the part ("text", "shadow"), when it cannot.
Sprite* spriteOfText(const std::string& text, const FontDefinition& definition, const char* part) {
    // The new texture carries a creation reference, which has to be released on the failing path
    // as well as after the sprite has been made.
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) {
        return nullptr;
    }
    if (!texture->initWithString(text.c_str(), definition)) {
        log("label: the text renderer cannot draw the %s of \"%s\" in '%s'", part, text.c_str(),
            definition.fontName.c_str());
        texture->release();
        return nullptr;
    }
    Sprite* sprite = Sprite::createWithTexture(texture);
    // Drops only the creation reference. From here the texture lives through the sprite, so it
    // goes when the sprite does.
    texture->release();
    return sprite;
}

} // namespace

// --- Creation --------------------------------------------------------------------------------------

Label* Label::create() {
    auto* label = new (std::nothrow) Label();
    if (label != nullptr) {
        label->autorelease();
    }
    return label;
}

// Checks the file before building a label, so a wrong path costs one log line and no atlas lookup.
// The size is set before the text, but nothing is laid out here: both only mark the content dirty,
// and the first query or visit does a single layout.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!FileUtils::getInstance()->isFileExist(fontFilePath)) {
        log("label: font file '%s' does not exist", fontFilePath.c_str());
        return nullptr;
    }
    auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
    if (label == nullptr) {
        return nullptr;
    }
    TTFConfig config;
    config.fontFilePath = fontFilePath;
    config.fontSize = fontSize;
    if (!label->setTTFConfig(config)) {
        // Plain delete is right here because the label is not yet autoreleased. After
        // autorelease() the pool would release it a second time.
        delete label;
        return nullptr;
    }
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    label->autorelease();
    return label;
}

// Differs from the overload above in taking a whole font configuration and a wrap width instead of
// a box. The height then follows from the number of lines, and a maxLineWidth of 0 leaves the
// lines unwrapped.
Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth) {
    if (!FileUtils::getInstance()->isFileExist(config.fontFilePath)) {
        log("label: font file '%s' does not exist", config.fontFilePath.c_str());
        return nullptr;
    }
    auto* label = new (std::nothrow) Label(hAlignment);
    if (label == nullptr) {
        return nullptr;
    }
    if (!label->setTTFConfig(config)) {
        delete label;
        return nullptr;
    }
    // Has an effect because a new label has a width of 0; setMaxLineWidth() ignores the call once
    // setDimensions() has given the label a width.
    label->setMaxLineWidth(float(maxLineWidth));
    label->setString(text);
    label->autorelease();
    return label;
}

// Returns null only when memory runs out. The text is drawn at the first layout, so a font the
// platform cannot draw shows up there, as a log line and a content size of zero, and not as a
// failed creation.
Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
    if (label == nullptr) {
        return nullptr;
    }
    label->setSystemFontName(font);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    label->autorelease();
    return label;
}

// The label comes back without text: the caller sets the string afterwards, with characters the
// map contains.
Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                int startCharMap) {
    auto* label = new (std::nothrow) Label();
    if (label == nullptr) {
        return nullptr;
    }
    if (!label->setCharMap(charMapFile, itemWidth, itemHeight, startCharMap)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

// reset() runs first because it puts the alignments back to left and top; assigned before it, the
// constructor's arguments would be lost.
Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    reset();
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    // The command and both listeners capture this, so they must not outlive the label. The
    // destructor takes the listeners out of the dispatcher for that reason.
    _customCommand.func = [this]() { drawBatches(); };

    _purgeTextureListener = EventListenerCustom::create(
        kEventPurgeFontAtlas, [this](EventCustom* event) { onPurgeFontAtlas(event->getUserData()); });
    _resetTextureListener = EventListenerCustom::create(
        kEventResetFontAtlas, [this](EventCustom* event) { onResetFontAtlas(event->getUserData()); });
    // The label keeps its own references so that the pointers are still valid when the destructor
    // passes them to removeEventListener().
    TS_SAFE_RETAIN(_purgeTextureListener);
    TS_SAFE_RETAIN(_resetTextureListener);
    if (_eventDispatcher != nullptr) {
        if (_purgeTextureListener != nullptr) {
            _eventDispatcher->addEventListenerWithFixedPriority(_purgeTextureListener, 1);
        }
        if (_resetTextureListener != nullptr) {
            _eventDispatcher->addEventListenerWithFixedPriority(_resetTextureListener, 2);
        }
    }
}

// Takes things down from the users to the used: letter sprites point into the texture atlases of
// the page batch nodes, and those show the atlas's pages. So the letters go first, then the batch
// nodes, and the atlas reference last.
Label::~Label() {
    TS_SAFE_RELEASE_NULL(_pageState);
    delete[] _horizontalKernings;
    _horizontalKernings = nullptr;
    if (_fontAtlas != nullptr) {
        Node::removeAllChildrenWithCleanup(true);
        _letters.clear();
        TS_SAFE_RELEASE_NULL(_reusedLetter);
        releasePageBatchNodes();
        giveAtlasBack();
    }
    // Still needed when there is no atlas: updateContent() gives the atlas back for a system font
    // but leaves the reused letter in place.
    TS_SAFE_RELEASE_NULL(_reusedLetter);
    if (_eventDispatcher != nullptr) {
        if (_purgeTextureListener != nullptr) {
            _eventDispatcher->removeEventListener(_purgeTextureListener);
        }
        if (_resetTextureListener != nullptr) {
            _eventDispatcher->removeEventListener(_resetTextureListener);
        }
    }
    TS_SAFE_RELEASE_NULL(_purgeTextureListener);
    TS_SAFE_RELEASE_NULL(_resetTextureListener);
    TS_SAFE_RELEASE_NULL(_textSprite);
    TS_SAFE_RELEASE_NULL(_shadowNode);
    TS_SAFE_RELEASE_NULL(_glProgramState);
}

// Returns the label to an empty system-font label and gives up its sprites, letters, pages and
// atlas. It also runs when a font fails to load, so after a failed setTTFConfig() or setCharMap()
// the text, dimensions, alignment and colours are gone too and have to be set again.
void Label::reset() {
    TS_SAFE_RELEASE_NULL(_textSprite);
    TS_SAFE_RELEASE_NULL(_shadowNode);
    Node::removeAllChildrenWithCleanup(true);
    TS_SAFE_RELEASE_NULL(_reusedLetter);
    _letters.clear();
    releasePageBatchNodes();
    _lettersInfo.clear();
    giveAtlasBack();
    // SystemFont is the kind that needs no atlas, which matches the atlas pointer just cleared.
    _currentLabelType = LabelKind::SystemFont;
    _currLabelEffect = LabelEffect::Normal;
    _contentDirty = false;
    _numberOfLines = 0;
    _lengthOfString = 0;
    _bmFontPath.clear();
    _utf16Text.clear();
    _utf8Text.clear();
    _fontConfig = TTFConfig();
    _customGlyphs.clear();
    _systemFontDirty = false;
    _systemFont = "Helvetica";
    _systemFontSize = 12.0f;
    delete[] _horizontalKernings;
    _horizontalKernings = nullptr;
    _lineHeight = 0.0f;
    _lineBreakWithoutSpaces = false;
    _maxLineWidth = 0.0f;
    _labelDimensions = Size::ZERO;
    _labelWidth = 0.0f;
    _labelHeight = 0.0f;
    _hAlignment = TextHAlignment::Left;
    _vAlignment = TextVAlignment::Top;
    _effectColor = ColorRGBAF(0.0f, 0.0f, 0.0f, 1.0f);
    _textColor = ColorRGBA(255, 255, 255, 255);
    _textColorF = ColorRGBAF(1.0f, 1.0f, 1.0f, 1.0f);
    _outlineSize = 0.0f;
    Node::setColor(ColorRGB(255, 255, 255));
    _useDistanceField = false;
    _useA8Shader = false;
    _shadowDirty = false;
    _shadowEnabled = false;
    _blendFuncDirty = false;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _insideBounds = true;
    _isOpacityModifyRGB = false;
}

// The batch nodes are not children of the label: the list holds one reference to each, taken in
// alignText(), and this is where it is returned. Pointers to their texture atlases held by letters
// are stale afterwards and must be cleared or set anew.
void Label::releasePageBatchNodes() {
    for (SpriteBatchNode* batch : _batchNodes) {
        batch->release();
    }
    _batchNodes.clear();
}

// Can be called repeatedly, since the pointer and the purge flag are both cleared. Release the
// page batch nodes first, as the callers here do, because those were built from this atlas's
// pages.
void Label::giveAtlasBack() {
    // After a purge the reference went back already: the pointer only names the awaited reset.
    if (_fontAtlas != nullptr && !_atlasPurged) {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
    }
    _fontAtlas = nullptr;
    _atlasPurged = false;
}

// --- Font ----------------------------------------------------------------------------------------------

bool Label::setTTFConfig(const TTFConfig& config) {
    // The cache hands over a counted reference. setFontAtlas() either keeps it as the label's own
    // or releases it when the label already holds one to the same atlas.
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(config);
    if (atlas == nullptr) {
        reset();
        return false;
    }
    _systemFontDirty = false;
    // Set before setFontAtlas(), which reads the kind: for TTF it leaves the choice of the shader
    // to this method, because the effect is only known further down.
    _currentLabelType = LabelKind::TTF;
    setFontAtlas(atlas, config.distanceFieldEnabled, true);
    // A caller may pass the stored configuration itself, and then there is nothing to copy.
    if (&config != &_fontConfig) {
        _customGlyphs = config.customGlyphs != nullptr ? config.customGlyphs : "";
        _fontConfig = config;
    }
    // Points the stored configuration at the label's own copy of the characters, so the caller's
    // buffer may go away after the call. For the other glyph sets the pointer is null and cannot
    // be left dangling.
    _fontConfig.customGlyphs = _fontConfig.glyphs == GlyphSet::Custom ? _customGlyphs.c_str() : nullptr;
    // An outline wins over a distance field: with outlineSize 2 and distanceFieldEnabled both set,
    // the stored configuration ends with the field off, and the outline shader is chosen.
    if (_fontConfig.outlineSize > 0) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::Outline;
    } else {
        _currLabelEffect = LabelEffect::Normal;
    }
    updateShaderProgram();
    return true;
}

// The shared last step for bitmap fonts and character maps, which takes over the counted reference
// the cache returned. A null atlas means the font could not be had and resets the whole label.
bool Label::useImageAtlas(FontAtlas* atlas, LabelKind kind) {
    if (atlas == nullptr) {
        reset();
        return false;
    }
    // A system font set before must not replace the new atlas at the next layout.
    _systemFontDirty = false;
    // Must come before setFontAtlas(), which picks the shader at once for every kind but TTF.
    _currentLabelType = kind;
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (!useImageAtlas(atlas, LabelKind::BMFont)) {
        return false;
    }
    _bmFontPath = bmfontFilePath;
    return true;
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    return useImageAtlas(
        FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap),
        LabelKind::CharMap);
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    return useImageAtlas(FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap),
                         LabelKind::CharMap);
}

bool Label::setCharMap(const std::string& plistFile) {
    return useImageAtlas(FontAtlasCache::getFontAtlasCharMap(plistFile), LabelKind::CharMap);
}

// Takes ownership of one reference to the atlas. Besides the pages it replaces the line height and
// the shader flags, and it marks the content dirty because each placement depends on the font's
// metrics.
void Label::setFontAtlas(FontAtlas* atlas, bool distanceFont, bool useA8Shader) {
    // Being handed the atlas it already has, the label now owns two references, so the extra one
    // goes back. Without this each repeated call with the same font would keep the atlas alive for
    // good.
    if (atlas == _fontAtlas && !_atlasPurged) {
        FontAtlasCache::releaseFontAtlas(atlas);
        return;
    }
    releasePageBatchNodes();
    giveAtlasBack();
    _fontAtlas = atlas;
    // One sprite serves as a stamp for the quads of all letters, so a long text needs no sprite
    // per character. It outlives a change of atlas; alignText() ties it to the new first page.
    if (_reusedLetter == nullptr) {
        _reusedLetter = Sprite::createEmpty();
        if (_reusedLetter != nullptr) {
            _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
            _reusedLetter->retain();
            // The anchor is the upper left corner, which matches the placements: their x is a
            // letter's left edge and their y its top.
            _reusedLetter->setAnchorPoint(Vec2(0.0f, 1.0f));
        }
    }
    if (_fontAtlas != nullptr) {
        _lineHeight = _fontAtlas->getLineHeight();
        _contentDirty = true;
    }
    _useDistanceField = distanceFont;
    _useA8Shader = useA8Shader;
    if (_currentLabelType != LabelKind::TTF) {
        _currLabelEffect = LabelEffect::Normal;
        updateShaderProgram();
    }
}

void Label::setSystemFontName(const std::string& systemFont) {
    if (systemFont != _systemFont) {
        _systemFont = systemFont;
        _systemFontDirty = true;
    }
}

void Label::setSystemFontSize(float fontSize) {
    if (_systemFontSize != fontSize) {
        _systemFontSize = fontSize;
        _systemFontDirty = true;
    }
}

// The new state is retained before the old one is released, the usual order for replacing a
// counted pointer. Asking for the state in use returns early and changes nothing.
void Label::setProgram(const char* programName) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(programName);
    if (state == _glProgramState) {
        return;
    }
    TS_SAFE_RETAIN(state);
    TS_SAFE_RELEASE(_glProgramState);
    _glProgramState = state;
}

// Chooses two programs: the one drawBatches() uses with the label's own matrix, and, where there
// is one, a page program for quads the renderer transforms itself. It has to run again after any
// change to the kind, the effect, the distance-field flag or the shadow, since all four steer the
// choice.
void Label::updateShaderProgram() {
    // Only a TTF font carries its outline or glow in the glyphs the label shaders read; the stroke of the
    // other kinds is drawn by the system-font renderer, so their pages keep the plain programs.
    const LabelEffect effect = _currentLabelType == LabelKind::TTF ? _currLabelEffect : LabelEffect::Normal;
    switch (effect) {
    case LabelEffect::Normal:
        if (_useDistanceField) {
            setProgram(GLProgram::kShaderNameLabelDFNormal);
        } else if (_useA8Shader) {
            setProgram(GLProgram::kShaderNameLabelNormal);
        } else if (_shadowEnabled) {
            // The shadow pass draws the pages twice with two transforms: the quads stay in node space.
            setProgram(GLProgram::kShaderNamePositionTextureColor);
        } else {
            setProgram(GLProgram::kShaderNamePositionTextureColorNoMVP);
        }
        break;
    case LabelEffect::Outline:
        setProgram(GLProgram::kShaderNameLabelOutline);
        break;
    case LabelEffect::Glow:
        // Glow needs the distance to the edge, so without a distance field the program stays as it
        // was. enableGlow() switches the font first for this reason.
        if (_useDistanceField) {
            setProgram(GLProgram::kShaderNameLabelDFGlow);
        }
        break;
    default:
        return;
    }
    GLProgram* program = _glProgramState != nullptr ? _glProgramState->getGLProgram() : nullptr;
    // The value -1 is GL's answer for a uniform the program does not have. Locations belong to one
    // program, so they are looked up again whenever it may have changed.
    _uniformEffectColor = program != nullptr ? program->getUniformLocation("u_effectColor") : -1;
    _uniformTextColor = program != nullptr ? program->getUniformLocation("u_textColor") : -1;
    // The same fragment shader over quads the renderer moves into the world.
    const char* pageProgram = nullptr;
    // An outline has no page program: it is drawn in two passes with different values of one
    // uniform, which a single queued command per page cannot express.
    if (effect == LabelEffect::Normal && _useDistanceField) {
        pageProgram = GLProgram::kShaderNameLabelDFNormalNoMVP;
    } else if (effect == LabelEffect::Normal && _useA8Shader) {
        pageProgram = GLProgram::kShaderNameLabelNormalNoMVP;
    } else if (effect == LabelEffect::Glow && _useDistanceField) {
        pageProgram = GLProgram::kShaderNameLabelDFGlowNoMVP;
    }
    _pageProgram =
        pageProgram != nullptr ? GLProgramCache::getInstance()->getGLProgram(pageProgram) : nullptr;
    // Remembers which program state the page program was chosen beside. If the label's state is
    // replaced later, pagesAreBatched() sees the difference and the label is drawn through
    // drawBatches() with the replacement.
    _pageProgramBeside = _glProgramState;
}

// True when each page can go out as one ordinary quad command. A shadow rules it out because the
// same quads must then be drawn twice with two transforms; a label that fails any condition is
// still drawn, by the custom command.
bool Label::pagesAreBatched() const {
    return _batchesPages && _currentLabelType == LabelKind::TTF && !_shadowEnabled &&
           _pageProgram != nullptr && _glProgramState == _pageProgramBeside && _glProgramState != nullptr;
}

// --- Atlas purge and reset -------------------------------------------------------------------------

void Label::onPurgeFontAtlas(void* atlas) {
    // The event reaches every label, so the payload is compared with this label's atlas. The purge
    // flag stops a second event from releasing the reference twice.
    if (_currentLabelType != LabelKind::TTF || _fontAtlas == nullptr || _atlasPurged || atlas != _fontAtlas) {
        return;
    }
    // The letter sprites stay children and keep their indexes, but must let go of the page and the
    // quad they point at, since both go away below. The reset handler connects them again.
    for (auto& [index, letter] : _letters) {
        letter->setTextureAtlas(nullptr);
        letter->setAtlasIndex(Sprite::kIndexNotInitialized);
        letter->setTexture(static_cast<Texture2D*>(nullptr));
    }
    if (_reusedLetter != nullptr) {
        _reusedLetter->setBatchNode(nullptr);
    }
    releasePageBatchNodes();
    // The pointer is kept after its reference is given back, purely as a value to compare with the
    // payload of the reset event. Until then nothing may call through it, which is why layout,
    // getLetter() and drawing check _atlasPurged.
    FontAtlasCache::releaseFontAtlas(_fontAtlas);
    _atlasPurged = true;
}

void Label::onResetFontAtlas(void* atlas) {
    if (_currentLabelType != LabelKind::TTF || _fontAtlas == nullptr || !_atlasPurged ||
        atlas != _fontAtlas) {
        return;
    }
    // Both are cleared before the font is asked for again. Otherwise giveAtlasBack() or the
    // same-atlas test in setFontAtlas() would act on a pointer the label no longer has a reference
    // to.
    _fontAtlas = nullptr;
    _atlasPurged = false;
    // A copy, because a failing setTTFConfig() resets the label and with it the stored
    // configuration.
    const TTFConfig config = _fontConfig;
    if (!setTTFConfig(config)) {
        return;
    }
    // The indexes are gathered first because the first getLetter() call may lay the text out, and
    // refreshLetterSprites() then erases entries of _letters. Iterating over the map itself would
    // break on that.
    std::vector<int> indexes;
    indexes.reserve(_letters.size());
    for (const auto& entry : _letters) {
        indexes.push_back(entry.first);
    }
    for (const int index : indexes) {
        getLetter(index);
    }
}

// --- Text and layout setters -------------------------------------------------------------------------

void Label::setString(const std::string& text) {
    if (text == _utf8Text) {
        return;
    }
    std::u16string utf16;
    if (!StringUtils::utf8ToUtf16(text, utf16)) {
        log("label: text of %zu bytes is not valid UTF-8; the label keeps \"%s\"", text.size(),
            _utf8Text.c_str());
        return;
    }
    _utf8Text = text;
    _utf16Text = std::move(utf16);
    _contentDirty = true;
}

// With an atlas font this counts UTF-16 code units and includes line feeds: "a\nb" gives 3, and a
// character outside the basic plane counts as two. A pending layout runs first because the count
// is set there.
int Label::getStringLength() {
    if (_contentDirty) {
        updateContent();
    }
    return _lengthOfString;
}

int Label::getStringNumLines() {
    if (_contentDirty) {
        updateContent();
    }
    return _numberOfLines;
}

// The width is the box for alignment and also the wrap width, so it overwrites an earlier
// setMaxLineWidth(). A width of 0 turns wrapping off, and a height of 0 turns clipping off and
// lets the lines decide the height.
void Label::setDimensions(float width, float height) {
    if (height != _labelHeight || width != _labelWidth) {
        _labelWidth = width;
        _labelHeight = height;
        _labelDimensions = Size(width, height);
        _maxLineWidth = width;
        _contentDirty = true;
    }
}

void Label::setMaxLineWidth(float maxLineWidth) {
    // A fixed width takes precedence: while the label has one, the wrap width follows it and this
    // call does nothing.
    if (_labelWidth == 0.0f && _maxLineWidth != maxLineWidth) {
        _maxLineWidth = maxLineWidth;
        _contentDirty = true;
    }
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment != _hAlignment || vAlignment != _vAlignment) {
        _hAlignment = hAlignment;
        _vAlignment = vAlignment;
        _contentDirty = true;
    }
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    if (breakWithoutSpace != _lineBreakWithoutSpaces) {
        _lineBreakWithoutSpaces = breakWithoutSpace;
        _contentDirty = true;
    }
}

void Label::setTextColor(const ColorRGBA& color) {
    // Only the system font paints its colour into the bitmap and so needs a new one. A TTF label
    // sends the colour to the shader when it is drawn, so storing it is enough.
    if (_currentLabelType == LabelKind::SystemFont && color != _textColor) {
        _contentDirty = true;
    }
    _textColor = color;
    _textColorF = ColorRGBAF(color);
}

void Label::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
    // The flag makes adoptSprite() pass the function on to text and shadow sprites built later;
    // those that exist get it here.
    _blendFuncDirty = true;
    if (_textSprite != nullptr) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode != nullptr) {
            _shadowNode->setBlendFunc(blendFunc);
        }
    }
}

// --- Content -----------------------------------------------------------------------------------------

void Label::updateContent() {
    // A purged atlas is no longer ours: the layout waits for the reset event.
    if (_atlasPurged) {
        return;
    }
    if (_systemFontDirty) {
        // A system font replaces the atlas.
        if (_fontAtlas != nullptr) {
            releasePageBatchNodes();
            giveAtlasBack();
        }
        _systemFontDirty = false;
    }
    // The sprites of the last layout go before either branch, so a label that has moved from a
    // system font to an atlas does not keep showing its old bitmap.
    TS_SAFE_RELEASE_NULL(_textSprite);
    TS_SAFE_RELEASE_NULL(_shadowNode);
    if (_fontAtlas != nullptr) {
        std::u16string utf16;
        if (StringUtils::utf8ToUtf16(_utf8Text, utf16)) {
            _utf16Text = std::move(utf16);
        }
        // The kerning table belongs to exactly this text and is indexed while the lines are
        // wrapped, so it has to be rebuilt before alignText().
        buildKerningTable();
        alignText();
    } else {
        _currentLabelType = LabelKind::SystemFont;
        const FontDefinition definition = makeFontDefinition();
        createTextSprite(definition);
        if (_shadowEnabled) {
            createShadowSprite(definition);
        }
    }
    // Cleared at the end, after the setters called on the way. Size queries from now on return the
    // stored values without another layout.
    _contentDirty = false;
}

// Gathers the label's settings in the form the platform's text renderer takes. The shadow is left
// off because the label shows it as a sprite of its own, which can be moved without drawing the
// text again.
FontDefinition Label::makeFontDefinition() const {
    FontDefinition definition;
    definition.fontName = _systemFont;
    // The size is cut to a whole number: 12.7 is drawn as 12.
    definition.fontSize = int(_systemFontSize);
    definition.alignment = _hAlignment;
    definition.vertAlignment = _vAlignment;
    definition.dimensions = Size(_labelWidth, _labelHeight);
    definition.fontFillColor = ColorRGB(_textColor.r, _textColor.g, _textColor.b);
    definition.fontAlpha = _textColor.a;
    definition.shadow.enabled = false;
    if (_currLabelEffect == LabelEffect::Outline && _outlineSize > 0.0f) {
        definition.stroke.enabled = true;
        definition.stroke.size = _outlineSize;
        // Effect colours are kept as floats from 0 to 1 and the definition wants bytes, rounded
        // down: 0.5 becomes 127.
        definition.stroke.color = ColorRGB(uint8_t(_effectColor.r * 255), uint8_t(_effectColor.g * 255),
                                           uint8_t(_effectColor.b * 255));
        definition.stroke.alpha = uint8_t(_effectColor.a * 255);
    }
    return definition;
}

// Leaves _textSprite null and the content size zero for an empty text or one that cannot be drawn.
// The other methods read a null text sprite as "nothing to show this way", and
// createShadowSprite() does no work then.
void Label::createTextSprite(const FontDefinition& definition) {
    if (_utf8Text.empty()) {
        setContentSize(Size::ZERO);
        return;
    }
    _textSprite = spriteOfText(_utf8Text, definition, "text");
    if (_textSprite == nullptr) {
        setContentSize(Size::ZERO);
        return;
    }
    // The sprite arrives autoreleased and never becomes a child, so the label's own reference is
    // all that keeps it past the pool.
    _textSprite->retain();
    setContentSize(_textSprite->getContentSize());
    adoptSprite(_textSprite);
}

// Needs the text sprite to exist, since the shadow may share its texture. The bitmap is drawn
// again only when it would differ: white text at alpha 255 with a black shadow needs a second one,
// a shadow of the text's own colour and alpha does not.
void Label::createShadowSprite(const FontDefinition& definition) {
    if (_textSprite == nullptr) {
        return;
    }
    const ColorRGB fill = definition.fontFillColor;
    if (!definition.stroke.enabled && fill == _shadowColor3B && definition.fontAlpha == _shadowOpacity) {
        // The shadow would be the same bitmap: show the text's texture a second time.
        _shadowNode = Sprite::createWithTexture(_textSprite->getTexture());
    } else {
        FontDefinition shadowDefinition = definition;
        shadowDefinition.fontFillColor = _shadowColor3B;
        shadowDefinition.fontAlpha = _shadowOpacity;
        // A stroke stays as wide as the text's but takes the shadow's colour, so the shadow has
        // the full outlined shape in one tone.
        shadowDefinition.stroke.color = _shadowColor3B;
        shadowDefinition.stroke.alpha = _shadowOpacity;
        _shadowNode = spriteOfText(_utf8Text, shadowDefinition, "shadow");
    }
    if (_shadowNode == nullptr) {
        return;
    }
    _shadowNode->retain();
    _shadowNode->setPositionXY(_shadowOffset.width, _shadowOffset.height);
    adoptSprite(_shadowNode);
}

// The text and shadow sprites are not children, so what a node passes on to its children has to be
// handed over here: camera mask, global order, colour and opacity. Later changes reach them
// through the label's overrides of the same setters.
void Label::adoptSprite(Sprite* sprite) {
    if (_blendFuncDirty) {
        sprite->setBlendFunc(_blendFunc);
    }
    sprite->setCameraMask(getCameraMask());
    sprite->setGlobalZOrder(getGlobalZOrder());
    // With the anchor at zero the sprite's lower left corner lies on the label's origin, or for
    // the shadow at the offset from it.
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->updateDisplayedColor(_displayedColor);
    sprite->updateDisplayedOpacity(_displayedOpacity);
}

// --- Effects -----------------------------------------------------------------------------------------

void Label::enableShadow(const ColorRGBA& shadowColor, const Size& offset, int /*blurRadius*/) {
    // Read before the fields are overwritten, to tell a change of colour, which needs a new
    // bitmap, from a change of offset, which only moves the sprite.
    const ColorRGBA previous = getShadowColor();
    _shadowDirty = true;
    _shadowEnabled = true;
    _shadowOffset = offset;
    _shadowColor3B = ColorRGB(shadowColor.r, shadowColor.g, shadowColor.b);
    _shadowOpacity = shadowColor.a;
    // With a layout still pending or no text sprite, storing the values is enough: updateContent()
    // builds the shadow itself.
    if (!_systemFontDirty && !_contentDirty && _textSprite != nullptr) {
        if (_shadowNode != nullptr && shadowColor != previous) {
            TS_SAFE_RELEASE_NULL(_shadowNode);
        }
        if (_shadowNode == nullptr) {
            createShadowSprite(makeFontDefinition());
        } else {
            _shadowNode->setPositionXY(offset.width, offset.height);
        }
    }
    _shadowColor4F = ColorRGBAF(shadowColor);
    if (_currentLabelType == LabelKind::BMFont || _currentLabelType == LabelKind::CharMap) {
        // The shadow pass draws the same quads under a second matrix, so the program has to apply
        // the matrix itself. disableEffect() chooses again when the shadow goes.
        setProgram(GLProgram::kShaderNamePositionTextureColor);
    }
}

// For TTF the outline is part of the glyph images, so a new width means another atlas, while a new
// colour is only a uniform. Other kinds keep width and colour in the label and mark the content
// dirty. A width of 0 or less never starts an outline.
void Label::enableOutline(const ColorRGBA& outlineColor, int outlineSize) {
    if (outlineSize <= 0 && _currLabelEffect != LabelEffect::Outline) {
        return;
    }
    const ColorRGBAF color(outlineColor);
    if (_currentLabelType == LabelKind::TTF) {
        _effectColor = color;
        if (outlineSize > 0 && outlineSize != _fontConfig.outlineSize) {
            // Works on a copy, so setTTFConfig() sees an argument separate from the configuration
            // it is about to overwrite or reset.
            TTFConfig config = _fontConfig;
            config.outlineSize = outlineSize;
            setTTFConfig(config);
        }
        return;
    }
    // A size of 0 or less recolours the outline there is and keeps its width.
    const float size = outlineSize > 0 ? float(outlineSize) : _outlineSize;
    if (color != _effectColor || size != _outlineSize) {
        _effectColor = color;
        _outlineSize = size;
        _currLabelEffect = LabelEffect::Outline;
        _contentDirty = true;
    }
}

void Label::enableGlow(const ColorRGBA& glowColor) {
    if (_currentLabelType != LabelKind::TTF) {
        return;
    }
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        // The outline has to go, since setTTFConfig() would otherwise switch the distance field
        // off again.
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        if (!setTTFConfig(config)) {
            return;
        }
        _contentDirty = true;
    }
    // Set after the font change because setTTFConfig() ends with the effect at Normal. The shader
    // is then chosen a second time, now for the glow.
    _currLabelEffect = LabelEffect::Glow;
    _effectColor = ColorRGBAF(glowColor);
    updateShaderProgram();
}

void Label::disableEffect() {
    disableEffect(LabelEffect::Glow);
    disableEffect(LabelEffect::Outline);
    disableEffect(LabelEffect::Shadow);
}

void Label::disableEffect(LabelEffect effect) {
    switch (effect) {
    case LabelEffect::Outline:
        if (_currLabelEffect == LabelEffect::Outline) {
            // Only TTF needs another font, one whose glyphs carry no outline. For the other kinds
            // the dirty flag is enough.
            if (_currentLabelType == LabelKind::TTF) {
                TTFConfig config = _fontConfig;
                config.outlineSize = 0;
                setTTFConfig(config);
            }
            _currLabelEffect = LabelEffect::Normal;
            _contentDirty = true;
        }
        break;
    case LabelEffect::Shadow:
        if (_shadowEnabled) {
            _shadowEnabled = false;
            // The shadow is a separate sprite or a separate pass, so dropping it needs no layout.
            // The shader is chosen again because an image font may return to the program whose
            // quads the renderer transforms.
            TS_SAFE_RELEASE_NULL(_shadowNode);
            updateShaderProgram();
        }
        break;
    case LabelEffect::Glow:
        if (_currLabelEffect == LabelEffect::Glow) {
            // The font stays a distance-field one; only the program changes, back to the plain
            // distance-field shader.
            _currLabelEffect = LabelEffect::Normal;
            updateShaderProgram();
        }
        break;
    case LabelEffect::All:
        disableEffect(LabelEffect::Shadow);
        disableEffect(LabelEffect::Glow);
        disableEffect(LabelEffect::Outline);
        break;
    default:
        break;
    }
}

void Label::setFontDefinition(const FontDefinition& textDefinition) {
    // The system font is not marked dirty (that would drop an atlas), yet a changed name or size has to
    // reach a system-font label's texture: the content is rebuilt instead.
    const float size = float(textDefinition.fontSize);
    if (textDefinition.fontName != _systemFont || size != _systemFontSize) {
        _systemFont = textDefinition.fontName;
        _systemFontSize = size;
        _contentDirty = true;
    }
    setAlignment(textDefinition.alignment, textDefinition.vertAlignment);
    setDimensions(textDefinition.dimensions.width, textDefinition.dimensions.height);
    const ColorRGB& fill = textDefinition.fontFillColor;
    setTextColor(ColorRGBA(fill.r, fill.g, fill.b, textDefinition.fontAlpha));
    const FontStroke& stroke = textDefinition.stroke;
    if (stroke.enabled && stroke.size > 0.0f) {
        enableOutline(ColorRGBA(stroke.color.r, stroke.color.g, stroke.color.b, stroke.alpha),
                      int(stroke.size));
    }
    const FontShadow& shadow = textDefinition.shadow;
    if (shadow.enabled) {
        // The definition gives the shadow an opacity but no colour here, so it is black: an
        // opacity of 0.5 becomes black at alpha 127.
        enableShadow(ColorRGBA(0, 0, 0, uint8_t(shadow.opacity * 255)), shadow.offset, int(shadow.blur));
    }
}

void Label::buildKerningTable() {
    // The array comes from the font but belongs to the label, which frees it with delete[]. It
    // stays null without a font, and the wrapping loops test for that.
    delete[] _horizontalKernings;
    _horizontalKernings = nullptr;
    Font* font = _fontAtlas != nullptr ? _fontAtlas->getFont() : nullptr;
    if (font != nullptr) {
        int count = 0;
        _horizontalKernings = font->getHorizontalKerningForText(_utf16Text, &count);
    }
}

// Runs the atlas layout in a fixed order: glyphs and pages, line wrapping, line offsets, quads,
// letter sprites, colours. Each step reads what the one before it left in the members, so none can
// be moved ahead.
void Label::alignText() {
    if (_fontAtlas == nullptr || _utf16Text.empty()) {
        setContentSize(Size::ZERO);
        return;
    }
    // Comes first because rendering missing glyphs can add pages to the atlas, and the loop below
    // makes batch nodes only for pages that have none yet.
    _fontAtlas->prepareLetters(_utf16Text);
    for (int page = int(_batchNodes.size()); page < _fontAtlas->getPageCount(); ++page) {
        Texture2D* texture = _fontAtlas->getPage(page);
        SpriteBatchNode* batch =
            texture != nullptr ? SpriteBatchNode::createWithTexture(texture, kPageBatchCapacity) : nullptr;
        if (batch == nullptr) {
            // Pages stay in index order: a page without a batch node ends the list.
            break;
        }
        _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
        _blendFunc = batch->getBlendFunc();
        batch->setAnchorPoint(Vec2(0.0f, 1.0f));
        batch->setPositionXY(0.0f, 0.0f);
        // The list is the only owner of the batch node, so it takes a reference of its own;
        // releasePageBatchNodes() returns it.
        batch->retain();
        _batchNodes.push_back(batch);
    }
    if (_batchNodes.empty() || _reusedLetter == nullptr) {
        return;
    }
    _reusedLetter->setBatchNode(_batchNodes[0]);
    _lengthOfString = 0;
    _textDesiredHeight = 0.0f;
    _linesWidth.clear();
    // Without a wrap width both methods break only at line feeds, so the simpler one per character
    // is used.
    if (_maxLineWidth > 0.0f && !_lineBreakWithoutSpaces) {
        wrapLinesByWord();
    } else {
        wrapLinesByChar();
    }
    computeLineOffsets();
    fillPageQuads();
    refreshLetterSprites();
    // Needed at the end because the quads were just stamped from the reused letter, whose colour
    // is not the label's.
    updateColor();
}

// The list grows but does not shrink with a shorter text, so entries from _lengthOfString on may
// belong to an older string and must not be read. The atlas index starts at -1, meaning no quad,
// until fillPageQuads() gives one.
void Label::recordLetter(int index, char16_t codeUnit, bool valid, float x, float y, int lineIndex) {
    if (size_t(index) >= _lettersInfo.size()) {
        _lettersInfo.resize(size_t(index) + 1);
    }
    LetterPlacement& placement = _lettersInfo[size_t(index)];
    placement.codeUnit = codeUnit;
    placement.valid = valid;
    placement.x = x;
    placement.y = y;
    placement.lineIndex = lineIndex;
    placement.atlasIndex = -1;
}

// Line feeds, carriage returns and characters the font lacks get an invalid entry, so that an
// index into the placements is still an index into the text. getLetter() returns null for such an
// entry.
void Label::recordPlaceholder(int index, char16_t codeUnit, int lineIndex) {
    recordLetter(index, codeUnit, false, 0.0f, 0.0f, lineIndex);
}

// Lays out one word at a time and takes it back when it does not fit. Pen positions and line
// heights are in pixels and are divided by the content scale factor, while glyph widths and
// heights are already in the label's units: pen 40, offset 2 and scale 2 put a letter at x 21.
void Label::wrapLinesByWord() {
    const float scale = _director->getContentScaleFactor();
    const float lineHeight = _fontAtlas->getLineHeight();
    const float maxWidth = _maxLineWidth;
    const int length = int(_utf16Text.size());
    _lengthOfString = length;

    // The pen x is where the next word starts.
    LineState line;
    float& nextWordX = line.penX;
    float& penY = line.penY;
    int& lineIndex = line.lineIndex;
    float& lineRight = line.lineRight;
    float& longestLine = line.longestLine;
    float& highestY = line.highestY;
    float& lowestY = line.lowestY;
    LetterDefinition definition;

    for (int i = 0; i < length;) {
        const char16_t ch = _utf16Text[size_t(i)];
        if (ch == u'\n') {
            // The line feed opens the new line before it is recorded, so its entry carries the
            // index of the line it starts.
            startNewLine(&line, lineHeight);
            recordPlaceholder(i, ch, lineIndex);
            ++i;
            continue;
        }
        const int wordLength = firstWordLength(_utf16Text, i, length);
        // The word's extents are kept in locals until the whole word is placed. A word that is
        // moved down then leaves no trace in the width of the line it left.
        float wordHighestY = highestY;
        float wordLowestY = lowestY;
        float wordRight = lineRight;
        float letterPenX = nextWordX;
        bool movedToNewLine = false;
        for (int j = 0; j < wordLength; ++j) {
            const int index = i + j;
            const char16_t letter = _utf16Text[size_t(index)];
            if (letter == u'\r' || !_fontAtlas->getLetterDefinition(letter, &definition)) {
                recordPlaceholder(index, letter, lineIndex);
                continue;
            }
            const float letterX = (letterPenX + definition.offsetX) / scale;
            // The test on nextWordX lets a word stay when it already starts its line. A word wider
            // than the limit so runs over the edge instead of asking for new lines without end.
            if (nextWordX > 0.0f && maxWidth > 0.0f && letterX + definition.width > maxWidth) {
                startNewLine(&line, lineHeight);
                movedToNewLine = true;
                break;
            }
            const float y = (penY - definition.offsetY) / scale;
            recordLetter(index, letter, definition.validDefinition, letterX, y, lineIndex);
            // The entry after the letter's own is added, so the kerning shifts the next letter.
            // The last letter has no next one, and the check keeps the read inside the table.
            if (_horizontalKernings != nullptr && index < length - 1) {
                letterPenX += float(_horizontalKernings[index + 1]);
            }
            letterPenX += float(definition.xAdvance);
            wordRight = letterX + definition.width;
            wordHighestY = std::max(wordHighestY, y);
            wordLowestY = std::min(wordLowestY, y - definition.height);
        }
        if (movedToNewLine) {
            // The index has not moved, so the same word is placed again from x 0 on the new line
            // and overwrites the letters already recorded. With a limit of 100, a word from 80 to
            // 110 ends up from 0 to 30 one line lower.
            continue;
        }
        // The word fits, and only now do the pen and the extents of the line take over its values.
        nextWordX = letterPenX;
        lineRight = wordRight;
        highestY = wordHighestY;
        lowestY = wordLowestY;
        longestLine = std::max(longestLine, lineRight);
        i += wordLength;
    }
    finishLayout(line);
}

// Breaks before whichever letter would cross the limit, even inside a word. A letter needs no
// second attempt here, as its x can be worked out anew at once.
void Label::wrapLinesByChar() {
    const float scale = _director->getContentScaleFactor();
    const float lineHeight = _fontAtlas->getLineHeight();
    const float maxWidth = _maxLineWidth;
    const int length = int(_utf16Text.size());
    _lengthOfString = length;

    LineState line;
    float& penX = line.penX;
    float& penY = line.penY;
    int& lineIndex = line.lineIndex;
    float& lineRight = line.lineRight;
    float& highestY = line.highestY;
    float& lowestY = line.lowestY;
    float& longestLine = line.longestLine;
    LetterDefinition definition;

    for (int i = 0; i < length; ++i) {
        const char16_t ch = _utf16Text[size_t(i)];
        if (ch == u'\n') {
            startNewLine(&line, lineHeight);
            recordPlaceholder(i, ch, lineIndex);
            continue;
        }
        if (ch == u'\r' || !_fontAtlas->getLetterDefinition(ch, &definition)) {
            recordPlaceholder(i, ch, lineIndex);
            continue;
        }
        float letterX = (penX + definition.offsetX) / scale;
        // The first letter of a line is never moved, so a glyph wider than the limit still gets
        // placed.
        if (penX > 0.0f && maxWidth > 0.0f && letterX + definition.width > maxWidth) {
            startNewLine(&line, lineHeight);
            // startNewLine() has set the pen to 0, so only the glyph's own offset is left. The y
            // is computed after this test because the pen's y may just have moved down.
            letterX = definition.offsetX / scale;
        }
        const float y = (penY - definition.offsetY) / scale;
        recordLetter(i, ch, definition.validDefinition, letterX, y, lineIndex);
        if (_horizontalKernings != nullptr && i < length - 1) {
            penX += float(_horizontalKernings[i + 1]);
        }
        penX += float(definition.xAdvance);
        lineRight = letterX + definition.width;
        highestY = std::max(highestY, y);
        lowestY = std::min(lowestY, y - definition.height);
        longestLine = std::max(longestLine, lineRight);
    }
    finishLayout(line);
}

// Stores the finished line's width even when it is 0, so that widths and line indexes stay in
// step: "a\n\nb" gives three widths, the middle one 0. The y axis points up, hence the
// subtraction.
void Label::startNewLine(LineState* line, float lineHeight) {
    _linesWidth.push_back(line->lineRight);
    line->lineRight = 0.0f;
    ++line->lineIndex;
    line->penX = 0.0f;
    line->penY -= lineHeight;
}

// Closes the last line, which no line break has pushed, so _linesWidth ends with one entry per
// line. A fixed width or height becomes the content size; a dimension of 0 is replaced by the
// longest line or by the height of all lines.
void Label::finishLayout(const LineState& line) {
    const float scale = _director->getContentScaleFactor();
    const float longestLine = line.longestLine;
    const float highestY = line.highestY;
    const float lowestY = line.lowestY;
    _linesWidth.push_back(line.lineRight);
    _numberOfLines = line.lineIndex + 1;
    _textDesiredHeight = float(_numberOfLines) * _fontAtlas->getLineHeight() / scale;
    const Size content(_labelWidth > 0.0f ? _labelWidth : longestLine,
                       _labelHeight > 0.0f ? _labelHeight : _textDesiredHeight);
    setContentSize(content);
    // The tailored limits are where fillPageQuads() cuts letters off when the height is fixed.
    // They are widened for glyphs that reach beyond the line boxes: with a content height of 100
    // and a highest top of 3, the upper limit is 103.
    _tailoredTopY = content.height;
    if (highestY > 0.0f) {
        _tailoredTopY = content.height + highestY;
    }
    _tailoredBottomY = 0.0f;
    if (lowestY < -_textDesiredHeight) {
        _tailoredBottomY = _textDesiredHeight + lowestY;
    }
}

// Needs the line widths and the content size to be final. For a content width of 200 and a line of
// 120 the offset is 80 for right and 40 for centre.
void Label::computeLineOffsets() {
    _linesOffsetX.clear();
    const float contentWidth = _contentSize.width;
    switch (_hAlignment) {
    case TextHAlignment::Right:
        for (const float width : _linesWidth) {
            _linesOffsetX.push_back(contentWidth - width);
        }
        break;
    case TextHAlignment::Center:
        for (const float width : _linesWidth) {
            _linesOffsetX.push_back((contentWidth - width) * 0.5f);
        }
        break;
    default:
        _linesOffsetX.assign(size_t(_numberOfLines), 0.0f);
        break;
    }
    // Placements have y 0 at the top of the text and go negative downwards, so this offset is
    // where the top of the text lies. With content 100 high and text 40 high it is 40 for bottom,
    // 70 for centre and 100 for top.
    switch (_vAlignment) {
    case TextVAlignment::Bottom:
        _letterOffsetY = _textDesiredHeight;
        break;
    case TextVAlignment::Center:
        _letterOffsetY = (_contentSize.height + _textDesiredHeight) * 0.5f;
        break;
    default:
        _letterOffsetY = _contentSize.height;
        break;
    }
}

// Rebuilds the quads of all pages from the placements and notes for each letter which quad it
// received. A letter with no area, off the known pages or cut away entirely keeps the index -1 and
// is not drawn.
void Label::fillPageQuads() {
    for (SpriteBatchNode* batch : _batchNodes) {
        batch->getTextureAtlas()->removeAllQuads();
    }
    LetterDefinition definition;
    for (int i = 0; i < _lengthOfString; ++i) {
        LetterPlacement& placement = _lettersInfo[size_t(i)];
        placement.atlasIndex = -1;
        if (!placement.valid) {
            continue;
        }
        _fontAtlas->getLetterDefinition(placement.codeUnit, &definition);
        if (definition.textureID < 0 || size_t(definition.textureID) >= _batchNodes.size()) {
            continue;
        }
        Rect rect(definition.U, definition.V, definition.width, definition.height);
        float py = placement.y + _letterOffsetY;
        // Only a fixed height clips. Without one the content height follows from the lines, and
        // there is nothing to cut.
        if (_labelHeight > 0.0f) {
            if (py > _tailoredTopY) {
                // Cuts the upper part by moving the texture rectangle down as much as the quad
                // shrinks, so the glyph is not squeezed. A top at 110 over a limit of 100 gives up
                // 10 rows and is drawn from 100.
                const float clip = py - _tailoredTopY;
                rect.origin.y += clip;
                rect.size.height -= clip;
                py -= clip;
            }
            if (py - definition.height < _tailoredBottomY) {
                // Cuts the lower part by shortening the rectangle alone, as the top stays put. A
                // letter 20 high with its top at 5 over a limit of 0 keeps 5; one whose top is
                // already below the limit gets height 0 and no quad.
                rect.size.height = py < _tailoredBottomY ? 0.0f : py - _tailoredBottomY;
            }
        }
        if (rect.size.height > 0.0f && definition.width > 0.0f) {
            SpriteBatchNode* batch = _batchNodes[size_t(definition.textureID)];
            _reusedLetter->setTextureRect(rect, false, rect.size);
            const size_t line = size_t(placement.lineIndex);
            const float offsetX = line < _linesOffsetX.size() ? _linesOffsetX[line] : 0.0f;
            _reusedLetter->setPositionXY(placement.x + offsetX, py);
            // Quads are appended, so the index counts within the page and not within the text: in
            // "a b", where the space has no area, the b is quad 1 although it is letter 2.
            const int64_t index = batch->getTextureAtlas()->getTotalQuads();
            placement.atlasIndex = int(index);
            batch->insertQuadFromSprite(_reusedLetter, index);
        }
    }
}

// Brings letter sprites handed out by getLetter() up to date with the new layout, so pointers held
// by callers go on working. Sprites whose index lies beyond the new text are removed from the
// label.
void Label::refreshLetterSprites() {
    LetterDefinition definition;
    for (auto it = _letters.begin(); it != _letters.end();) {
        const int index = it->first;
        Sprite* letter = it->second;
        if (index >= _lengthOfString) {
            // Erased first, then removed through Node's own method: the label's override would
            // search and change the map during this loop.
            it = _letters.erase(it);
            Node::removeChild(letter, true);
            continue;
        }
        const LetterPlacement& placement = _lettersInfo[size_t(index)];
        _fontAtlas->getLetterDefinition(placement.codeUnit, &definition);
        const bool onPage = definition.textureID >= 0 && size_t(definition.textureID) < _batchNodes.size();
        if (onPage) {
            letter->setTexture(_fontAtlas->getPage(definition.textureID));
        }
        // A letter without a quad is detached from the page, so it cannot write into a quad that
        // now belongs to another letter.
        if (!onPage || definition.width <= 0.0f || definition.height <= 0.0f || placement.atlasIndex < 0) {
            letter->setTextureAtlas(nullptr);
            letter->setAtlasIndex(Sprite::kIndexNotInitialized);
        } else {
            letter->setTextureRect(Rect(definition.U, definition.V, definition.width, definition.height),
                                   false, Size(definition.width, definition.height));
            letter->setTextureAtlas(_batchNodes[size_t(definition.textureID)]->getTextureAtlas());
            letter->setAtlasIndex(placement.atlasIndex);
        }
        const size_t line = size_t(placement.lineIndex);
        const float offsetX = line < _linesOffsetX.size() ? _linesOffsetX[line] : 0.0f;
        // The position is the middle of the letter: a placement at x 10 with a width of 8 gives
        // 14, plus the line's offset. getLetter() uses the same formula, and the two have to
        // agree.
        letter->setPositionXY(placement.x + definition.width * 0.5f + offsetX,
                              _letterOffsetY + placement.y - definition.height * 0.5f);
        ++it;
    }
}

// Writes the displayed colour into the four corners of each quad, so a change of colour needs no
// layout. With premultiplied pages the colour is scaled by the opacity as well: a channel of 200
// at opacity 128 becomes 100.
void Label::updateColor() {
    if (_batchNodes.empty()) {
        return;
    }
    ColorRGBA color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_isOpacityModifyRGB) {
        color.r = uint8_t(color.r * _displayedOpacity / 255);
        color.g = uint8_t(color.g * _displayedOpacity / 255);
        color.b = uint8_t(color.b * _displayedOpacity / 255);
    }
    for (SpriteBatchNode* batch : _batchNodes) {
        TextureAtlas* atlas = batch->getTextureAtlas();
        TexturedQuad* quads = atlas->getQuads();
        const int64_t count = atlas->getTotalQuads();
        for (int64_t i = 0; i < count; ++i) {
            quads[i].bl.colors = color;
            quads[i].br.colors = color;
            quads[i].tl.colors = color;
            quads[i].tr.colors = color;
        }
        if (count > 0) {
            // Marks the vertex data as changed, so the new colours reach the GPU with the next
            // draw.
            atlas->setDirty(true);
        }
    }
}

// --- Letters -------------------------------------------------------------------------------------------

Sprite* Label::getLetter(int letterIndex) {
    if (_systemFontDirty || _currentLabelType == LabelKind::SystemFont || _atlasPurged) {
        return nullptr;
    }
    if (_contentDirty) {
        updateContent();
    }
    if (_textSprite != nullptr || letterIndex < 0 || letterIndex >= _lengthOfString ||
        !_lettersInfo[size_t(letterIndex)].valid) {
        return nullptr;
    }
    const auto known = _letters.find(letterIndex);
    if (known != _letters.end() && known->second != nullptr) {
        return known->second;
    }
    const LetterPlacement& placement = _lettersInfo[size_t(letterIndex)];
    LetterDefinition definition;
    _fontAtlas->getLetterDefinition(placement.codeUnit, &definition);
    const bool onPage = definition.textureID >= 0 && size_t(definition.textureID) < _batchNodes.size();
    LabelLetter* letter = nullptr;
    if (!onPage || definition.width <= 0.0f || definition.height <= 0.0f) {
        // A space has no area but still gets a node, so callers can move or animate each valid
        // index alike.
        letter = LabelLetter::create();
    } else {
        letter = LabelLetter::createWithTexture(
            _fontAtlas->getPage(definition.textureID),
            Rect(definition.U, definition.V, definition.width, definition.height));
        if (letter != nullptr && placement.atlasIndex >= 0) {
            // Ties the sprite to the quad already in the page, so the letter is drawn with the
            // label's quads and not a second time.
            letter->setTextureAtlas(_batchNodes[size_t(definition.textureID)]->getTextureAtlas());
            letter->setAtlasIndex(placement.atlasIndex);
        }
    }
    if (letter == nullptr) {
        return nullptr;
    }
    const size_t line = size_t(placement.lineIndex);
    const float offsetX = line < _linesOffsetX.size() ? _linesOffsetX[line] : 0.0f;
    letter->setPositionXY(placement.x + definition.width * 0.5f + offsetX,
                          _letterOffsetY + placement.y - definition.height * 0.5f);
    letter->setOpacity(_realOpacity);
    // The child list owns the letter and the map only holds a plain pointer, so removal has to
    // clear the map entry too, as removeChild() does.
    addChild(letter);
    _letters[letterIndex] = letter;
    return letter;
}

// --- Node overrides --------------------------------------------------------------------------------

std::string Label::getDescription() const {
    char head[64];
    std::snprintf(head, sizeof(head), "<Label | Tag = %d, Label = >", _tag);
    return head + _utf8Text;
}

void Label::setGlobalZOrder(float globalZOrder) {
    Node::setGlobalZOrder(globalZOrder);
    if (_textSprite != nullptr) {
        _textSprite->setGlobalZOrder(globalZOrder);
        if (_shadowNode != nullptr) {
            _shadowNode->setGlobalZOrder(globalZOrder);
        }
    }
}

// A const query that may run the layout, hence the cast. The size is thus right directly after
// setString(), before the label has been drawn.
const Size& Label::getContentSize() const {
    if (_systemFontDirty || _contentDirty) {
        const_cast<Label*>(this)->updateContent();
    }
    return _contentSize;
}

Rect Label::getBoundingBox() const {
    if (_systemFontDirty || _contentDirty) {
        const_cast<Label*>(this)->updateContent();
    }
    return Node::getBoundingBox();
}

// The map entry goes first because removing the child may free it, and a later layout would follow
// the dangling pointer. Children that are not letters pass through to the node unchanged.
void Label::removeChild(Node* child, bool cleanup) {
    for (auto it = _letters.begin(); it != _letters.end(); ++it) {
        if (it->second == child) {
            _letters.erase(it);
            break;
        }
    }
    Node::removeChild(child, cleanup);
}

void Label::removeAllChildrenWithCleanup(bool cleanup) {
    Node::removeAllChildrenWithCleanup(cleanup);
    _letters.clear();
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    if (_textSprite != nullptr) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode != nullptr) {
            _shadowNode->updateDisplayedOpacity(_displayedOpacity);
        }
    }
    for (auto& entry : _letters) {
        entry.second->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Label::updateDisplayedColor(const ColorRGB& parentColor) {
    Node::updateDisplayedColor(parentColor);
    if (_textSprite != nullptr) {
        _textSprite->updateDisplayedColor(_displayedColor);
        if (_shadowNode != nullptr) {
            _shadowNode->updateDisplayedColor(_displayedColor);
        }
    }
    // Letters take the label's displayed colour here, as their quads are written separately from
    // the bulk recolouring in updateColor().
    for (auto& entry : _letters) {
        entry.second->updateDisplayedColor(_displayedColor);
    }
}

void Label::setOpacityModifyRGB(bool modify) {
    if (modify != _isOpacityModifyRGB) {
        _isOpacityModifyRGB = modify;
        updateColor();
    }
}

void Label::setCameraMask(uint16_t mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (_textSprite != nullptr) {
        _textSprite->setCameraMask(mask, applyChildren);
    }
    if (_shadowNode != nullptr) {
        _shadowNode->setCameraMask(mask, applyChildren);
    }
}

// Brings layout, transform and shadow matrix up to date, then draws in depth order. A hidden
// label, or one with neither text nor children, skips all of it, so its pending layout waits too.
void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible || (_utf8Text.empty() && _children.empty())) {
        return;
    }
    if (_systemFontDirty || _contentDirty) {
        // Done before the parent flags are processed, because the layout may set a new content
        // size, which the label's transform has to take into account.
        updateContent();
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!_utf8Text.empty() && _shadowEnabled && ((flags & FLAGS_DIRTY_MASK) != 0 || _shadowDirty)) {
        // The label moved by the offset in its parent's space, without touching its position (which
        // would mark the transform dirty for the next frame too).
        Mat4 offset;
        Mat4::createTranslation(_shadowOffset.width, _shadowOffset.height, 0.0f, &offset);
        _shadowTransform = parentTransform * offset * getNodeToParentTransform();
        _shadowDirty = false;
    }
    const bool visibleByCamera = isVisitableByVisitingCamera();
    // Children and the text sprite carry camera masks of their own, so a label hidden from this
    // camera may stop only when it has neither.
    if (_children.empty() && !visibleByCamera && _textSprite == nullptr) {
        return;
    }
    _director->pushMatrix(MatrixStackType::ModelView);
    _director->loadMatrix(MatrixStackType::ModelView, _modelViewTransform);
    if (_children.empty()) {
        drawContent(renderer, _modelViewTransform, flags);
    } else {
        // The split loop depends on this order: children with a negative local order are drawn
        // behind the text, the others over it.
        sortAllChildren();
        size_t i = 0;
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (child->getLocalZOrder() >= 0) {
                break;
            }
            child->visit(renderer, _modelViewTransform, flags);
        }
        drawContent(renderer, _modelViewTransform, flags);
        for (; i < _children.size(); ++i) {
            _children.at(i)->visit(renderer, _modelViewTransform, flags);
        }
    }
    _director->popMatrix(MatrixStackType::ModelView);
}

// The shadow is visited before the text so that it lies underneath. With a text sprite the atlas
// path is not entered at all.
void Label::drawContent(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_textSprite != nullptr) {
        if (_shadowNode != nullptr) {
            _shadowNode->visit(renderer, transform, flags);
        }
        _textSprite->visit(renderer, transform, flags);
        return;
    }
    if (isVisitableByVisitingCamera() && !_utf8Text.empty()) {
        draw(renderer, transform, flags);
    }
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_atlasPurged || _batchNodes.empty() || _lengthOfString < 1) {
        return;
    }
    const Camera* camera = Camera::getVisitingCamera();
    const Scene* scene = _director->getRunningScene();
    const bool defaultCamera = camera != nullptr && scene != nullptr && camera == scene->getDefaultCamera();
    // The camera may be null, but it is dereferenced only in the last condition, which is reached
    // only when it is the scene's default camera.
    if (!defaultCamera || (flags & FLAGS_TRANSFORM_DIRTY) != 0 || camera->isViewProjectionUpdated()) {
        _insideBounds = renderer->checkVisibility(transform, _contentSize);
    }
    if (!_insideBounds) {
        return;
    }
    // Image fonts have one page and no per-label uniform: their quads join the renderer's batches, unless
    // a shadow pass has to draw them a second time.
    if ((_currentLabelType == LabelKind::BMFont || _currentLabelType == LabelKind::CharMap) &&
        !_shadowEnabled) {
        // Brings the quads of letters moved by the caller up to date before they are handed to the
        // renderer.
        for (auto& entry : _letters) {
            entry.second->updateTransform();
        }
        TextureAtlas* page = _batchNodes[0]->getTextureAtlas();
        Texture2D* texture = _fontAtlas->getPage(0);
        if (_glProgramState == nullptr || texture == nullptr || page->getTotalQuads() == 0) {
            return;
        }
        _quadCommand.init(_globalZOrder, texture->getName(), _glProgramState, _blendFunc, page->getQuads(),
                          page->getTotalQuads(), transform, flags);
        renderer->addCommand(&_quadCommand);
        return;
    }
    if (pagesAreBatched()) {
        queuePages(renderer, transform, flags);
        return;
    }
    // Kept in a member because the custom command runs later, when the renderer reaches it, and
    // drawBatches() takes no arguments.
    _drawTransform = transform;
    _customCommand.init(_globalZOrder, transform, flags);
    renderer->addCommand(&_customCommand);
}

// Queues one quad command per page with the colours held in a shared program state, so that labels
// with equal colours and pages can be drawn together. It is used only when pagesAreBatched()
// agrees.
void Label::queuePages(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // The uniforms the custom command would send, held by a state shared with every label that has them.
    const bool glow = _currLabelEffect == LabelEffect::Glow;
    // The state is looked up again only when something it holds has changed. The effect colour
    // counts only for a glow, as the plain program is given none.
    if (_pageState == nullptr || _pageState->getGLProgram() != _pageProgram ||
        _pageStateText != _textColorF || (glow && _pageStateEffect != _effectColor)) {
        const Vec4 text(_textColorF.r, _textColorF.g, _textColorF.b, _textColorF.a);
        const Vec4 effect(_effectColor.r, _effectColor.g, _effectColor.b, _effectColor.a);
        GLProgramStateCache* cache = GLProgramStateCache::getInstance();
        GLProgramState* state = glow ? cache->getFixedGLProgramState(
                                           _pageProgram, {{"u_textColor", text}, {"u_effectColor", effect}})
                                     : cache->getFixedGLProgramState(_pageProgram, {{"u_textColor", text}});
        // Retained because the label keeps the state across frames; the colours are stored next to
        // it for the comparison above.
        TS_SAFE_RETAIN(state);
        TS_SAFE_RELEASE(_pageState);
        _pageState = state;
        _pageStateText = _textColorF;
        _pageStateEffect = _effectColor;
    }
    if (_pageState == nullptr) {
        return;
    }
    for (auto& entry : _letters) {
        entry.second->updateTransform();
    }
    while (_pageCommands.size() < _batchNodes.size()) {
        // Commands are held by pointer because the renderer is given their addresses: growing the
        // vector then moves no command. Surplus ones from a time with more pages are kept and not
        // queued.
        _pageCommands.push_back(std::make_unique<QuadCommand>());
    }
    for (size_t page = 0; page < _batchNodes.size(); ++page) {
        TextureAtlas* atlas = _batchNodes[page]->getTextureAtlas();
        if (atlas == nullptr || atlas->getTotalQuads() == 0) {
            continue;
        }
        const Texture2D* texture = atlas->getTexture();
        QuadCommand* command = _pageCommands[page].get();
        command->init(_globalZOrder, texture != nullptr ? texture->getName() : 0, _pageState, _blendFunc,
                      atlas->getQuads(), atlas->getTotalQuads(), transform, flags);
        renderer->addCommand(command);
    }
}

// Runs from the custom command, when the renderer gets to it. The program has to be in use before
// any uniform is set, and the shadow goes first so that the text covers it.
void Label::drawBatches() {
    GLProgram* program = _glProgramState != nullptr ? _glProgramState->getGLProgram() : nullptr;
    if (program == nullptr || _atlasPurged) {
        return;
    }
    program->use();
    GLStateCache::blendFunc(_blendFunc.src, _blendFunc.dst);
    if (_shadowEnabled) {
        drawShadowPass(program);
    }
    // Sent after the shadow pass, which leaves its own matrix in the program.
    program->setUniformsForBuiltins(_drawTransform);
    for (auto& entry : _letters) {
        entry.second->updateTransform();
    }
    if (_currentLabelType == LabelKind::TTF) {
        const ColorRGBAF& text = _textColorF;
        switch (_currLabelEffect) {
        case LabelEffect::Outline:
            program->setUniformLocationWith4f(_uniformTextColor, text.r, text.g, text.b, text.a);
            program->setUniformLocationWith4f(_uniformEffectColor, _effectColor.r, _effectColor.g,
                                              _effectColor.b, _effectColor.a);
            drawAllPages();
            // The second pass lays the text over the outlines of neighbouring letters.
            program->setUniformLocationWith4f(_uniformEffectColor, _effectColor.r, _effectColor.g,
                                              _effectColor.b, 0.0f);
            break;
        case LabelEffect::Glow:
            program->setUniformLocationWith4f(_uniformEffectColor, _effectColor.r, _effectColor.g,
                                              _effectColor.b, _effectColor.a);
            program->setUniformLocationWith4f(_uniformTextColor, text.r, text.g, text.b, text.a);
            break;
        default:
            program->setUniformLocationWith4f(_uniformTextColor, text.r, text.g, text.b, text.a);
            break;
        }
    }
    drawAllPages();
}

// Draws the pages once at the shadow's transform. TTF takes the shadow colour through uniforms,
// which the main pass sets again afterwards; image fonts have none and change their vertex colours
// for the moment.
void Label::drawShadowPass(GLProgram* program) {
    const ColorRGBAF& shadow = _shadowColor4F;
    if (_currentLabelType == LabelKind::TTF) {
        program->setUniformLocationWith4f(_uniformTextColor, shadow.r, shadow.g, shadow.b, shadow.a);
        // Outline and glow get the shadow colour too, so that the whole shape is one tone. The
        // plain programs do not need this uniform.
        if (_currLabelEffect == LabelEffect::Outline || _currLabelEffect == LabelEffect::Glow) {
            program->setUniformLocationWith4f(_uniformEffectColor, shadow.r, shadow.g, shadow.b, shadow.a);
        }
        program->setUniformsForBuiltins(_shadowTransform);
        for (auto& entry : _letters) {
            entry.second->updateTransform();
        }
        drawAllPages();
        return;
    }
    // Image fonts are tinted through their vertex colours: recolour the quads for the pass and back.
    const uint8_t savedOpacity = _displayedOpacity;
    const ColorRGB savedColor = _realColor;
    // Scaled by the label's own opacity, so that a fading label takes its shadow with it (as the TTF
    // shadow does through the vertex colours).
    _displayedOpacity = uint8_t(int(_shadowOpacity) * int(savedOpacity) / 255);
    Node::setColor(_shadowColor3B);
    program->setUniformsForBuiltins(_shadowTransform);
    for (auto& entry : _letters) {
        entry.second->updateTransform();
    }
    drawAllPages();
    // The opacity goes back before the colour for the same reason: the quads are then rewritten
    // with both of the label's own values.
    _displayedOpacity = savedOpacity;
    Node::setColor(savedColor);
}

// Expects the program, the blend function and the uniforms to be set by the caller. Each page is a
// texture of its own and so takes its own draw.
void Label::drawAllPages() {
    for (SpriteBatchNode* batch : _batchNodes) {
        batch->getTextureAtlas()->drawQuads();
    }
}

} // namespace tessel
