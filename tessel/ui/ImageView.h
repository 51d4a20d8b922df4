// The image widget: one picture, stretched to the widget's size or drawn as a nine-slice.
#pragma once

#include <string>

#include "math/Rect.h"
#include "math/Size.h"
#include "ui/Widget.h"

namespace tessel::ui {

class Scale9Sprite;

class ImageView : public Widget {
public:
    /// A new autoreleased widget without a picture; null when init fails.
    static ImageView* create();
    /// The same with the picture loaded (an empty name loads nothing).
    static ImageView* create(const std::string& imageFileName, TextureResType type = TextureResType::LOCAL);

    /// "ImageView".
    std::string getDescription() const override;
    bool init() override;
    virtual bool init(const std::string& imageFileName, TextureResType type = TextureResType::LOCAL);

    /// Nothing for an empty name; a picture that cannot be loaded is logged and the old one stays.
    void loadTexture(const std::string& fileName, TextureResType type = TextureResType::LOCAL);
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    /// Clamped to the picture's size.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    /// With nine-slice on, turning ignore size on is refused.
    void setIgnoreSize(bool ignore) override;

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override { return _imageTextureSize; }
    Scale9Sprite* getImageRenderer() const { return _imageRenderer; }

protected:
    ImageView() = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

private:
    void setupTexture();
    void imageTextureScaleChangedWithSize();

    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    Scale9Sprite* _imageRenderer = nullptr;
    TextureResType _imageTexType = TextureResType::LOCAL;
    Size _imageTextureSize;
    bool _imageRendererAdaptDirty = true;
};

} // namespace tessel::ui
