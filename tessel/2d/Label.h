// The node that shows a text. A TTF label lays its UTF-16 text out into letters over the pages of a
// FontAtlas shared through the FontAtlasCache, writes one quad per visible letter into a texture atlas
// per page (one reused sprite produces them all) and draws its pages with a label shader: a plain or
// glowing label without a shadow queues one quad command per page, of a program state shared by every
// label of the same program and colours, so that such labels on one page share the renderer's draw
// calls; an outlined or shadowed one draws every page from one custom command. The layout is lazy: setters
// mark the content dirty, the next visit, size query or letter request rebuilds it. Bitmap-font,
// character-map and system-font kinds share the model; their setters come with those fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "2d/LabelProtocol.h"
#include "2d/Node.h"
#include "2d/TTFConfig.h"
#include "base/Types.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "platform/FontDefinition.h"
#include "platform/TextAlignment.h"
#include "renderer/BlendProtocol.h"
#include "renderer/CustomCommand.h"
#include "renderer/QuadCommand.h"

namespace tessel {

class EventListenerCustom;
class FontAtlas;
class GLProgram;
class GLProgramState;
class Sprite;
class Texture2D;
class SpriteBatchNode;

enum class LabelKind : uint32_t { TTF = 0, BMFont = 1, CharMap = 2, SystemFont = 3 };
enum class LabelEffect : uint32_t { Normal = 0, Outline = 1, Shadow = 2, Glow = 3, All = 4 };

class Label : public Node, public LabelProtocol, public BlendProtocol {
public:
    /// Posted by whoever drops an atlas's pages (user data: the atlas): labels give the atlas back.
    static constexpr const char* kEventPurgeFontAtlas = "__ts_PURGE_FONTATLAS";
    /// Posted after the purge (user data: the same atlas): labels load their font again.
    static constexpr const char* kEventResetFontAtlas = "__ts_RESET_FONTATLAS";

    /// One per UTF-16 code unit of the text, from the last layout.
    struct LetterPlacement {
        char16_t codeUnit = 0;
        /// False for a placeholder: line feed, carriage return, a character without a glyph.
        bool valid = false;
        /// Left and top edge, points, from the start of the line and the top of the first line (y down
        /// is negative), before the alignment offsets.
        float x = 0.0f;
        float y = 0.0f;
        /// The letter's quad slot in its page atlas; -1 when no quad was written.
        int atlasIndex = -1;
        int lineIndex = 0;
    };

    /// A new autoreleased empty label (left, top); null when out of memory.
    static Label* create();
    /// A TTF label of the file at the size; null when the file does not exist (the cache untouched) or
    /// cannot be loaded.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::Left,
                                TextVAlignment vAlignment = TextVAlignment::Top);
    /// The same with the whole config; null on the same failures.
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::Left, int maxLineWidth = 0);

    /// A label whose whole text the platform's text renderer draws in the named font (a family the host
    /// lacks falls back to a sans font); never null but when out of memory.
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::Left,
                                       TextVAlignment vAlignment = TextVAlignment::Top);
    /// A character-map label of the image's grid; null when the image cannot be loaded or a cell size is
    /// not above 0.
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                    int startCharMap);

    ~Label() override;

    // --- Font ----------------------------------------------------------------------------------------

    /// Takes the config's atlas from the cache and becomes a TTF label; an outline drops the distance
    /// field. False, with the label reset to an empty label, when the font cannot be loaded.
    virtual bool setTTFConfig(const TTFConfig& config);
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    /// Holds the atlas (a reference taken from the cache): the same atlas again gives the extra
    /// reference back at once. The flags choose the distance-field and 8-bit alpha shaders.
    /// Becomes a bitmap-font label of the ".fnt" file (image offset in pixels). False, with the label
    /// reset, when the description or its page image cannot be loaded.
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    /// Becomes a character-map label of a grid image, a texture or a property list. False, with the
    /// label reset, when the grid cannot be made.
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);

    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFont = false, bool useA8Shader = false);
    FontAtlas* getFontAtlas() const { return _atlasPurged ? nullptr : _fontAtlas; }

    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    virtual void requestSystemFontRefresh() { _systemFontDirty = true; }

    // --- Text and layout -----------------------------------------------------------------------------

    /// Stores a new UTF-8 text and marks the content dirty. An ill-formed text is refused with a log line
    /// and the label keeps its text.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8Text; }
    /// The number of UTF-16 code units laid out.
    int getStringLength();
    int getStringNumLines();

    /// Width 0: as wide as the text (no wrapping); height 0: as high as the text. Else the text wraps at
    /// the width and is clipped to the height.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _labelDimensions; }
    void setWidth(float width) { setDimensions(width, _labelHeight); }
    void setHeight(float height) { setDimensions(_labelWidth, height); }
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _maxLineWidth; }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    /// Lines break between any two characters, not only between words.
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    /// Pixels of the atlas from one line to the next.
    float getLineHeight() const { return _lineHeight; }

    // --- Colour, blending, letters --------------------------------------------------------------------

    /// The colour of TTF text (through the label shader; bytes, straight alpha).
    virtual void setTextColor(const ColorRGBA& color);
    const ColorRGBA& getTextColor() const { return _textColor; }
    const ColorRGBAF& getEffectColor() const { return _effectColor; }
    LabelEffect getLabelEffectType() const { return _currLabelEffect; }

    // --- Effects ---------------------------------------------------------------------------------------

    /// A drop shadow in the colour (its alpha is the shadow's opacity), the offset in points from the
    /// text, on every kind. The blur radius is accepted and not drawn. Shadowed bitmap-font and char-map
    /// labels draw from their own command instead of joining the renderer's quad batches.
    virtual void enableShadow(const ColorRGBA& shadowColor = ColorRGBA(0, 0, 0, 255),
                              const Size& offset = Size(2.0f, -2.0f), int blurRadius = 0);
    /// An outline of the size in pixels: a TTF label rebuilds its font with it, the other kinds keep a
    /// stroke that only the system-font rendering draws. A size of 0 or less only recolours an outline
    /// already there.
    virtual void enableOutline(const ColorRGBA& outlineColor, int outlineSize = -1);
    /// A glow around the glyphs, TTF labels only: the font becomes a distance-field font (without
    /// outline) if it was not one.
    virtual void enableGlow(const ColorRGBA& glowColor);
    /// Outline, shadow, glow or All; Normal does nothing. Ending a glow keeps the distance-field font.
    virtual void disableEffect(LabelEffect effect);
    /// Glow, outline and shadow.
    virtual void disableEffect();
    bool isShadowEnabled() const { return _shadowEnabled; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    /// The shadow colour with its opacity.
    ColorRGBA getShadowColor() const {
        return ColorRGBA(_shadowColor3B.r, _shadowColor3B.g, _shadowColor3B.b, _shadowOpacity);
    }
    /// Pixels of the stroke a non-TTF label keeps (a TTF label's outline is in its TTF config).
    float getOutlineSize() const { return _outlineSize; }
    /// Takes the system font, size, alignments, dimensions, fill colour, stroke (as an outline) and
    /// shadow (black at its opacity) of a system-font request.
    virtual void setFontDefinition(const FontDefinition& textDefinition);

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    /// The sprite of the letter at a UTF-16 index (a child of the label; moving or tinting it changes
    /// that letter's quad), or null for a placeholder, an index outside the text, a system-font label,
    /// or while the atlas is purged.
    virtual Sprite* getLetter(int letterIndex);

    /// Rebuilds the layout when the content is dirty; waits while the atlas is purged.
    virtual void updateContent();
    /// Lays the text out into letters and page quads (runs from updateContent).
    virtual void alignText();
    /// Picks the label's program for its kind, font and effect.
    virtual void updateShaderProgram();
    /// Whether the pages are drawn by quad commands that join the renderer's batches: a TTF label of
    /// the plain or distance-field program, or the distance-field glow, without a shadow, with the
    /// program state the label chose. Otherwise one custom command draws them.
    bool pagesAreBatched() const;
    /// Whether such pages may be batched (on by default); off, the custom command draws them.
    void setBatchingPages(bool batches) { _batchesPages = batches; }
    bool isBatchingPages() const { return _batchesPages; }
    /// The request a system-font label hands to the text renderer.
    FontDefinition makeFontDefinition() const;
    /// The sprite showing a system-font label's texture, or null.
    Sprite* getTextSprite() const { return _textSprite; }
    /// The sprite showing a system-font label's shadow (under the text sprite), or null.
    Sprite* getShadowSprite() const { return _shadowNode; }
    /// Back to an empty system-font label: no atlas, default colours, fonts and layout settings.
    void reset();

    /// The layout results, for tests and editors.
    const std::vector<LetterPlacement>& getLetterPlacements() const { return _lettersInfo; }
    const std::vector<float>& getLineWidths() const { return _linesWidth; }
    const std::vector<float>& getLineOffsets() const { return _linesOffsetX; }
    float getLetterOffsetY() const { return _letterOffsetY; }
    float getTailoredTopY() const { return _tailoredTopY; }
    float getTailoredBottomY() const { return _tailoredBottomY; }
    float getTextDesiredHeight() const { return _textDesiredHeight; }
    const int* getKerningTable() const { return _horizontalKernings; }
    /// The page batch nodes (quad containers, never children), one per laid-out atlas page.
    const std::vector<SpriteBatchNode*>& getPageBatchNodes() const { return _batchNodes; }
    LabelKind getLabelKind() const { return _currentLabelType; }

    // --- Node overrides --------------------------------------------------------------------------------

    /// "<Label | Tag = %d, Label = >" and the UTF-8 text after it.
    std::string getDescription() const override;
    void setGlobalZOrder(float globalZOrder) override;
    /// Lays the text out first when it is dirty.
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const ColorRGB& parentColor) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void setCameraMask(uint16_t mask, bool applyChildren = true) override;
    /// The displayed colour (and opacity) into every quad of every page.
    void updateColor() override;

protected:
    Label(TextHAlignment hAlignment = TextHAlignment::Left, TextVAlignment vAlignment = TextVAlignment::Top);

    void drawContent(Renderer* renderer, const Mat4& transform, uint32_t flags);
    void drawBatches();
    /// One quad command per page with quads, of the shared state of the label's colours.
    void queuePages(Renderer* renderer, const Mat4& transform, uint32_t flags);
    void drawShadowPass(GLProgram* program);
    void drawAllPages();

private:
    void buildKerningTable();
    void wrapLinesByWord();
    void wrapLinesByChar();
    // The pen and extents of a layout, pixels for the pen, points for the rest.
    struct LineState {
        float penX = 0.0f;
        float penY = 0.0f;
        int lineIndex = 0;
        float lineRight = 0.0f;
        float longestLine = 0.0f;
        float highestY = 0.0f;
        float lowestY = 0.0f;
    };
    // Ends the current line: its width is kept, the pen goes to the start of the next.
    void startNewLine(LineState* line, float lineHeight);
    void finishLayout(const LineState& line);
    void computeLineOffsets();
    void fillPageQuads();
    void refreshLetterSprites();
    void recordLetter(int index, char16_t codeUnit, bool valid, float x, float y, int lineIndex);
    void recordPlaceholder(int index, char16_t codeUnit, int lineIndex);
    void releasePageBatchNodes();
    void giveAtlasBack();
    // Takes an atlas of a kind built once from an image; false (label reset) for none.
    bool useImageAtlas(FontAtlas* atlas, LabelKind kind);
    void setProgram(const char* programName);
    void createTextSprite(const FontDefinition& definition);
    void createShadowSprite(const FontDefinition& definition);
    // Copies the label's camera mask, global z, blend function and displayed colour to one of its two
    // system-font sprites.
    void adoptSprite(Sprite* sprite);
    void onPurgeFontAtlas(void* atlas);
    void onResetFontAtlas(void* atlas);

    LabelKind _currentLabelType = LabelKind::SystemFont;
    bool _contentDirty = false;
    std::u16string _utf16Text;
    std::string _utf8Text;
    int _numberOfLines = 0;
    std::string _bmFontPath;
    TTFConfig _fontConfig;
    // The custom glyphs of the config, owned here so the stored config never points at a caller's text.
    std::string _customGlyphs;
    bool _systemFontDirty = false;
    std::string _systemFont = "Helvetica";
    float _systemFontSize = 12.0f;
    Sprite* _textSprite = nullptr;
    Sprite* _shadowNode = nullptr;
    FontAtlas* _fontAtlas = nullptr;
    // Between the purge and the reset event: the atlas is given back and only names the event to await.
    bool _atlasPurged = false;
    std::vector<SpriteBatchNode*> _batchNodes;
    std::vector<LetterPlacement> _lettersInfo;
    Sprite* _reusedLetter = nullptr;
    int _lengthOfString = 0;
    float _lineHeight = 0.0f;
    int* _horizontalKernings = nullptr;
    bool _lineBreakWithoutSpaces = false;
    float _maxLineWidth = 0.0f;
    Size _labelDimensions;
    float _labelWidth = 0.0f;
    float _labelHeight = 0.0f;
    TextHAlignment _hAlignment = TextHAlignment::Left;
    TextVAlignment _vAlignment = TextVAlignment::Top;
    float _textDesiredHeight = 0.0f;
    std::vector<float> _linesWidth;
    std::vector<float> _linesOffsetX;
    float _letterOffsetY = 0.0f;
    float _tailoredTopY = 0.0f;
    float _tailoredBottomY = 0.0f;
    LabelEffect _currLabelEffect = LabelEffect::Normal;
    ColorRGBAF _effectColor{0.0f, 0.0f, 0.0f, 1.0f};
    ColorRGBA _textColor{255, 255, 255, 255};
    ColorRGBAF _textColorF{1.0f, 1.0f, 1.0f, 1.0f};
    // The stroke of non-TTF labels, pixels.
    float _outlineSize = 0.0f;
    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    ColorRGB _shadowColor3B{0, 0, 0};
    uint8_t _shadowOpacity = 255;
    ColorRGBAF _shadowColor4F{0.0f, 0.0f, 0.0f, 1.0f};
    // The model-view of the shadow pass: the label's, moved by the offset in its parent's space.
    Mat4 _shadowTransform;
    QuadCommand _quadCommand;
    CustomCommand _customCommand;
    // The page commands of a TTF label whose pages are batched (pagesAreBatched), one per page.
    std::vector<std::unique_ptr<QuadCommand>> _pageCommands;
    // The program of the batched pages, chosen with the label's program (null: drawn by the custom
    // command), and the state it was chosen beside: a state set from outside draws the custom way.
    bool _batchesPages = true;
    GLProgram* _pageProgram = nullptr;
    GLProgramState* _pageProgramBeside = nullptr;
    // The fixed-value state of the batched pages (retained) and the colours it holds.
    GLProgramState* _pageState = nullptr;
    ColorRGBAF _pageStateText;
    ColorRGBAF _pageStateEffect;
    Mat4 _drawTransform;
    int _uniformEffectColor = -1;
    int _uniformTextColor = -1;
    bool _useDistanceField = false;
    bool _useA8Shader = false;
    bool _blendFuncDirty = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _isOpacityModifyRGB = false;
    std::unordered_map<int, Sprite*> _letters;
    EventListenerCustom* _purgeTextureListener = nullptr;
    EventListenerCustom* _resetTextureListener = nullptr;
};

} // namespace tessel
