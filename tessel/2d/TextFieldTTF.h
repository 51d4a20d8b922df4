// A label that takes keyboard text: it shows a grey placeholder while empty, appends typed text, removes
// the last UTF-8 character on delete, can show bullets instead of the text, and lets a delegate veto each
// step. Attaching opens the platform keyboard and detaching (or a return key) closes it.
#pragma once

#include <cstddef>
#include <string>

#include "2d/Label.h"
#include "base/IMEDelegate.h"

namespace tessel {

class TextFieldTTF;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    /// Each returns true to refuse the step.
    virtual bool onTextFieldAttachWithIME(TextFieldTTF* sender) {
        (void)sender;
        return false;
    }
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* sender) {
        (void)sender;
        return false;
    }
    virtual bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t byteLength) {
        (void)sender;
        (void)text;
        (void)byteLength;
        return false;
    }
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* deleted, size_t byteLength) {
        (void)sender;
        (void)deleted;
        (void)byteLength;
        return false;
    }
    /// True skips drawing the field.
    virtual bool onVisit(TextFieldTTF* sender, Renderer* renderer, const Mat4& transform, uint32_t flags) {
        (void)sender;
        (void)renderer;
        (void)transform;
        (void)flags;
        return false;
    }
};

class TextFieldTTF : public Label, public IMEDelegate {
public:
    /// "•", shown once per character with secure text entry.
    static constexpr const char* kBullet = "\xe2\x80\xa2";

    /// An autoreleased field in the system font showing the placeholder; null when out of memory.
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                  float fontSize);
    /// Closes the platform keyboard when this field owns it, so the host's text input stops too.
    ~TextFieldTTF() override;

    bool initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize);

    TextFieldDelegate* getDelegate() const { return _delegate; }
    void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }
    /// UTF-8 characters of the input text.
    int getCharCount() const { return _charCount; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    /// The input text (an empty one shows the placeholder).
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _inputText; }
    /// The colour of the input text.
    void setTextColor(const ColorRGBA& color) override;

    bool attachWithIME() override;
    bool detachWithIME() override;
    const ColorRGBA& getColorSpaceHolder() const { return _colorSpaceHolder; }
    void setColorSpaceHolder(const ColorRGB& color);
    void setColorSpaceHolder(const ColorRGBA& color);
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return _placeHolder; }
    void setSecureTextEntry(bool value);
    bool isSecureTextEntry() const { return _secureTextEntry; }

    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    /// Appends the text up to its first newline; a newline then detaches unless the delegate refuses.
    void insertText(const char* text, size_t byteLength) override;
    /// Removes the last UTF-8 character.
    void deleteBackward() override;
    const std::string& getContentText() override { return _inputText; }

protected:
    TextFieldTTF() = default;

private:
    void showPlaceHolder();

    TextFieldDelegate* _delegate = nullptr;
    int _charCount = 0;
    std::string _inputText;
    std::string _placeHolder;
    ColorRGBA _colorSpaceHolder{127, 127, 127, 255};
    ColorRGBA _colorText{255, 255, 255, 255};
    bool _secureTextEntry = false;
};

} // namespace tessel
