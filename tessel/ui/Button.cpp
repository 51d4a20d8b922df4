/*
 * Draws a push button from three stacked image sprites and a title label, showing, hiding and
 * scaling them as the press state changes. Loading an image records its size and marks its sprite
 * dirty; adaptRenderers then fits dirty sprites to the content size and stores the resulting
 * scales, which the press looks start from and return to. The content size can itself follow the
 * normal image or the title, so changes of title text or font recompute it. Cloning goes through
 * the same setup methods, images before cap insets, because the insets are clamped to the recorded
 * image sizes.
 */
#include "ui/Button.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "platform/FileUtils.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"
#include "ui/WidgetImage.h"

namespace tessel::ui {

namespace {

// The three state images sit behind the title.
constexpr int kStateImageZOrder = -2;
// Higher than kStateImageZOrder, so the title is drawn over whichever image is showing.
constexpr int kTitleZOrder = -1;
// Used by the press looks only when a pressed image is loaded and the pressed action is enabled;
// otherwise scales are set at once.
constexpr float kZoomActionSeconds = 0.05f;

Ref* createButton() {
    return Button::create();
}
// Constructed during static initialisation, which registers the creator under the same name that
// getDescription returns.
const ObjectFactory::TypeEntry s_buttonType("Button", &createButton);

// Only the extension names a bitmap font: "menu.fnt.png" is not one.
bool hasFntExtension(const std::string& name) {
    // The length check comes first because size() is unsigned: for a three-character name, size()
    // - 4 would wrap to a huge offset and substr would throw.
    constexpr size_t kLength = 4;
    if (name.size() < kLength) {
        return false;
    }
    std::string extension = name.substr(name.size() - kLength);
    // Case is ignored, so "menu.FNT" gives ".fnt" and matches. The lambda takes unsigned char
    // because std::tolower is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".fnt";
}

} // namespace

// Both a failed allocation and a failed init end in null; deleting a null pointer does nothing, so
// one exit serves the two cases. On success the caller gets an autoreleased button and must retain
// it to keep it.
Button* Button::create() {
    auto* button = new (std::nothrow) Button();
    if (button != nullptr && button->init()) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

Button* Button::createWithTextures(const std::string& normalImage, const std::string& pressedImage,
                                   const std::string& disabledImage, TextureResType type) {
    auto* button = new (std::nothrow) Button();
    if (button != nullptr && button->init(normalImage, pressedImage, disabledImage, type)) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

std::string Button::getDescription() const {
    return "Button";
}

bool Button::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

bool Button::init(const std::string& normalImage, const std::string& pressedImage,
                  const std::string& disabledImage, TextureResType type) {
    // The plain init goes first because loading needs the three sprites to exist. Images that fail
    // to load do not make this return false.
    if (!init()) {
        return false;
    }
    loadTextures(normalImage, pressedImage, disabledImage, type);
    return true;
}

// Has to run before any image is loaded or any look is shown: the other methods use the three
// sprites without a null check.
void Button::initRenderer() {
    _buttonNormalRenderer = Scale9Sprite::create();
    _buttonClickedRenderer = Scale9Sprite::create();
    _buttonDisabledRenderer = Scale9Sprite::create();
    for (Scale9Sprite* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisabledRenderer}) {
        // Matches _scale9Enabled, which starts false. setScale9Enabled returns early on an
        // unchanged value, so a sprite that started differently would not be corrected by passing
        // false.
        renderer->setScale9Enabled(false);
        addProtectedChildWithTag(renderer, kStateImageZOrder, kRendererTag);
    }
}

// --- Images ----------------------------------------------------------------------------------------------

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

// An empty name or a failed load returns before setupNormalTexture, so the recorded size, the
// loaded flag and the content size keep their former values.
void Button::loadTextureNormal(const std::string& normal, TextureResType type) {
    if (normal.empty() || !loadScale9Image(_buttonNormalRenderer, normal, type, "button")) {
        return;
    }
    setupNormalTexture();
}

void Button::setupNormalTexture() {
    // The size is recorded now, while the sprite still has the image's own size, since fitRenderer
    // may later give it the widget's size as preferred size. The record stays the base for the
    // stretch factors and the inset clamp.
    _normalTextureSize = _buttonNormalRenderer->getContentSize();
    _customSize = _normalTextureSize;
    refreshDisplayedColorAndOpacity();
    // With unified size and nine-slice on, the content size is left alone. With unified size alone
    // it covers both title and image, and without unified size the image's size is applied.
    if (_unifySize) {
        if (!_scale9Enabled) {
            applyContentSize(getNormalSize());
        }
    } else {
        applyContentSize(_normalTextureSize);
    }
    _normalTextureLoaded = true;
    _normalTextureAdaptDirty = true;
}

void Button::loadTexturePressed(const std::string& pressed, TextureResType type) {
    if (pressed.empty() || !loadScale9Image(_buttonClickedRenderer, pressed, type, "button")) {
        return;
    }
    setupPressedTexture();
}

void Button::loadTexturePressedFromFrame(SpriteFrame* frame) {
    if (frame != nullptr && _buttonClickedRenderer->initWithSpriteFrame(frame)) {
        setupPressedTexture();
    }
}

// Unlike the normal image, this one leaves the content size and the custom size alone; it is
// stretched to whatever size the button already has.
void Button::setupPressedTexture() {
    _pressedTextureSize = _buttonClickedRenderer->getContentSize();
    refreshDisplayedColorAndOpacity();
    _pressedTextureLoaded = true;
    _pressedTextureAdaptDirty = true;
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType type) {
    if (disabled.empty() || !loadScale9Image(_buttonDisabledRenderer, disabled, type, "button")) {
        return;
    }
    setupDisabledTexture();
}

void Button::loadTextureDisabledFromFrame(SpriteFrame* frame) {
    if (frame != nullptr && _buttonDisabledRenderer->initWithSpriteFrame(frame)) {
        setupDisabledTexture();
    }
}

void Button::setupDisabledTexture() {
    _disabledTextureSize = _buttonDisabledRenderer->getContentSize();
    refreshDisplayedColorAndOpacity();
    _disabledTextureLoaded = true;
    _disabledTextureAdaptDirty = true;
}

void Button::setCapInsets(const Rect& capInsets) {
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets) {
    // The clamped rectangle is what gets stored, even while nine-slice is off, and
    // setScale9Enabled applies it later. Loading an image does not recompute it, so set insets
    // after the image: before that the recorded size is zero.
    _capInsetsNormal = Helper::restrictCapInsetRect(capInsets, _normalTextureSize);
    if (_scale9Enabled) {
        _buttonNormalRenderer->setCapInsets(_capInsetsNormal);
    }
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets) {
    _capInsetsPressed = Helper::restrictCapInsetRect(capInsets, _pressedTextureSize);
    if (_scale9Enabled) {
        _buttonClickedRenderer->setCapInsets(_capInsetsPressed);
    }
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets) {
    _capInsetsDisabled = Helper::restrictCapInsetRect(capInsets, _disabledTextureSize);
    if (_scale9Enabled) {
        _buttonDisabledRenderer->setCapInsets(_capInsetsDisabled);
    }
}

void Button::setScale9Enabled(bool enabled) {
    if (enabled == _scale9Enabled) {
        return;
    }
    // The flag must change before the inset setters below run, because they pass the insets on to
    // the sprites only while it is true.
    _scale9Enabled = enabled;
    for (Scale9Sprite* renderer : {_buttonNormalRenderer, _buttonClickedRenderer, _buttonDisabledRenderer}) {
        renderer->setScale9Enabled(enabled);
    }
    applyScale9IgnoreSize(enabled, &_prevIgnoreSize);
    setCapInsetsNormalRenderer(_capInsetsNormal);
    setCapInsetsPressedRenderer(_capInsetsPressed);
    setCapInsetsDisabledRenderer(_capInsetsDisabled);
    // While the style is NONE, getVirtualRenderer returns null for a bright button, so this line
    // belongs directly before the setBright call that puts the look back.
    _brightStyle = BrightStyle::NONE;
    setBright(_bright);
    _normalTextureAdaptDirty = true;
    _pressedTextureAdaptDirty = true;
    _disabledTextureAdaptDirty = true;
}

void Button::setIgnoreSize(bool ignore) {
    // With unified size the argument is not used and the flag stays as it is; the call only
    // recomputes the content size.
    if (_unifySize) {
        updateContentSizeWithTextureSize();
        return;
    }
    setIgnoreSizeUnlessScale9(ignore, _scale9Enabled, &_prevIgnoreSize);
}

// --- Sizes -----------------------------------------------------------------------------------------------

Size Button::getNormalSize() const {
    // Each axis is chosen on its own: an 80 x 20 title over a 60 x 40 image gives 80 x 40, which
    // is the size of neither. Without a title the image's size is returned.
    Size title;
    if (_titleRenderer != nullptr) {
        title = _titleRenderer->getContentSize();
    }
    const Size& image = _buttonNormalRenderer->getContentSize();
    return Size(std::max(title.width, image.width), std::max(title.height, image.height));
}

// A button that is not bright yields the disabled sprite whatever its style. A bright one yields
// null for any style but normal and highlight, so callers have to allow for null.
Node* Button::getVirtualRenderer() {
    if (!_bright) {
        return _buttonDisabledRenderer;
    }
    switch (_brightStyle) {
    case BrightStyle::NORMAL:
        return _buttonNormalRenderer;
    case BrightStyle::HIGHLIGHT:
        return _buttonClickedRenderer;
    default:
        return nullptr;
    }
}

Size Button::getVirtualRendererSize() const {
    if (_unifySize) {
        return getNormalSize();
    }
    // A button with text but no normal image takes the label's size. Once a normal image has
    // loaded, its recorded size is used even if the text is larger; with neither, the size is
    // zero.
    if (_titleRenderer != nullptr && !_normalTextureLoaded && !_titleRenderer->getString().empty()) {
        return _titleRenderer->getContentSize();
    }
    return _normalTextureSize;
}

// With neither unified size nor ignore size, the content size was set by the caller and is kept.
void Button::updateContentSizeWithTextureSize() {
    if (_unifySize) {
        // This goes straight to the ProtectedNode setter instead of the widget's own, so
        // onSizeChanged has to be called by hand to centre the title and mark the images for
        // fitting.
        ProtectedNode::setContentSize(_scale9Enabled ? _customSize : getNormalSize());
        onSizeChanged();
    } else if (_ignoreSize) {
        setContentSize(getVirtualRendererSize());
    }
}

void Button::onSizeChanged() {
    Widget::onSizeChanged();
    if (_titleRenderer != nullptr) {
        _titleRenderer->setPositionXY(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    }
    // The images are not refitted here, only marked; several size changes before the next
    // adaptRenderers call then cost one fit per sprite.
    _normalTextureAdaptDirty = true;
    _pressedTextureAdaptDirty = true;
    _disabledTextureAdaptDirty = true;
}

// Each flag is cleared after its sprite is fitted. The disabled sprite passes no scale to fill
// because its look has no zoom to start from or return to.
void Button::adaptRenderers() {
    if (_normalTextureAdaptDirty) {
        fitRenderer(_buttonNormalRenderer, _normalTextureSize, &_normalFittedScale, false);
        _normalTextureAdaptDirty = false;
    }
    if (_pressedTextureAdaptDirty) {
        fitRenderer(_buttonClickedRenderer, _pressedTextureSize, &_pressedFittedScale, false);
        _pressedTextureAdaptDirty = false;
    }
    if (_disabledTextureAdaptDirty) {
        fitRenderer(_buttonDisabledRenderer, _disabledTextureSize, nullptr, true);
        _disabledTextureAdaptDirty = false;
    }
}

void Button::fitRenderer(Scale9Sprite* renderer, const Size& textureSize, Vec2* fittedScale,
                         bool resetScale) {
    Vec2 scale(1.0f, 1.0f);
    // Three cases follow. When the size is ignored, the image keeps its own size at scale 1. With
    // nine-slice the sprite takes the content size as its preferred size, also at scale 1.
    // Otherwise it is stretched per axis: a 100 x 50 image in a 200 x 50 button gets scale (2, 1).
    if (_ignoreSize && !_unifySize) {
        if (!_scale9Enabled) {
            renderer->setScale(1.0f);
        }
    } else if (_scale9Enabled) {
        if (resetScale) {
            renderer->setScale(1.0f);
        }
        renderer->setPreferredSize(_contentSize);
        renderer->setScale(1.0f);
    } else {
        // Guards the divisions below. The early return leaves the stored fitted scale and the
        // sprite's position as they were.
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            // An image of no size has nothing to stretch.
            renderer->setScale(1.0f);
            return;
        }
        scale.set(_contentSize.width / textureSize.width, _contentSize.height / textureSize.height);
        renderer->setScaleXY(scale.x, scale.y);
    }
    if (fittedScale != nullptr) {
        *fittedScale = scale;
    }
    renderer->setPositionXY(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

// --- Looks -----------------------------------------------------------------------------------------------

void Button::onPressStateChangedToNormal() {
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(false);
    _buttonDisabledRenderer->setVisible(false);
    // Undoes the grey state that onPressStateChangedToDisabled sets when there is no disabled
    // image.
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);

    if (_pressedTextureLoaded) {
        if (_pressedActionEnabled) {
            // Actions are stopped before the scales are reset; a zoom still running would
            // otherwise go on changing the scale in later frames.
            _buttonNormalRenderer->stopAllActions();
            _buttonClickedRenderer->stopAllActions();
            _buttonNormalRenderer->setScaleXY(_normalFittedScale.x, _normalFittedScale.y);
            _buttonClickedRenderer->setScaleXY(_pressedFittedScale.x, _pressedFittedScale.y);
            if (_titleRenderer != nullptr) {
                _titleRenderer->stopAllActions();
                // With unified size the title shrinks back over the zoom time; otherwise it
                // returns to full size at once, as the images do.
                if (_unifySize) {
                    _titleRenderer->runAction(ScaleTo::createXY(kZoomActionSeconds, 1.0f, 1.0f));
                } else {
                    _titleRenderer->setScaleXY(1.0f, 1.0f);
                }
            }
        }
        // With a pressed image and no pressed action, pressing changed visibility alone, so there
        // is no scale to restore.
        return;
    }
    _buttonNormalRenderer->stopAllActions();
    _buttonNormalRenderer->setScaleXY(_normalFittedScale.x, _normalFittedScale.y);
    if (_titleRenderer != nullptr) {
        _titleRenderer->stopAllActions();
        _titleRenderer->setScaleXY(1.0f, 1.0f);
    }
}

void Button::onPressStateChangedToPressed() {
    _buttonNormalRenderer->setState(Scale9Sprite::State::NORMAL);

    if (_pressedTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonClickedRenderer->setVisible(true);
        _buttonDisabledRenderer->setVisible(false);
        if (_pressedActionEnabled) {
            _buttonNormalRenderer->stopAllActions();
            _buttonClickedRenderer->stopAllActions();
            // The zoom is added to the fitted scale, not multiplied by it: with a zoom of 0.1,
            // scale 1 becomes 1.1 (10% larger) but scale 2 becomes 2.1 (5% larger).
            const float x = _pressedFittedScale.x + _zoomScale;
            const float y = _pressedFittedScale.y + _zoomScale;
            _buttonClickedRenderer->runAction(ScaleTo::createXY(kZoomActionSeconds, x, y));
            // The normal sprite is hidden at this point, so it takes the enlarged scale without an
            // action; the normal look sets it back to its fitted scale.
            _buttonNormalRenderer->setScaleXY(x, y);
            if (_titleRenderer != nullptr) {
                _titleRenderer->stopAllActions();
                _titleRenderer->runAction(
                    ScaleTo::createXY(kZoomActionSeconds, 1.0f + _zoomScale, 1.0f + _zoomScale));
            }
        }
        return;
    }
    // Without a pressed image the normal one stays visible and is itself enlarged, together with
    // the title. This happens at once even when the pressed action is enabled.
    _buttonNormalRenderer->setVisible(true);
    _buttonClickedRenderer->setVisible(true);
    _buttonDisabledRenderer->setVisible(false);
    _buttonNormalRenderer->stopAllActions();
    _buttonNormalRenderer->setScaleXY(_normalFittedScale.x + _zoomScale, _normalFittedScale.y + _zoomScale);
    if (_titleRenderer != nullptr) {
        _titleRenderer->stopAllActions();
        _titleRenderer->setScaleXY(1.0f + _zoomScale, 1.0f + _zoomScale);
    }
}

void Button::onPressStateChangedToDisabled() {
    // A disabled image replaces the normal one. Without it the normal image turns grey, and with
    // neither loaded there is nothing to swap or tint.
    if (_disabledTextureLoaded) {
        _buttonNormalRenderer->setVisible(false);
        _buttonDisabledRenderer->setVisible(true);
    } else if (_normalTextureLoaded) {
        _buttonNormalRenderer->setState(Scale9Sprite::State::GRAY);
    }
    _buttonClickedRenderer->setVisible(false);
    // Being disabled while held would otherwise leave the normal sprite at the enlarged scale set
    // by the pressed look.
    _buttonNormalRenderer->setScaleXY(_normalFittedScale.x, _normalFittedScale.y);
    _buttonClickedRenderer->setScaleXY(_pressedFittedScale.x, _pressedFittedScale.y);
}

// --- Title -----------------------------------------------------------------------------------------------

void Button::createTitleRendererIfNeeded() {
    // Safe to call repeatedly, as only the first success creates a label. Creation can fail, so
    // callers test _titleRenderer again afterwards.
    if (_titleRenderer != nullptr) {
        return;
    }
    _titleRenderer = Label::create();
    if (_titleRenderer == nullptr) {
        return;
    }
    // The middle of the label is its anchor, so placing it at half the content size centres the
    // text.
    _titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChildWithTag(_titleRenderer, kTitleZOrder, kRendererTag);
}

void Button::setTitleText(const std::string& text) {
    // An untitled button reports "" as its text, so setting an empty title on it returns here and
    // creates no label.
    if (text == getTitleText()) {
        return;
    }
    createTitleRendererIfNeeded();
    if (_titleRenderer == nullptr) {
        return;
    }
    _titleRenderer->setString(text);
    // Reapplies the stored font size to the label. For a bitmap font that call returns before it
    // recomputes the content size, which is why the recomputation is repeated below.
    setTitleFontSize(float(_fontSize));
    updateContentSizeWithTextureSize();
    // Centring otherwise happens in onSizeChanged, which need not run when the button keeps its
    // size; a newly made label would then stay unplaced.
    _titleRenderer->setPositionXY(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

std::string Button::getTitleText() const {
    return _titleRenderer != nullptr ? _titleRenderer->getString() : std::string();
}

void Button::setTitleFontSize(float size) {
    createTitleRendererIfNeeded();
    // 12.7 is stored as 12. The value is kept even for a bitmap font, which ignores it, so that a
    // later change to another kind of font can use it.
    _fontSize = int(size);
    if (_titleRenderer == nullptr || _fontKind == TextFontKind::BMFONT) {
        return;
    }
    setLabelFontSize(_titleRenderer, float(_fontSize), _fontKind);
    updateContentSizeWithTextureSize();
}

void Button::setTitleColor(const ColorRGB& color) {
    createTitleRendererIfNeeded();
    if (_titleRenderer != nullptr) {
        // Alpha is fixed at 255, and getTitleColor drops it again when reading the colour back.
        _titleRenderer->setTextColor(ColorRGBA(color.r, color.g, color.b, 255));
    }
}

ColorRGB Button::getTitleColor() const {
    if (_titleRenderer == nullptr) {
        return ColorRGB::WHITE;
    }
    const ColorRGBA& color = _titleRenderer->getTextColor();
    return ColorRGB(color.r, color.g, color.b);
}

void Button::setTitleFontName(const std::string& fontName) {
    createTitleRendererIfNeeded();
    if (_titleRenderer == nullptr) {
        return;
    }
    // A ".fnt" name whose file does not exist is not treated as a bitmap font; it goes to
    // setLabelFontByName like any other name.
    if (hasFntExtension(fontName) && FileUtils::getInstance()->isFileExist(fontName)) {
        // Copied before the attempt, because a failed load clears the label's string.
        const std::string text = _titleRenderer->getString();
        if (_titleRenderer->setBMFontFilePath(fontName)) {
            _fontKind = TextFontKind::BMFONT;
        } else {
            // The label reset itself to an empty system-font label: keep the title's text.
            _titleRenderer->setString(text);
            _fontKind = TextFontKind::SYSTEM;
        }
    } else {
        _fontKind = setLabelFontByName(_titleRenderer, fontName, float(_fontSize), _fontKind);
        // _fontKind already holds the new kind here. Every path then reaches the size update
        // below, since another font can change the label's extent.
        if (_fontKind == TextFontKind::SYSTEM) {
            _titleRenderer->setSystemFontSize(float(_fontSize));
        }
    }
    updateContentSizeWithTextureSize();
}

std::string Button::getTitleFontName() const {
    if (_titleRenderer == nullptr) {
        return "";
    }
    // The name lives in a different place for each font kind, so _fontKind has to agree with what
    // the label was last given.
    switch (_fontKind) {
    case TextFontKind::TTF:
        return _titleRenderer->getTTFConfig().fontFilePath;
    case TextFontKind::BMFONT:
        return _titleRenderer->getBMFontFilePath();
    case TextFontKind::SYSTEM:
        break;
    }
    return _titleRenderer->getSystemFontName();
}

// --- Cloning ---------------------------------------------------------------------------------------------

Widget* Button::createCloneInstance() {
    return Button::create();
}

void Button::copySpecialProperties(Widget* model) {
    auto* button = dynamic_cast<Button*>(model);
    if (button == nullptr) {
        return;
    }
    _prevIgnoreSize = button->_prevIgnoreSize;
    // Runs before the images are copied, so setupNormalTexture and the inset setters below already
    // see the model's nine-slice mode.
    setScale9Enabled(button->_scale9Enabled);
    // Images are copied by sprite frame, not by file name, so nothing is loaded again. A sprite
    // without an image or frame is skipped, and its loaded flag in the clone stays false.
    if (Sprite* sprite = button->_buttonNormalRenderer->getSprite()) {
        if (SpriteFrame* frame = sprite->getSpriteFrame();
            frame != nullptr && _buttonNormalRenderer->initWithSpriteFrame(frame)) {
            setupNormalTexture();
        }
    }
    if (Sprite* sprite = button->_buttonClickedRenderer->getSprite()) {
        loadTexturePressedFromFrame(sprite->getSpriteFrame());
    }
    if (Sprite* sprite = button->_buttonDisabledRenderer->getSprite()) {
        loadTextureDisabledFromFrame(sprite->getSpriteFrame());
    }
    // Comes after the images because the setters clamp to the recorded image sizes, which are zero
    // in a fresh clone.
    setCapInsetsNormalRenderer(button->_capInsetsNormal);
    setCapInsetsPressedRenderer(button->_capInsetsPressed);
    setCapInsetsDisabledRenderer(button->_capInsetsDisabled);
    // A model without a label leaves the clone without one. The font name is set before the size:
    // it is first applied with the clone's own size, then setTitleFontSize brings in the model's.
    if (button->_titleRenderer != nullptr) {
        setTitleText(button->getTitleText());
        setTitleFontName(button->getTitleFontName());
        setTitleFontSize(float(button->_fontSize));
        setTitleColor(button->getTitleColor());
    }
    _pressedActionEnabled = button->_pressedActionEnabled;
    _zoomScale = button->_zoomScale;
}

} // namespace tessel::ui
