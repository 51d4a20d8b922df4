// The widget for typed text. A touch on it gives it the keyboard, a touch elsewhere takes it away; it
// limits the length, can mask the text, and reports attach, detach, insert and delete on the frame
// after they happen, in that order.
#pragma once

#include <functional>
#include <string>

#include "base/Types.h"
#include "math/Size.h"
#include "platform/TextAlignment.h"
#include "ui/TextFont.h"
#include "ui/Widget.h"

namespace tessel::ui {

class UITSTextField;

class TextField : public Widget {
public:
    enum class EventType { ATTACH_WITH_IME = 0, DETACH_WITH_IME = 1, INSERT_TEXT = 2, DELETE_BACKWARD = 3 };
    using TextFieldCallback = std::function<void(Ref* sender, EventType type)>;
    /// The older listener form: a member function called on a target that is not retained.
    using SEL_TextFieldEvent = void (Ref::*)(Ref* sender, EventType type);

    /// A new autoreleased field showing "input words here"; null when init fails.
    static TextField* create();
    /// The same with its placeholder and font.
    static TextField* create(const std::string& placeholder, const std::string& fontName, int fontSize);

    /// "TextField".
    std::string getDescription() const override;
    bool init() override;
    void onEnter() override;
    /// Reports what the keyboard did since the last frame.
    void update(float dt) override;

    /// Cut to the maximum length; ill-formed UTF-8 is refused with a log line.
    void setString(const std::string& text);
    const std::string& getString() const;
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const;
    void setPlaceHolderColor(const ColorRGBA& color);
    /// An existing file becomes a TTF font at the stored size; any other name a system font.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(int size);
    int getFontSize() const { return _fontSize; }
    void setTextHorizontalAlignment(TextHAlignment alignment);
    void setTextVerticalAlignment(TextVAlignment alignment);

    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled() const;
    /// UTF-8 characters; the current text is cut to it.
    void setMaxLength(int length);
    int getMaxLength() const;
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled() const;
    /// The mask takes only one printable byte other than space; the widget keeps the text it was given.
    void setPasswordStyleText(const std::string& styleText);
    const std::string& getPasswordStyleText() const { return _passwordStyleText; }

    /// A touch rectangle of its own, used once the touch area is enabled.
    void setTouchSize(const Size& size);
    Size getTouchSize() const { return Size(_touchWidth, _touchHeight); }
    void setTouchAreaEnabled(bool enabled) { _useTouchArea = enabled; }

    /// Replaces the typed callback; an empty function clears it.
    void addEventListener(const TextFieldCallback& callback) { _eventCallbackTyped = callback; }
    void addEventListenerTextField(Ref* target, SEL_TextFieldEvent selector);

    bool hitTest(const Vec2& point, const Camera* camera, Vec3* outHitPoint) const override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    /// A touch that began outside the field takes the keyboard away.
    virtual void onTouchOutside();
    /// The text's own size, measured without the wrapping area when ignore size is off.
    virtual Size getAutoRenderSize();

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    UITSTextField* getTextFieldRenderer() const { return _textFieldRenderer; }

protected:
    TextField() = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

private:
    void rendererChanged();
    void dispatchEvent(EventType type);

    UITSTextField* _textFieldRenderer = nullptr;
    float _touchWidth = 0.0f;
    float _touchHeight = 0.0f;
    bool _useTouchArea = false;
    Ref* _textFieldEventListener = nullptr;
    SEL_TextFieldEvent _textFieldEventSelector = nullptr;
    TextFieldCallback _eventCallbackTyped;
    std::string _passwordStyleText;
    bool _textFieldRendererAdaptDirty = true;
    std::string _fontName = "Thonburi";
    int _fontSize = 10;
    TextFontKind _fontType = TextFontKind::SYSTEM;
};

} // namespace tessel::ui
