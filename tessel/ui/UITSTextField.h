// The editable label inside the text field widget: a TextFieldTTF that is its own delegate, limits its
// text to a number of UTF-8 characters, can show one mask character per character, and only raises
// flags for the widget to report on its next frame.
#pragma once

#include <cstddef>
#include <string>

#include "2d/TextFieldTTF.h"

namespace tessel::ui {

class UITSTextField : public TextFieldTTF, public TextFieldDelegate {
public:
    /// An autoreleased field in the font showing the placeholder; null when out of memory.
    static UITSTextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);

    /// Becomes its own delegate once in the scene.
    void onEnter() override;

    /// Exactly `byteLength` bytes, cut to the characters still allowed; ill-formed UTF-8 is refused with
    /// a log line.
    void insertText(const char* text, size_t byteLength) override;
    void deleteBackward() override;

    bool onTextFieldAttachWithIME(TextFieldTTF* sender) override;
    bool onTextFieldDetachWithIME(TextFieldTTF* sender) override;
    bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t byteLength) override;
    bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* deleted, size_t byteLength) override;

    void setMaxLengthEnabled(bool enabled) { _maxLengthEnabled = enabled; }
    bool isMaxLengthEnabled() const { return _maxLengthEnabled; }
    /// UTF-8 characters.
    void setMaxLength(int length) { _maxLength = length; }
    int getMaxLength() const { return _maxLength; }
    void setPasswordEnabled(bool enabled) { _passwordEnabled = enabled; }
    bool isPasswordEnabled() const { return _passwordEnabled; }
    /// Taken only when it is one printable byte other than space (33 to 126); else ignored.
    void setPasswordStyleText(const std::string& styleText);
    const std::string& getPasswordStyleText() const { return _passwordStyleText; }
    /// Shows the mask once per character of the text (at most the maximum length); the input stays.
    void setPasswordText(const std::string& text);

    // What happened since the widget last looked; the widget clears them.
    void setAttachWithIME(bool value) { _attachWithIME = value; }
    bool getAttachWithIME() const { return _attachWithIME; }
    void setDetachWithIME(bool value) { _detachWithIME = value; }
    bool getDetachWithIME() const { return _detachWithIME; }
    void setInsertText(bool value) { _insertText = value; }
    bool getInsertText() const { return _insertText; }
    void setDeleteBackward(bool value) { _deleteBackward = value; }
    bool getDeleteBackward() const { return _deleteBackward; }

protected:
    UITSTextField() = default;

private:
    bool _maxLengthEnabled = false;
    int _maxLength = 0;
    bool _passwordEnabled = false;
    std::string _passwordStyleText = "*";
    bool _attachWithIME = false;
    bool _detachWithIME = false;
    bool _insertText = false;
    bool _deleteBackward = false;
};

} // namespace tessel::ui
