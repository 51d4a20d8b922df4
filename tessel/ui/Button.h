// The push button: normal, pressed and disabled images in three nine-slice sprites (plain stretched
// sprites until nine-slice is switched on) and an optional title label. It draws the looks the widget
// base drives: a swap to the pressed image or a zoom while held, and a grey normal image when disabled
// without a disabled image. Touches and clicks are the widget base's.
#pragma once

#include <string>

#include "math/Rect.h"
#include "math/Size.h"
#include "ui/TextFont.h"
#include "ui/Widget.h"

namespace tessel {
class Label;
class SpriteFrame;
} // namespace tessel

namespace tessel::ui {

class Scale9Sprite;

class Button : public Widget {
public:
    /// A new autoreleased button without images; null when init fails.
    static Button* create();
    /// The same, with the three images loaded (empty names load nothing).
    static Button* createWithTextures(const std::string& normalImage, const std::string& pressedImage = "",
                                      const std::string& disabledImage = "",
                                      TextureResType type = TextureResType::LOCAL);

    /// "Button".
    std::string getDescription() const override;
    bool init() override;
    virtual bool init(const std::string& normalImage, const std::string& pressedImage,
                      const std::string& disabledImage, TextureResType type = TextureResType::LOCAL);

    // --- Images: an empty name changes nothing; an image that cannot be loaded is logged and leaves
    // --- the renderer as it was.
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    /// Also sets the custom size, and the content size, to the image's size.
    void loadTextureNormal(const std::string& normal, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& pressed, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType type = TextureResType::LOCAL);

    /// Insets clamped to each image's size (an axis wider than the image collapses to its middle texel).
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsNormalRenderer(const Rect& capInsets);
    void setCapInsetsPressedRenderer(const Rect& capInsets);
    void setCapInsetsDisabledRenderer(const Rect& capInsets);
    const Rect& getCapInsetsNormalRenderer() const { return _capInsetsNormal; }
    const Rect& getCapInsetsPressedRenderer() const { return _capInsetsPressed; }
    const Rect& getCapInsetsDisabledRenderer() const { return _capInsetsDisabled; }

    /// On: the images stretch by their insets and ignore size is off (refused while on); off gives the
    /// ignore size flag back.
    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setIgnoreSize(bool ignore) override;

    // --- Title: the label is made by the first title setter --------------------------------------------
    void setTitleText(const std::string& text);
    /// "" without a title.
    std::string getTitleText() const;
    /// Points, truncated to an integer; a bitmap-font title keeps its glyph size.
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return float(_fontSize); }
    void setTitleColor(const ColorRGB& color);
    ColorRGB getTitleColor() const;
    /// A ".fnt" file is a bitmap font, another existing file a TTF font, anything else a system font.
    void setTitleFontName(const std::string& fontName);
    /// "" without a title.
    std::string getTitleFontName() const;
    Label* getTitleRenderer() const { return _titleRenderer; }

    /// Pressing zooms by this much (added to the fitted scale) where there is no pressed image.
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }
    /// On: the zoom runs as 0.05 s scale actions instead of at once.
    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }

    virtual Size getNormalTextureSize() const { return _normalTextureSize; }
    /// Per axis, the larger of the title's and the normal image's size.
    virtual Size getNormalSize() const;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    Scale9Sprite* getRendererNormal() const { return _buttonNormalRenderer; }
    Scale9Sprite* getRendererClicked() const { return _buttonClickedRenderer; }
    Scale9Sprite* getRendererDisabled() const { return _buttonDisabledRenderer; }

protected:
    Button() = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void loadTexturePressedFromFrame(SpriteFrame* frame);
    void loadTextureDisabledFromFrame(SpriteFrame* frame);

private:
    void setupNormalTexture();
    void setupPressedTexture();
    void setupDisabledTexture();
    void createTitleRendererIfNeeded();
    void updateContentSizeWithTextureSize();
    // Fits an image renderer to the content size; `fittedScale` (null for the disabled image) keeps the
    // scale the looks start from.
    void fitRenderer(Scale9Sprite* renderer, const Size& textureSize, Vec2* fittedScale, bool resetScale);

    Scale9Sprite* _buttonNormalRenderer = nullptr;
    Scale9Sprite* _buttonClickedRenderer = nullptr;
    Scale9Sprite* _buttonDisabledRenderer = nullptr;
    Label* _titleRenderer = nullptr;
    float _zoomScale = 0.1f;
    bool _prevIgnoreSize = true;
    bool _scale9Enabled = false;
    bool _pressedActionEnabled = false;
    Rect _capInsetsNormal;
    Rect _capInsetsPressed;
    Rect _capInsetsDisabled;
    Size _normalTextureSize;
    Size _pressedTextureSize;
    Size _disabledTextureSize;
    Vec2 _normalFittedScale{1.0f, 1.0f};
    Vec2 _pressedFittedScale{1.0f, 1.0f};
    bool _normalTextureLoaded = false;
    bool _pressedTextureLoaded = false;
    bool _disabledTextureLoaded = false;
    bool _normalTextureAdaptDirty = true;
    bool _pressedTextureAdaptDirty = true;
    bool _disabledTextureAdaptDirty = true;
    int _fontSize = 10;
    TextFontKind _fontKind = TextFontKind::SYSTEM;
};

} // namespace tessel::ui
