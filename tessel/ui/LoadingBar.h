// The progress bar widget: the part of one picture that a percentage selects, growing from the left or,
// mirrored, from the right. A plain bar cuts its texture rectangle; a nine-slice bar stretches to the
// shown length.
#pragma once

#include <string>

#include "math/Rect.h"
#include "math/Size.h"
#include "ui/Widget.h"

namespace tessel::ui {

class Scale9Sprite;

class LoadingBar : public Widget {
public:
    enum class Direction { LEFT = 0, RIGHT = 1 };

    /// A new autoreleased bar at 100 percent from the left, without a picture; null when init fails.
    static LoadingBar* create();
    /// The same with the picture and the percent.
    static LoadingBar* create(const std::string& textureName, TextureResType type = TextureResType::LOCAL,
                              float percentage = 100.0f);

    /// "LoadingBar".
    std::string getDescription() const override;

    /// Nothing for an empty name; a picture that cannot be loaded is logged and the old one stays.
    void loadTexture(const std::string& texture, TextureResType type = TextureResType::LOCAL);
    /// Clamped to 0..100 (a NaN counts as 0); nothing when unchanged.
    void setPercent(float percent);
    float getPercent() const { return _percent; }
    /// Nothing when unchanged; a value other than LEFT or RIGHT is stored and changes nothing else.
    void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    /// Clamped to the picture's size.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    /// With nine-slice on, turning ignore size on is refused.
    void setIgnoreSize(bool ignore) override;

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override { return _barRendererTextureSize; }
    Scale9Sprite* getBarRenderer() const { return _barRenderer; }
    /// Points that 100 percent covers.
    float getTotalLength() const { return _totalLength; }

protected:
    LoadingBar() = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void setupTexture();
    void updateProgressBar();
    void barRendererScaleChangedWithSize();

private:
    void setScale9Scale();
    void applyDirectionToRenderer();

    Direction _direction = Direction::LEFT;
    float _percent = 100.0f;
    float _totalLength = 0.0f;
    Scale9Sprite* _barRenderer = nullptr;
    TextureResType _renderBarTexType = TextureResType::LOCAL;
    Size _barRendererTextureSize;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    Rect _capInsets;
    bool _barRendererAdaptDirty = true;
};

} // namespace tessel::ui
