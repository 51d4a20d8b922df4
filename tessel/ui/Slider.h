// The horizontal slider: a bar, a progress picture over it that grows from the left edge to the ball,
// and a ball with normal, pressed and disabled pictures. A touch on the ball or the bar moves the ball
// there; dragging keeps moving it, and every step is reported.
#pragma once

#include <functional>
#include <string>

#include "math/Rect.h"
#include "math/Size.h"
#include "ui/Widget.h"

namespace tessel {
class Sprite;
}

namespace tessel::ui {

class Scale9Sprite;

class Slider : public Widget {
public:
    enum class EventType {
        ON_PERCENTAGE_CHANGED = 0,
        ON_SLIDEBALL_DOWN = 1,
        ON_SLIDEBALL_UP = 2,
        ON_SLIDEBALL_CANCEL = 3
    };
    using SliderCallback = std::function<void(Ref* sender, EventType type)>;
    /// The older listener form: a member function called on a target that is not retained; it always
    /// gets the percent-changed code.
    using SEL_SlidPercentChangedEvent = void (Ref::*)(Ref* sender, EventType type);

    /// A new autoreleased slider at 0 of 100; null when init fails.
    static Slider* create();

    /// "Slider".
    std::string getDescription() const override;
    bool init() override;

    // --- Pictures: an empty name changes nothing; one that cannot be loaded is logged and leaves its
    // --- renderer as it was.
    /// Sets the content size from the bar.
    void loadBarTexture(const std::string& fileName, TextureResType type = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& fileName, TextureResType type = TextureResType::LOCAL);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
    void loadSlidBallTextureNormal(const std::string& normal, TextureResType type = TextureResType::LOCAL);
    void loadSlidBallTexturePressed(const std::string& pressed, TextureResType type = TextureResType::LOCAL);
    void loadSlidBallTextureDisabled(const std::string& disabled,
                                     TextureResType type = TextureResType::LOCAL);

    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    /// Insets clamped to the renderer's current size.
    void setCapInsets(const Rect& capInsets);
    void setCapInsetsBarRenderer(const Rect& capInsets);
    void setCapInsetProgressBarRenderer(const Rect& capInsets);
    const Rect& getCapInsetsBarRenderer() const { return _capInsetsBarRenderer; }
    const Rect& getCapInsetsProgressBarRenderer() const { return _capInsetsProgressBarRenderer; }
    /// With nine-slice on, turning ignore size on is refused.
    void setIgnoreSize(bool ignore) override;

    /// Clamped to 0..maximum; moves the ball and the progress; no event.
    void setPercent(int percent);
    int getPercent() const { return _percent; }
    int getMaxPercent() const { return _maxPercent; }

    /// Replaces the typed callback; an empty function clears it.
    void addEventListener(const SliderCallback& callback) { _eventCallbackTyped = callback; }
    void addEventListenerSlider(Ref* target, SEL_SlidPercentChangedEvent selector);

    /// On the ball's normal picture, else on the bar.
    bool hitTest(const Vec2& point, const Camera* camera, Vec3* outHitPoint) const override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    Node* getSlidBallRenderer() const { return _slidBallRenderer; }
    Sprite* getSlidBallNormalRenderer() const { return _slidBallNormalRenderer; }
    Sprite* getSlidBallPressedRenderer() const { return _slidBallPressedRenderer; }
    Sprite* getSlidBallDisabledRenderer() const { return _slidBallDisabledRenderer; }
    Scale9Sprite* getBarRenderer() const { return _barRenderer; }
    Scale9Sprite* getProgressBarRenderer() const { return _progressBarRenderer; }

protected:
    Slider() = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

private:
    void setupBarTexture();
    void setupProgressBarTexture();
    /// The percent the point (GL coordinates) stands for, along the bar.
    float getPercentWithBallPos(const Vec2& point) const;
    void percentChangedEvent(EventType type);
    void barRendererScaleChangedWithSize();
    void progressBarRendererScaleChangedWithSize();

    Scale9Sprite* _barRenderer = nullptr;
    Scale9Sprite* _progressBarRenderer = nullptr;
    Size _barTextureSize;
    Size _progressBarTextureSize;
    Sprite* _slidBallNormalRenderer = nullptr;
    Sprite* _slidBallPressedRenderer = nullptr;
    Sprite* _slidBallDisabledRenderer = nullptr;
    Node* _slidBallRenderer = nullptr;
    float _barLength = 0.0f;
    int _percent = 0;
    int _maxPercent = 100;
    bool _scale9Enabled = false;
    bool _prevIgnoreSize = true;
    float _zoomScale = 0.1f;
    float _sliderBallNormalTextureScaleX = 1.0f;
    float _sliderBallNormalTextureScaleY = 1.0f;
    bool _isSliderBallPressedTextureLoaded = false;
    bool _isSliderBallDisabledTexturedLoaded = false;
    Rect _capInsetsBarRenderer;
    Rect _capInsetsProgressBarRenderer;
    Ref* _sliderEventListener = nullptr;
    SEL_SlidPercentChangedEvent _sliderEventSelector = nullptr;
    SliderCallback _eventCallbackTyped;
    TextureResType _barTexType = TextureResType::LOCAL;
    TextureResType _progressBarTexType = TextureResType::LOCAL;
    TextureResType _ballNTexType = TextureResType::LOCAL;
    TextureResType _ballPTexType = TextureResType::LOCAL;
    TextureResType _ballDTexType = TextureResType::LOCAL;
    bool _barRendererAdaptDirty = true;
    bool _progressBarRendererDirty = true;
};

} // namespace tessel::ui
