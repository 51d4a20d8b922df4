/*
 * Filters what the keyboard types before the base text field stores it, and repaints the label as
 * a mask in password mode. Input is checked as UTF-8, cut to the room left and passed to
 * TextFieldTTF; the delegate methods of the same object then raise flags that stay up until the
 * owning widget clears them. The stored text and the shown text differ in password mode, so each
 * edit that leaves characters must be followed by a new mask.
 */
#include "ui/UITSTextField.h"

#include <cstdint>
#include <new>

#include "base/Log.h"
#include "base/StringUtils.h"
#include "ui/Helper.h"

namespace tessel::ui {

UITSTextField* UITSTextField::create(const std::string& placeholder, const std::string& fontName,
                                     float fontSize) {
    auto* field = new (std::nothrow) UITSTextField();
    if (field == nullptr) {
        return nullptr;
    }
    if (!field->initWithPlaceHolder("", fontName, fontSize)) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    if (!placeholder.empty()) {
        field->setPlaceHolder(placeholder);
    }
    return field;
}

void UITSTextField::onEnter() {
    TextFieldTTF::onEnter();
    // Until this runs the object is not its own delegate, so the flag-raising methods below are
    // not reached through it.
    setDelegate(this);
}

void UITSTextField::insertText(const char* text, size_t byteLength) {
    if (text == nullptr) {
        return;
    }
    // The keyboard hands over a length; the bytes need not end in a zero.
    std::string input(text, byteLength);
    TS_FAIL_IF(!StringUtils::isLegalUtf8(input), ,
               "text field: typed text of %zu bytes is not UTF-8, not inserted", byteLength);
    // A lone newline skips the limit, so it still reaches the base class when the field is full.
    if (input != "\n" && _maxLengthEnabled) {
        const int current = StringUtils::utf8CharacterCount(getString());
        if (current >= _maxLength) {
            if (_passwordEnabled) {
                setPasswordText(getString());
            }
            return;
        }
        const int inserted = StringUtils::utf8CharacterCount(input);
        if (current + inserted > _maxLength) {
            // With a limit of 5 and 3 characters present, typing 4 inserts the first 2. The
            // difference is positive here, because a full field has already returned.
            input = Helper::getSubStringOfUTF8String(input, 0, size_t(_maxLength - current));
        }
    }
    TextFieldTTF::insertText(input.c_str(), input.size());
    // With no characters left the mask would be an empty string and would replace whatever the
    // base class shows for an empty field.
    if (_passwordEnabled && getCharCount() > 0) {
        setPasswordText(getString());
    }
}

void UITSTextField::deleteBackward() {
    TextFieldTTF::deleteBackward();
    if (_passwordEnabled && getCharCount() > 0) {
        setPasswordText(getString());
    }
}

bool UITSTextField::onTextFieldAttachWithIME(TextFieldTTF*) {
    _attachWithIME = true;
    return false;
}

bool UITSTextField::onTextFieldDetachWithIME(TextFieldTTF*) {
    _detachWithIME = true;
    return false;
}

bool UITSTextField::onTextFieldInsertText(TextFieldTTF*, const char* text, size_t byteLength) {
    // A lone newline raises no insert flag, so the widget reports no INSERT_TEXT for it.
    if (byteLength == 1 && text[0] == '\n') {
        return false;
    }
    _insertText = true;
    return _maxLengthEnabled && StringUtils::utf8CharacterCount(getString()) >= _maxLength;
}

bool UITSTextField::onTextFieldDeleteBackward(TextFieldTTF*, const char*, size_t) {
    _deleteBackward = true;
    return false;
}

void UITSTextField::setPasswordStyleText(const std::string& styleText) {
    if (styleText.size() != 1) {
        return;
    }
    const auto value = static_cast<unsigned char>(styleText[0]);
    if (value < 33 || value > 126) {
        return;
    }
    _passwordStyleText = styleText;
}

void UITSTextField::setPasswordText(const std::string& text) {
    int count = StringUtils::utf8CharacterCount(text);
    if (_maxLengthEnabled && count > _maxLength) {
        count = _maxLength;
    }
    std::string mask;
    for (int i = 0; i < count; ++i) {
        mask += _passwordStyleText;
    }
    // Calls the Label version directly, so only the shown string changes. "añb" is 3 characters in
    // 4 bytes and shows as "***"; a negative limit gives an empty mask.
    Label::setString(mask);
}

} // namespace tessel::ui
