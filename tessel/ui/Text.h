// The text widget: one label in a system font or a TrueType font file, with an optional wrapping area,
// alignment, colour, and a grow-while-pressed look.
#pragma once

#include <string>

#include "base/Types.h"
#include "math/Size.h"
#include "platform/TextAlignment.h"
#include "ui/TextFont.h"
#include "ui/Widget.h"

namespace tessel {
class Label;
}

namespace tessel::ui {

class Text : public Widget {
public:
    /// A new autoreleased empty text; null when init fails.
    static Text* create();
    /// The same with its font (an existing file is a TTF font, anything else a system font) and text.
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);

    /// "Label".
    std::string getDescription() const override;
    bool init() override;
    virtual bool init(const std::string& text, const std::string& fontName, float fontSize);

    /// Nothing when the text is the label's; ill-formed UTF-8 is refused by the label (logged).
    void setString(const std::string& text);
    const std::string& getString() const;
    /// An existing file becomes a TTF font at the stored size; any other name a system font.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    TextFontKind getFontKind() const { return _type; }
    /// The area the text wraps in (0: no wrapping on that axis); also the custom size without ignore size.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;
    void setTextColor(const ColorRGBA& color);
    const ColorRGBA& getTextColor() const;
    /// The label's drop shadow (the blur radius is accepted and not drawn); the size stays.
    void enableShadow(const ColorRGBA& shadowColor = ColorRGBA(0, 0, 0, 255),
                      const Size& offset = Size(2, -2), int blurRadius = 0);
    /// The label's outline of the size in pixels; the widget's size follows the outlined text.
    void enableOutline(const ColorRGBA& outlineColor, int outlineSize = 1);
    /// Pressing adds 0.5 to the label's fitted scale.
    void setTouchScaleChangeEnabled(bool enabled) { _touchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }

    /// The label's own size, measured without the wrapping area when ignore size is off.
    virtual Size getAutoRenderSize();
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    Label* getLabelRenderer() const { return _labelRenderer; }

protected:
    Text() = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override {}
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    /// The label changed what it shows: the content size follows it and the label is refitted.
    void labelChanged();

private:
    void labelScaleChangedWithSize();

    bool _touchScaleChangeEnabled = false;
    float _normalScaleValueX = 1.0f;
    float _normalScaleValueY = 1.0f;
    std::string _fontName = "Thonburi";
    float _fontSize = 10.0f;
    float _onSelectedScaleOffset = 0.5f;
    Label* _labelRenderer = nullptr;
    bool _labelRendererAdaptDirty = true;
    TextFontKind _type = TextFontKind::SYSTEM;
};

} // namespace tessel::ui
