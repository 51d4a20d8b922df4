/*
 * Draws text in a bitmap font through one label. The widget keeps its own copy of the string,
 * because text may be set before a font and has to survive a font change. Until setFntFile has
 * been given a name, setString stores and forwards the text without resizing; afterwards both
 * setters resize the widget and mark the fit as stale for adaptRenderers.
 */
#include "ui/TextBMFont.h"

#include <new>

#include "2d/Label.h"
#include "base/ObjectFactory.h"
#include "ui/TextLabelFit.h"

namespace tessel::ui {

namespace {

Ref* createTextBMFont() {
    return TextBMFont::create();
}
const ObjectFactory::TypeEntry s_textBMFontType("TextBMFont", &createTextBMFont);
} // namespace

TextBMFont* TextBMFont::create() {
    auto* widget = new (std::nothrow) TextBMFont();
    if (widget != nullptr && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fontFile) {
    TextBMFont* widget = create();
    if (widget != nullptr) {
        // Font first, so that setString already finds the font flag set and sizes the widget to
        // the text.
        widget->setFntFile(fontFile);
        widget->setString(text);
    }
    return widget;
}

std::string TextBMFont::getDescription() const {
    return "TextBMFont";
}

void TextBMFont::initRenderer() {
    _labelBMFontRenderer = Label::create();
    addProtectedChildWithTag(_labelBMFontRenderer, kRendererZOrder, kRendererTag);
}

void TextBMFont::setFntFile(const std::string& fileName) {
    if (fileName.empty()) {
        return;
    }
    _fntFileName = fileName;
    _labelBMFontRenderer->setBMFontFilePath(fileName);
    // A failed font leaves an empty label: the widget's string goes back on it.
    if (_labelBMFontRenderer->getString() != _stringValue) {
        _labelBMFontRenderer->setString(_stringValue);
    }
    // Set for every non-empty name, whether or not the label could load the file.
    _fntFileHasInit = true;
    applyContentSize(_labelBMFontRenderer->getContentSize());
    _labelBMFontRendererAdaptDirty = true;
}

void TextBMFont::setString(const std::string& text) {
    if (text == _labelBMFontRenderer->getString()) {
        return;
    }
    // Stored before the font check below, so setFntFile can put the text back on the label later.
    _stringValue = text;
    _labelBMFontRenderer->setString(text);
    // Without a font name the content size stays as it is; setFntFile measures the label when one
    // arrives.
    if (!_fntFileHasInit) {
        return;
    }
    applyContentSize(_labelBMFontRenderer->getContentSize());
    _labelBMFontRendererAdaptDirty = true;
}

Node* TextBMFont::getVirtualRenderer() {
    return _labelBMFontRenderer;
}

Size TextBMFont::getVirtualRendererSize() const {
    return _labelBMFontRenderer->getContentSize();
}

void TextBMFont::onSizeChanged() {
    Widget::onSizeChanged();
    _labelBMFontRendererAdaptDirty = true;
}

void TextBMFont::adaptRenderers() {
    if (_labelBMFontRendererAdaptDirty) {
        fitLabelToSize(_labelBMFontRenderer, _contentSize, _ignoreSize);
        _labelBMFontRendererAdaptDirty = false;
    }
}

Widget* TextBMFont::createCloneInstance() {
    return TextBMFont::create();
}

void TextBMFont::copySpecialProperties(Widget* model) {
    auto* other = dynamic_cast<TextBMFont*>(model);
    if (other == nullptr) {
        return;
    }
    // A model without a font passes an empty name, which setFntFile ignores, so the clone takes
    // over the text and stays unsized too. With a font, this order lets setString measure in it.
    setFntFile(other->_fntFileName);
    setString(other->_stringValue);
}

} // namespace tessel::ui
