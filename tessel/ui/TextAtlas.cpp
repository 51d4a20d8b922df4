/*
 * Draws a string from a character map through one label. setProperty and setString update the
 * label, pass its size to applyContentSize and mark the fit as stale; adaptRenderers then lets
 * fitLabelToSize do the fitting. The widget also keeps the map's settings itself, so that a clone
 * can be built by replaying them through setProperty.
 */
#include "ui/TextAtlas.h"

#include <new>

#include "2d/Label.h"
#include "base/ObjectFactory.h"
#include "ui/TextLabelFit.h"

namespace tessel::ui {

namespace {

Ref* createTextAtlas() {
    return TextAtlas::create();
}
const ObjectFactory::TypeEntry s_textAtlasType("TextAtlas", &createTextAtlas);
} // namespace

TextAtlas* TextAtlas::create() {
    auto* widget = new (std::nothrow) TextAtlas();
    if (widget != nullptr && widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

TextAtlas* TextAtlas::create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap) {
    TextAtlas* widget = create();
    // The widget from create is already autoreleased, so nothing here has to delete it.
    if (widget != nullptr) {
        widget->setProperty(stringValue, charMapFile, itemWidth, itemHeight, startCharMap);
    }
    return widget;
}

std::string TextAtlas::getDescription() const {
    return "TextAtlas";
}

void TextAtlas::initRenderer() {
    _labelAtlasRenderer = Label::create();
    _labelAtlasRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChildWithTag(_labelAtlasRenderer, kRendererZOrder, kRendererTag);
}

void TextAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap) {
    // All five arguments are stored because copySpecialProperties reads them back from the model.
    _stringValue = stringValue;
    _charMapFileName = charMapFile;
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _startCharMap = startCharMap;
    // The character code of the first cell: "0" gives 48, and further characters are ignored. The
    // explicit signed cast gives the same result whether plain char is signed or not on the
    // platform.
    const int first = startCharMap.empty() ? 0 : int(static_cast<signed char>(startCharMap[0]));
    _labelAtlasRenderer->setCharMap(charMapFile, itemWidth, itemHeight, first);
    _labelAtlasRenderer->setString(stringValue);
    // Measured after both the map and the string are set, since the size depends on the cells as
    // well as the text.
    applyContentSize(_labelAtlasRenderer->getContentSize());
    _labelAtlasRendererAdaptDirty = true;
}

void TextAtlas::setString(const std::string& text) {
    // Compared with what the label holds; equal text skips the resize and the refit.
    if (text == _labelAtlasRenderer->getString()) {
        return;
    }
    _stringValue = text;
    _labelAtlasRenderer->setString(text);
    applyContentSize(_labelAtlasRenderer->getContentSize());
    _labelAtlasRendererAdaptDirty = true;
}

const std::string& TextAtlas::getString() const {
    return _labelAtlasRenderer->getString();
}

Node* TextAtlas::getVirtualRenderer() {
    return _labelAtlasRenderer;
}

Size TextAtlas::getVirtualRendererSize() const {
    return _labelAtlasRenderer->getContentSize();
}

void TextAtlas::onSizeChanged() {
    Widget::onSizeChanged();
    _labelAtlasRendererAdaptDirty = true;
}

void TextAtlas::adaptRenderers() {
    if (_labelAtlasRendererAdaptDirty) {
        fitLabelToSize(_labelAtlasRenderer, _contentSize, _ignoreSize);
        _labelAtlasRendererAdaptDirty = false;
    }
}

Widget* TextAtlas::createCloneInstance() {
    return TextAtlas::create();
}

// A model of another type copies nothing. One setProperty call carries over map and text together,
// so the clone is measured once with both in place.
void TextAtlas::copySpecialProperties(Widget* model) {
    auto* other = dynamic_cast<TextAtlas*>(model);
    if (other == nullptr) {
        return;
    }
    setProperty(other->_stringValue, other->_charMapFileName, other->_itemWidth, other->_itemHeight,
                other->_startCharMap);
}

} // namespace tessel::ui
