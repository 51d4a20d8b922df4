/*
 * Puts an editable label inside a widget and turns touches into keyboard focus. A touch that hits
 * attaches the label to the input method and one that misses detaches it; the label raises flags
 * as typing happens, and update reads them when it next runs, dispatches the events and clears the
 * flags. The setters for text, font and placeholder act on the label and finish in
 * rendererChanged, which resizes the widget and marks the layout dirty for adaptRenderers to
 * settle before drawing. The label is made during init, so the setters need an initialised field.
 */
#include "ui/TextField.h"

#include <cstdint>
#include <new>

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/StringUtils.h"
#include "ui/Helper.h"
#include "ui/UITSTextField.h"

namespace tessel::ui {

namespace {

Ref* createTextField() {
    return TextField::create();
}
// Its constructor runs during static initialisation and receives the type name together with the
// function that makes a field.
const ObjectFactory::TypeEntry s_textFieldType("TextField", &createTextField);

} // namespace

TextField* TextField::create() {
    auto* field = new (std::nothrow) TextField();
    if (field != nullptr && field->init()) {
        field->autorelease();
        return field;
    }
    delete field;
    return nullptr;
}

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, int fontSize) {
    TextField* field = create();
    if (field != nullptr) {
        // The name goes first and is applied at the stored default size; setFontSize then brings
        // whichever font was chosen to the requested size.
        field->setPlaceHolder(placeholder);
        field->setFontName(fontName);
        field->setFontSize(fontSize);
    }
    return field;
}

std::string TextField::getDescription() const {
    return "TextField";
}

bool TextField::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

// Runs from Widget::init, before setIgnoreSize asks getVirtualRendererSize for the label's size.
// The pointer kept here holds no reference of its own: the label is autoreleased and relies on its
// place as a protected child.
void TextField::initRenderer() {
    _textFieldRenderer = UITSTextField::create("input words here", "Thonburi", 20);
    if (_textFieldRenderer != nullptr) {
        addProtectedChildWithTag(_textFieldRenderer, kRendererZOrder, kRendererTag);
    }
}

void TextField::onEnter() {
    Widget::onEnter();
    // Widget::onExit unschedules the update, so it has to be scheduled on every entry; without it
    // the label's flags would be raised but not reported.
    scheduleUpdate();
}

void TextField::rendererChanged() {
    // Set by hand because applyContentSize may ask for the size the widget already has;
    // setContentSize then returns early and onSizeChanged does not mark the layout.
    _textFieldRendererAdaptDirty = true;
    applyContentSize(_textFieldRenderer->getContentSize());
}

// --- Text ------------------------------------------------------------------------------------------------

void TextField::setString(const std::string& text) {
    TS_FAIL_IF(!StringUtils::isLegalUtf8(text), ,
               "text field: a text of %zu bytes that is not UTF-8, not set", text.size());
    // The copy matters: setMaxLength and setPasswordStyleText pass in the label's own string by
    // reference, and the password branch empties that string before inserting the text again.
    std::string value = text;
    if (_textFieldRenderer->isMaxLengthEnabled()) {
        const int maxLength = _textFieldRenderer->getMaxLength();
        if (StringUtils::utf8CharacterCount(value) > maxLength) {
            // Counts characters, not bytes: with a limit of 3, "héllo" (5 characters in 6 bytes)
            // becomes "hél" (4 bytes). A negative limit is taken as 0, since casting it to size_t
            // would give a huge count.
            value = Helper::getSubStringOfUTF8String(value, 0, size_t(maxLength < 0 ? 0 : maxLength));
        }
    }
    if (_textFieldRenderer->isPasswordEnabled()) {
        _textFieldRenderer->setPasswordText(value);
        // Emptied first so that insertText adds to nothing and its length check starts from 0
        // characters. insertText also draws the mask again once the text is in.
        _textFieldRenderer->setString("");
        _textFieldRenderer->insertText(value.c_str(), value.size());
    } else {
        _textFieldRenderer->setString(value);
    }
    rendererChanged();
}

const std::string& TextField::getString() const {
    return _textFieldRenderer->getString();
}

void TextField::setPlaceHolder(const std::string& text) {
    _textFieldRenderer->setPlaceHolder(text);
    rendererChanged();
}

const std::string& TextField::getPlaceHolder() const {
    return _textFieldRenderer->getPlaceHolder();
}

void TextField::setPlaceHolderColor(const ColorRGBA& color) {
    _textFieldRenderer->setColorSpaceHolder(color);
}

void TextField::setFontName(const std::string& name) {
    // The previous kind tells setLabelFontByName whether the label is leaving a TTF file; the kind
    // it returns decides how setFontSize applies later sizes. The name is stored as given, even
    // when the file turned out not to be a font.
    _fontType = setLabelFontByName(_textFieldRenderer, name, float(_fontSize), _fontType);
    _fontName = name;
    rendererChanged();
}

void TextField::setFontSize(int size) {
    setLabelFontSize(_textFieldRenderer, float(size), _fontType);
    _fontSize = size;
    rendererChanged();
}

void TextField::setTextHorizontalAlignment(TextHAlignment alignment) {
    _textFieldRenderer->setHorizontalAlignment(alignment);
}

void TextField::setTextVerticalAlignment(TextVAlignment alignment) {
    _textFieldRenderer->setVerticalAlignment(alignment);
}

// Switches the limit only; text already present is cut the next time it passes through setString.
void TextField::setMaxLengthEnabled(bool enabled) {
    _textFieldRenderer->setMaxLengthEnabled(enabled);
}

bool TextField::isMaxLengthEnabled() const {
    return _textFieldRenderer->isMaxLengthEnabled();
}

void TextField::setMaxLength(int length) {
    _textFieldRenderer->setMaxLength(length);
    // Sets the current text again so that it is cut to the new length, which happens only while
    // the limit is enabled.
    setString(getString());
}

int TextField::getMaxLength() const {
    return _textFieldRenderer->getMaxLength();
}

// Flips the flag only; the look changes when the text is next set or edited.
void TextField::setPasswordEnabled(bool enabled) {
    _textFieldRenderer->setPasswordEnabled(enabled);
}

bool TextField::isPasswordEnabled() const {
    return _textFieldRenderer->isPasswordEnabled();
}

void TextField::setPasswordStyleText(const std::string& styleText) {
    _textFieldRenderer->setPasswordStyleText(styleText);
    _passwordStyleText = styleText;
    // Setting the text again redraws the mask with the new character when password mode is on.
    setString(getString());
}

// --- Touch -----------------------------------------------------------------------------------------------

void TextField::setTouchSize(const Size& size) {
    _touchWidth = size.width;
    _touchHeight = size.height;
}

bool TextField::hitTest(const Vec2& point, const Camera* camera, Vec3* outHitPoint) const {
    if (!_useTouchArea) {
        return Widget::hitTest(point, camera, outHitPoint);
    }
    // Places the touch rectangle so that the anchor falls at the same fraction of it as of the
    // widget. With content 200 x 50, touch size 300 x 100 and anchor (0.5, 0.5) the origin is
    // (-50, -25), which gives 50 extra on the left and right and 25 above and below.
    const Rect area(_anchorPoint.x * (_contentSize.width - _touchWidth),
                    _anchorPoint.y * (_contentSize.height - _touchHeight), _touchWidth, _touchHeight);
    return isScreenPointInRect(point, camera, getWorldToNodeTransform(), area, outHitPoint);
}

bool TextField::onTouchBegan(Touch* touch, Event* event) {
    const bool claimed = Widget::onTouchBegan(touch, event);
    // Widget::onTouchBegan has just refreshed _hitted. A miss is not claimed, but it still takes
    // the keyboard away from this field.
    if (_hitted) {
        _textFieldRenderer->attachWithIME();
    } else {
        onTouchOutside();
    }
    return claimed;
}

void TextField::onTouchOutside() {
    _textFieldRenderer->detachWithIME();
}

void TextField::addEventListenerTextField(Ref* target, SEL_TextFieldEvent selector) {
    _textFieldEventListener = target;
    _textFieldEventSelector = selector;
}

// --- Events ----------------------------------------------------------------------------------------------

void TextField::update(float) {
    // The flags are reported in a fixed order, detach, attach, delete, insert, whatever order they
    // were raised in. Several edits of one kind between two updates give a single event.
    if (_textFieldRenderer->getDetachWithIME()) {
        dispatchEvent(EventType::DETACH_WITH_IME);
        _textFieldRenderer->setDetachWithIME(false);
    }
    if (_textFieldRenderer->getAttachWithIME()) {
        dispatchEvent(EventType::ATTACH_WITH_IME);
        _textFieldRenderer->setAttachWithIME(false);
    }
    if (_textFieldRenderer->getDeleteBackward()) {
        // The size is refreshed before the event goes out, so that a callback reading it sees the
        // edited text's size.
        rendererChanged();
        dispatchEvent(EventType::DELETE_BACKWARD);
        _textFieldRenderer->setDeleteBackward(false);
    }
    if (_textFieldRenderer->getInsertText()) {
        rendererChanged();
        dispatchEvent(EventType::INSERT_TEXT);
        _textFieldRenderer->setInsertText(false);
    }
}

// One event can reach three listeners: the target with its member function, then the typed
// callback, then the untyped one, which gets the enum value as an int (INSERT_TEXT arrives as 2).
void TextField::dispatchEvent(EventType type) {
    retain(); // the callbacks may remove the field
    if (_textFieldEventListener != nullptr && _textFieldEventSelector != nullptr) {
        (_textFieldEventListener->*_textFieldEventSelector)(this, type);
    }
    if (_eventCallbackTyped) {
        _eventCallbackTyped(this, type);
    }
    if (_eventCallback) {
        _eventCallback(this, int(type));
    }
    release();
}

// --- Sizes -----------------------------------------------------------------------------------------------

Size TextField::getAutoRenderSize() {
    Size size = _textFieldRenderer->getContentSize();
    if (!_ignoreSize) {
        // Dimensions of 0 lift the wrapping area for the measurement; the widget's size is put
        // back at once, so the label's layout is the same afterwards.
        _textFieldRenderer->setDimensions(0.0f, 0.0f);
        size = _textFieldRenderer->getContentSize();
        _textFieldRenderer->setDimensions(_contentSize.width, _contentSize.height);
    }
    return size;
}

Node* TextField::getVirtualRenderer() {
    return _textFieldRenderer;
}

Size TextField::getVirtualRendererSize() const {
    return _textFieldRenderer->getContentSize();
}

void TextField::onSizeChanged() {
    Widget::onSizeChanged();
    _textFieldRendererAdaptDirty = true;
}

// Called by Widget::visit before each drawing of a visible widget, so many changes between two
// frames cost one layout. With ignore size on, the label keeps its own dimensions and is only
// centred.
void TextField::adaptRenderers() {
    if (!_textFieldRendererAdaptDirty) {
        return;
    }
    if (!_ignoreSize) {
        _textFieldRenderer->setDimensions(_contentSize.width, _contentSize.height);
    }
    _textFieldRenderer->setPositionXY(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    _textFieldRendererAdaptDirty = false;
}

// --- Cloning ---------------------------------------------------------------------------------------------

Widget* TextField::createCloneInstance() {
    return TextField::create();
}

void TextField::copySpecialProperties(Widget* model) {
    auto* other = dynamic_cast<TextField*>(model);
    if (other == nullptr) {
        return;
    }
    // The whole text goes in first; the limit is copied below and the text is then set again to be
    // cut by it.
    setString(other->getString());
    setPlaceHolder(other->getPlaceHolder());
    // Size before name, because setFontName builds a TTF font at the stored _fontSize.
    setFontSize(other->_fontSize);
    setFontName(other->_fontName);
    UITSTextField* source = other->_textFieldRenderer;
    _textFieldRenderer->setMaxLengthEnabled(source->isMaxLengthEnabled());
    _textFieldRenderer->setMaxLength(source->getMaxLength());
    setString(getString());
    // Enabled before the mask character is copied, so that the setString inside
    // setPasswordStyleText already draws the masked text.
    _textFieldRenderer->setPasswordEnabled(source->isPasswordEnabled());
    setPasswordStyleText(other->_passwordStyleText);
    // Copied after the last setString, so the clone ends with the source's pending events and not
    // with flags its own setup may have raised.
    _textFieldRenderer->setAttachWithIME(source->getAttachWithIME());
    _textFieldRenderer->setDetachWithIME(source->getDetachWithIME());
    _textFieldRenderer->setInsertText(source->getInsertText());
    _textFieldRenderer->setDeleteBackward(source->getDeleteBackward());
    _eventCallbackTyped = other->_eventCallbackTyped;
    _eventCallback = other->_eventCallback;
    _textFieldEventListener = other->_textFieldEventListener;
    _textFieldEventSelector = other->_textFieldEventSelector;
}

} // namespace tessel::ui
