/*
 * Implements a label that takes keyboard input and shows a placeholder while it is empty. The real
 * text lives in _inputText; the Label base only holds what is displayed, which may be the
 * placeholder or bullets. Typed text and deletions pass the delegate first, which can claim them
 * by returning true, and then go through setString, which refreshes display, colour and character
 * count together. Attaching to or detaching from the input method also opens or closes the
 * platform keyboard.
 */
#include "2d/TextFieldTTF.h"

#include <cstring>
#include <new>

#include "base/Director.h"
#include "base/IMEDispatcher.h"
#include "platform/GLView.h"

namespace tessel {

namespace {
// Continuation bytes (10xxxxxx) do not start a character.
int countUtf8Characters(const char* text, size_t length) {
    int count = 0;
    for (size_t i = 0; i < length; ++i) {
        // For the two bytes of "é", C3 A9, the first masks to C0 and counts, while the second
        // masks to 80 and is skipped.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

void setKeyboardOpen(bool open) {
    // Asks only for an existing director, so that a field destroyed during shutdown does not
    // create a new one.
    if (Director* director = Director::getInstanceIfExists()) {
        if (GLView* view = director->getOpenGLView()) {
            view->setIMEKeyboardState(open);
        }
    }
}
} // namespace

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder,
                                                     const std::string& fontName, float fontSize) {
    auto* field = new (std::nothrow) TextFieldTTF();
    if (field == nullptr) {
        return nullptr;
    }
    field->initWithPlaceHolder(placeholder, fontName, fontSize);
    field->autorelease();
    return field;
}

TextFieldTTF::~TextFieldTTF() {
    // The dispatcher forgets the owner when the delegate goes; the platform keyboard must go with it.
    if (IMEDispatcher::getInstance()->getKeyboardOwner() == this) {
        setKeyboardOpen(false);
    }
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                       float fontSize) {
    _placeHolder = placeholder;
    setSystemFontName(fontName);
    setSystemFontSize(fontSize);
    // Calls the Label versions directly: this class's own setters would store the placeholder as
    // typed text and its colour as the text colour.
    Label::setTextColor(_colorSpaceHolder);
    Label::setString(_placeHolder);
    return true;
}

bool TextFieldTTF::attachWithIME() {
    const bool attached = IMEDelegate::attachWithIME();
    // The keyboard follows only a successful attach, so a refused one leaves it as it was.
    if (attached) {
        setKeyboardOpen(true);
    }
    return attached;
}

bool TextFieldTTF::detachWithIME() {
    const bool detached = IMEDelegate::detachWithIME();
    if (detached) {
        setKeyboardOpen(false);
    }
    return detached;
}

bool TextFieldTTF::canAttachWithIME() {
    // The delegate's answer is inverted: returning true from its callback forbids the attach, and
    // without a delegate it is allowed. canDetachWithIME works the same way.
    return _delegate == nullptr || !_delegate->onTextFieldAttachWithIME(this);
}

bool TextFieldTTF::canDetachWithIME() {
    return _delegate == nullptr || !_delegate->onTextFieldDetachWithIME(this);
}

void TextFieldTTF::showPlaceHolder() {
    Label::setTextColor(_colorSpaceHolder);
    Label::setString(_placeHolder);
}

void TextFieldTTF::setString(const std::string& text) {
    // Stored before anything is displayed, because the colour setters and setPlaceHolder decide by
    // _inputText whether the placeholder is showing.
    _inputText = text;
    if (_inputText.empty()) {
        showPlaceHolder();
    } else {
        std::string shown;
        if (_secureTextEntry) {
            // One bullet per character: bytes would give a multibyte character several.
            const int characters = countUtf8Characters(_inputText.data(), _inputText.size());
            for (int i = 0; i < characters; ++i) {
                shown += kBullet;
            }
        } else {
            shown = _inputText;
        }
        Label::setTextColor(_colorText);
        Label::setString(shown);
    }
    _charCount = countUtf8Characters(_inputText.data(), _inputText.size());
}

void TextFieldTTF::setTextColor(const ColorRGBA& color) {
    _colorText = color;
    // While the placeholder is showing, the new colour is only remembered; setString applies it
    // once there is text.
    if (!_inputText.empty()) {
        Label::setTextColor(_colorText);
    }
}

void TextFieldTTF::setColorSpaceHolder(const ColorRGB& color) {
    setColorSpaceHolder(ColorRGBA(color.r, color.g, color.b, 255));
}

void TextFieldTTF::setColorSpaceHolder(const ColorRGBA& color) {
    _colorSpaceHolder = color;
    if (_inputText.empty()) {
        Label::setTextColor(_colorSpaceHolder);
    }
}

void TextFieldTTF::setPlaceHolder(const std::string& text) {
    _placeHolder = text;
    if (_inputText.empty()) {
        showPlaceHolder();
    }
}

void TextFieldTTF::setSecureTextEntry(bool value) {
    if (_secureTextEntry != value) {
        _secureTextEntry = value;
        // Runs the unchanged text through setString again to switch the display between bullets
        // and plain characters.
        setString(_inputText);
    }
}

void TextFieldTTF::insertText(const char* text, size_t byteLength) {
    if (text == nullptr) {
        return;
    }
    std::string insert(text, byteLength);
    // Only the part before the first newline is inserted, and whatever follows it is dropped:
    // "ab\ncd" adds "ab", then the newline is handled on its own below.
    const size_t newline = insert.find('\n');
    if (newline != std::string::npos) {
        insert.resize(newline);
    }
    if (!insert.empty()) {
        if (_delegate != nullptr && _delegate->onTextFieldInsertText(this, insert.c_str(), insert.size())) {
            return;
        }
        _charCount += countUtf8Characters(insert.data(), insert.size());
        setString(_inputText + insert);
    }
    if (newline == std::string::npos) {
        return;
    }
    // A newline never enters the text from here: the delegate may claim it, otherwise it ends the
    // input by detaching.
    if (_delegate != nullptr && _delegate->onTextFieldInsertText(this, "\n", 1)) {
        return;
    }
    detachWithIME();
}

void TextFieldTTF::deleteBackward() {
    const size_t length = _inputText.size();
    if (length == 0) {
        return;
    }
    // Widens the deletion back over continuation bytes so that a whole character goes. For "aé"
    // (61 C3 A9) the last byte is a continuation, so the length becomes 2 and stops at C3, leaving
    // "a".
    size_t deleteLength = 1;
    while (deleteLength < length &&
           (static_cast<unsigned char>(_inputText[length - deleteLength]) & 0xC0) == 0x80) {
        ++deleteLength;
    }
    // The delegate gets a pointer into _inputText itself, so the bytes are valid only until the
    // text changes. Returning true keeps the character.
    if (_delegate != nullptr &&
        _delegate->onTextFieldDeleteBackward(this, _inputText.data() + length - deleteLength, deleteLength)) {
        return;
    }
    if (deleteLength >= length) {
        _inputText.clear();
        _charCount = 0;
        showPlaceHolder();
        return;
    }
    setString(_inputText.substr(0, length - deleteLength));
}

void TextFieldTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A delegate returning true takes over the visit, and the label's own is skipped.
    if (_delegate != nullptr && _delegate->onVisit(this, renderer, parentTransform, parentFlags)) {
        return;
    }
    Label::visit(renderer, parentTransform, parentFlags);
}

} // namespace tessel
