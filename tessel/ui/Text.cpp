/*
 * Shows one label as a widget. Setters that can alter the text's extent write to the label and
 * then call labelChanged, which passes the label's new size to applyContentSize and marks the fit
 * as stale; adaptRenderers later does the scaling and clears the mark. The setters use the label
 * without a null check, so initRenderer has to run before them. The fitted scale is remembered,
 * because the press states scale relative to it.
 */
#include "ui/Text.h"

#include <new>

#include "2d/Label.h"
#include "base/ObjectFactory.h"

namespace tessel::ui {

namespace {

Ref* createText() {
    return Text::create();
}
// Constructed during static initialisation, so the type is registered without an explicit call.
// The registered name is "Text", while getDescription returns "Label".
const ObjectFactory::TypeEntry s_textType("Text", &createText);
} // namespace

Text* Text::create() {
    auto* text = new (std::nothrow) Text();
    if (text != nullptr && text->init()) {
        text->autorelease();
        return text;
    }
    // Reached with null after a failed allocation, where delete does nothing, or with a widget
    // whose init failed and which was not yet autoreleased.
    delete text;
    return nullptr;
}

Text* Text::create(const std::string& textContent, const std::string& fontName, float fontSize) {
    auto* text = new (std::nothrow) Text();
    if (text != nullptr && text->init(textContent, fontName, fontSize)) {
        text->autorelease();
        return text;
    }
    delete text;
    return nullptr;
}

std::string Text::getDescription() const {
    return "Label";
}

bool Text::init() {
    return Widget::init();
}

bool Text::init(const std::string& text, const std::string& fontName, float fontSize) {
    if (!Widget::init()) {
        return false;
    }
    // The name goes first because it settles the font kind that setFontSize passes on. It is
    // applied at the stored default size of 10, then the requested size replaces that.
    setFontName(fontName);
    setFontSize(fontSize);
    setString(text);
    return true;
}

void Text::initRenderer() {
    _labelRenderer = Label::create();
    addProtectedChildWithTag(_labelRenderer, kRendererZOrder, kRendererTag);
}

void Text::labelChanged() {
    applyContentSize(_labelRenderer->getContentSize());
    _labelRendererAdaptDirty = true;
}

void Text::setString(const std::string& text) {
    if (text == _labelRenderer->getString()) {
        return;
    }
    _labelRenderer->setString(text);
    labelChanged();
}

const std::string& Text::getString() const {
    return _labelRenderer->getString();
}

void Text::setFontName(const std::string& name) {
    // The current kind goes in and the resulting kind is kept, so later size changes address the
    // right sort of font.
    _type = setLabelFontByName(_labelRenderer, name, _fontSize, _type);
    _fontName = name;
    labelChanged();
}

void Text::setFontSize(float size) {
    setLabelFontSize(_labelRenderer, size, _type);
    _fontSize = size;
    labelChanged();
}

void Text::setTextAreaSize(const Size& size) {
    _labelRenderer->setDimensions(size.width, size.height);
    // With ignore size on, the area limits the label's wrapping but is not recorded as the custom
    // size.
    if (!_ignoreSize) {
        _customSize = size;
    }
    labelChanged();
}

const Size& Text::getTextAreaSize() const {
    return _labelRenderer->getDimensions();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    _labelRenderer->setHorizontalAlignment(alignment);
}

TextHAlignment Text::getTextHorizontalAlignment() const {
    return _labelRenderer->getHorizontalAlignment();
}

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    _labelRenderer->setVerticalAlignment(alignment);
}

TextVAlignment Text::getTextVerticalAlignment() const {
    return _labelRenderer->getVerticalAlignment();
}

void Text::setTextColor(const ColorRGBA& color) {
    _labelRenderer->setTextColor(color);
}

const ColorRGBA& Text::getTextColor() const {
    return _labelRenderer->getTextColor();
}

void Text::enableShadow(const ColorRGBA& shadowColor, const Size& offset, int blurRadius) {
    _labelRenderer->enableShadow(shadowColor, offset, blurRadius);
}

void Text::enableOutline(const ColorRGBA& outlineColor, int outlineSize) {
    _labelRenderer->enableOutline(outlineColor, outlineSize);
    labelChanged();
}

Size Text::getAutoRenderSize() {
    Size size = _labelRenderer->getContentSize();
    if (!_ignoreSize) {
        // Zero dimensions lift the wrapping, so the label reports its natural size. The content
        // size is then put back as the dimensions, the same values labelScaleChangedWithSize uses.
        _labelRenderer->setDimensions(0.0f, 0.0f);
        size = _labelRenderer->getContentSize();
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
    }
    return size;
}

Node* Text::getVirtualRenderer() {
    return _labelRenderer;
}

Size Text::getVirtualRendererSize() const {
    return _labelRenderer->getContentSize();
}

void Text::onPressStateChangedToNormal() {
    if (_touchScaleChangeEnabled) {
        _labelRenderer->setScaleXY(_normalScaleValueX, _normalScaleValueY);
    }
}

void Text::onPressStateChangedToPressed() {
    if (_touchScaleChangeEnabled) {
        // The offset is added to each axis, not multiplied: fitted scales of 1 and 1.25 become 1.5
        // and 1.75. Returning to normal restores the remembered values.
        _labelRenderer->setScaleXY(_normalScaleValueX + _onSelectedScaleOffset,
                                   _normalScaleValueY + _onSelectedScaleOffset);
    }
}

void Text::onSizeChanged() {
    Widget::onSizeChanged();
    _labelRendererAdaptDirty = true;
}

void Text::adaptRenderers() {
    if (_labelRendererAdaptDirty) {
        labelScaleChangedWithSize();
        _labelRendererAdaptDirty = false;
    }
}

// With ignore size on, the label keeps scale 1. Otherwise it wraps to the content size first and
// is measured after that, and the remaining difference becomes a scale per axis: content of 200 by
// 50 over a label of 100 by 40 gives 2 and 1.25.
void Text::labelScaleChangedWithSize() {
    if (_ignoreSize) {
        _labelRenderer->setScale(1.0f);
        _normalScaleValueX = _normalScaleValueY = 1.0f;
    } else {
        _labelRenderer->setDimensions(_contentSize.width, _contentSize.height);
        const Size& textSize = _labelRenderer->getContentSize();
        // An empty label has no extent to divide by, so it gets scale 1 and its position is left
        // alone.
        if (textSize.width <= 0.0f || textSize.height <= 0.0f) {
            _labelRenderer->setScale(1.0f);
            return;
        }
        _normalScaleValueX = _contentSize.width / textSize.width;
        _normalScaleValueY = _contentSize.height / textSize.height;
        _labelRenderer->setScaleXY(_normalScaleValueX, _normalScaleValueY);
    }
    _labelRenderer->setPositionXY(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

Widget* Text::createCloneInstance() {
    return Text::create();
}

void Text::copySpecialProperties(Widget* model) {
    auto* text = dynamic_cast<Text*>(model);
    if (text == nullptr) {
        return;
    }
    // Name before size, as in init. The content size comes last because the setters before it
    // resize the widget through labelChanged.
    setFontName(text->_fontName);
    setFontSize(text->_fontSize);
    setTextColor(text->getTextColor());
    setString(text->getString());
    setTouchScaleChangeEnabled(text->_touchScaleChangeEnabled);
    setTextHorizontalAlignment(text->getTextHorizontalAlignment());
    setTextVerticalAlignment(text->getTextVerticalAlignment());
    setTextAreaSize(text->getTextAreaSize());
    setContentSize(text->getContentSize());
}

} // namespace tessel::ui
