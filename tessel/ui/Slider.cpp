/*
 * Draws a bar, a progress strip and a ball, and turns touches along the bar into an integer
 * percent between 0 and _maxPercent. A touch is converted to a position in the slider's own space,
 * then to a fraction of _barLength; setPercent clamps it and moves the ball and the strip's end
 * together, and percentChangedEvent tells the listeners. Loading a picture or changing the size
 * marks the two bars dirty, and adaptRenderers fits them later, the bar first because it sets the
 * _barLength that setPercent reads. Each fit that places its renderer applies the percent again,
 * so a percent set before the fit ends up in the right place.
 */
#include "ui/Slider.h"

#include <cmath>
#include <new>

#include "2d/Sprite.h"
#include "base/ObjectFactory.h"
#include "platform/Touch.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"
#include "ui/WidgetImage.h"

namespace tessel::ui {

namespace {

// Both orders are negative so that the renderers are drawn before the slider's own children of
// order 0 and above; the ball's is the higher, which puts it over the two bars.
constexpr int kBarZOrder = -2;
constexpr int kBallZOrder = -1;
constexpr const char* kSliderKind = "slider";

Ref* createSlider() {
    return Slider::create();
}
// A static object, so the type is entered under its name when the program's statics are
// initialized, without a call from elsewhere.
const ObjectFactory::TypeEntry s_sliderType("Slider", &createSlider);

// Truncates toward zero like a cast, but a NaN or a value far outside any percent never reaches the
// conversion (which would be undefined): they become 0 or the nearest end past the range.
int truncatePercent(float value, int maxPercent) {
    // Tested first because a NaN compares false with both bounds below and would fall through to
    // the cast.
    if (std::isnan(value)) {
        return 0;
    }
    // The results just outside the range are left for setPercent to clamp. With a maximum of 100,
    // -3.7 gives -1 and then 0, 250 gives 101 and then 100, while 57.9 is inside and truncates to
    // 57.
    if (value < -1.0f) {
        return -1;
    }
    if (value > float(maxPercent) + 1.0f) {
        return maxPercent + 1;
    }
    return int(value);
}

} // namespace

Slider* Slider::create() {
    auto* slider = new (std::nothrow) Slider();
    if (slider != nullptr && slider->init()) {
        slider->autorelease();
        return slider;
    }
    // Reached with null when the allocation failed, which delete accepts, or with a slider whose
    // init failed and which nothing else owns yet.
    delete slider;
    return nullptr;
}

std::string Slider::getDescription() const {
    return "Slider";
}

bool Slider::init() {
    if (!Widget::init()) {
        return false;
    }
    setTouchEnabled(true);
    return true;
}

void Slider::initRenderer() {
    _barRenderer = Scale9Sprite::create();
    _progressBarRenderer = Scale9Sprite::create();
    _barRenderer->setScale9Enabled(false);
    _progressBarRenderer->setScale9Enabled(false);
    // Anchored at the middle of its left edge, so a change of width moves only the right end and
    // the strip grows away from x = 0.
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    addProtectedChildWithTag(_barRenderer, kBarZOrder, kRendererTag);
    addProtectedChildWithTag(_progressBarRenderer, kBarZOrder, kRendererTag);

    _slidBallNormalRenderer = Sprite::createEmpty();
    _slidBallPressedRenderer = Sprite::createEmpty();
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer = Sprite::createEmpty();
    _slidBallDisabledRenderer->setVisible(false);
    // The three sprites share one parent node, so setPercent moves a single node whichever of them
    // is shown. The cascade flags below pass that node's colour and opacity on to them.
    _slidBallRenderer = Node::create();
    _slidBallRenderer->addChild(_slidBallNormalRenderer);
    _slidBallRenderer->addChild(_slidBallPressedRenderer);
    _slidBallRenderer->addChild(_slidBallDisabledRenderer);
    _slidBallRenderer->setCascadeColorEnabled(true);
    _slidBallRenderer->setCascadeOpacityEnabled(true);
    addProtectedChildWithTag(_slidBallRenderer, kBallZOrder, kRendererTag);
}

// --- Pictures --------------------------------------------------------------------------------------------

void Slider::loadBarTexture(const std::string& fileName, TextureResType type) {
    if (fileName.empty()) {
        return;
    }
    // Recorded before the load, so it holds the type last asked for even if the image cannot be
    // loaded.
    _barTexType = type;
    if (loadScale9Image(_barRenderer, fileName, type, kSliderKind)) {
        setupBarTexture();
    }
}

// Run after the bar gets a new picture, by loading or by cloning. The bar's size is also offered
// as the slider's content size, which the strip's fit depends on, hence both dirty flags.
void Slider::setupBarTexture() {
    refreshDisplayedColorAndOpacity();
    _barRendererAdaptDirty = true;
    _progressBarRendererDirty = true;
    applyContentSize(_barRenderer->getContentSize());
    _barTextureSize = _barRenderer->getContentSize();
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureResType type) {
    if (fileName.empty()) {
        return;
    }
    _progressBarTexType = type;
    if (loadScale9Image(_progressBarRenderer, fileName, type, kSliderKind)) {
        setupProgressBarTexture();
    }
}

// Unlike the bar's picture, the strip's does not offer its size to the slider; it is fitted to the
// size the slider has. The full size is kept here because setPercent later crops the sprite.
void Slider::setupProgressBarTexture() {
    refreshDisplayedColorAndOpacity();
    _progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    _progressBarTextureSize = _progressBarRenderer->getContentSize();
    _progressBarRendererDirty = true;
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, TextureResType type) {
    loadSlidBallTextureNormal(normal, type);
    loadSlidBallTexturePressed(pressed, type);
    loadSlidBallTextureDisabled(disabled, type);
}

void Slider::loadSlidBallTextureNormal(const std::string& normal, TextureResType type) {
    if (normal.empty()) {
        return;
    }
    _ballNTexType = type;
    if (loadSpriteImage(_slidBallNormalRenderer, normal, type, kSliderKind)) {
        refreshDisplayedColorAndOpacity();
    }
}

void Slider::loadSlidBallTexturePressed(const std::string& pressed, TextureResType type) {
    if (pressed.empty()) {
        return;
    }
    _ballPTexType = type;
    if (loadSpriteImage(_slidBallPressedRenderer, pressed, type, kSliderKind)) {
        refreshDisplayedColorAndOpacity();
        // Set only after a successful load: onPressStateChangedToPressed swaps sprites when it is
        // true and otherwise enlarges the normal ball.
        _isSliderBallPressedTextureLoaded = true;
    }
}

void Slider::loadSlidBallTextureDisabled(const std::string& disabled, TextureResType type) {
    if (disabled.empty()) {
        return;
    }
    _ballDTexType = type;
    if (loadSpriteImage(_slidBallDisabledRenderer, disabled, type, kSliderKind)) {
        refreshDisplayedColorAndOpacity();
        _isSliderBallDisabledTexturedLoaded = true;
    }
}

void Slider::setScale9Enabled(bool enabled) {
    if (enabled == _scale9Enabled) {
        return;
    }
    // Must be set before the cap inset setters below, which hand the insets to the renderers only
    // while this flag is on.
    _scale9Enabled = enabled;
    _barRenderer->setScale9Enabled(enabled);
    _progressBarRenderer->setScale9Enabled(enabled);
    applyScale9IgnoreSize(enabled, &_prevIgnoreSize);
    setCapInsetsBarRenderer(_capInsetsBarRenderer);
    setCapInsetProgressBarRenderer(_capInsetsProgressBarRenderer);
    _barRendererAdaptDirty = true;
    _progressBarRendererDirty = true;
}

void Slider::setIgnoreSize(bool ignore) {
    setIgnoreSizeUnlessScale9(ignore, _scale9Enabled, &_prevIgnoreSize);
}

void Slider::setCapInsets(const Rect& capInsets) {
    setCapInsetsBarRenderer(capInsets);
    setCapInsetProgressBarRenderer(capInsets);
}

void Slider::setCapInsetsBarRenderer(const Rect& capInsets) {
    // Stored even while nine-slice drawing is off, so setScale9Enabled can apply it later. It is
    // limited to the renderer's current content size, and limited again at that moment.
    _capInsetsBarRenderer = Helper::restrictCapInsetRect(capInsets, _barRenderer->getContentSize());
    if (_scale9Enabled) {
        _barRenderer->setCapInsets(_capInsetsBarRenderer);
    }
}

void Slider::setCapInsetProgressBarRenderer(const Rect& capInsets) {
    _capInsetsProgressBarRenderer =
        Helper::restrictCapInsetRect(capInsets, _progressBarRenderer->getContentSize());
    if (_scale9Enabled) {
        _progressBarRenderer->setCapInsets(_capInsetsProgressBarRenderer);
    }
}

// --- Percent ---------------------------------------------------------------------------------------------

void Slider::setPercent(int percent) {
    if (percent > _maxPercent) {
        percent = _maxPercent;
    }
    // Checked after the upper bound, so a negative maximum still ends in 0.
    if (percent < 0) {
        percent = 0;
    }
    _percent = percent;
    // A maximum of 0 gives ratio 0 instead of a division by zero. The division is done in double
    // because float cannot hold every large int exactly.
    const float ratio = _maxPercent > 0 ? float(double(_percent) / double(_maxPercent)) : 0.0f;
    const float distance = _barLength * ratio;
    _slidBallRenderer->setPositionXY(distance, _contentSize.height / 2.0f);
    if (_scale9Enabled) {
        _progressBarRenderer->setPreferredSize(Size(distance, _contentSize.height));
        return;
    }
    Sprite* sprite = _progressBarRenderer->getSprite();
    if (sprite == nullptr) {
        return;
    }
    Rect rect = sprite->getTextureRect();
    // Crops the picture instead of squeezing it. The width comes from the stored full size, since
    // the sprite's own rectangle may already be cropped and would shrink further at each call. A
    // picture 80 wide at ratio 0.25 keeps 20; on a slider 200 wide the fit scales by 2.5, so the
    // strip ends at 50, under the ball.
    rect.size.width = _progressBarTextureSize.width * ratio;
    sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
}

// May return less than 0 or more than the maximum when the point lies beyond the bar's ends;
// callers truncate and clamp it. With a local x of 50, a length of 200 and a maximum of 100 it
// gives 25.
float Slider::getPercentWithBallPos(const Vec2& point) const {
    Vec3 local;
    // Names Widget's version on purpose: the override below tests the ball and the bar in their
    // own spaces, while the x needed here is in the slider's. The hit result is ignored, as a drag
    // may leave the slider.
    Widget::hitTest(point, _hittedByCamera, &local);
    if (_barLength <= 0.0f) {
        return 0.0f; // a bar of no length has no position to read
    }
    return local.x / _barLength * float(_maxPercent);
}

// --- Touch -----------------------------------------------------------------------------------------------

bool Slider::hitTest(const Vec2& point, const Camera* camera, Vec3* outHitPoint) const {
    const Size& ball = _slidBallNormalRenderer->getContentSize();
    if (isScreenPointInRect(point, camera, _slidBallNormalRenderer->getWorldToNodeTransform(),
                            Rect(0.0f, 0.0f, ball.width, ball.height), outHitPoint)) {
        return true;
    }
    const Size& bar = _barRenderer->getContentSize();
    return isScreenPointInRect(point, camera, _barRenderer->getWorldToNodeTransform(),
                               Rect(0.0f, 0.0f, bar.width, bar.height), outHitPoint);
}

bool Slider::onTouchBegan(Touch* touch, Event* event) {
    // Runs first because the code below relies on _hitted and _touchBeganPosition for this touch.
    const bool claimed = Widget::onTouchBegan(touch, event);
    if (_hitted) {
        // The ball jumps to the touched place at once, so pressing the bar anywhere sets the
        // percent without a drag.
        setPercent(truncatePercent(getPercentWithBallPos(_touchBeganPosition), _maxPercent));
        percentChangedEvent(EventType::ON_SLIDEBALL_DOWN);
    }
    return claimed;
}

// Follows the finger without a hit test, so a drag continues outside the slider with the percent
// held at the nearest end. The event goes out on each move, even if the percent stays the same.
void Slider::onTouchMoved(Touch* touch, Event*) {
    _touchMovePosition = touch->getLocation();
    setPercent(truncatePercent(getPercentWithBallPos(_touchMovePosition), _maxPercent));
    percentChangedEvent(EventType::ON_PERCENTAGE_CHANGED);
}

void Slider::onTouchEnded(Touch* touch, Event* event) {
    retain(); // the callbacks may remove the slider
    Widget::onTouchEnded(touch, event);
    // The percent is not read again at release: listeners get the value of the last press or move,
    // first as a change and then as the ball going up.
    percentChangedEvent(EventType::ON_PERCENTAGE_CHANGED);
    percentChangedEvent(EventType::ON_SLIDEBALL_UP);
    release();
}

void Slider::onTouchCancelled(Touch* touch, Event* event) {
    retain();
    Widget::onTouchCancelled(touch, event);
    percentChangedEvent(EventType::ON_SLIDEBALL_CANCEL);
    release();
}

void Slider::addEventListenerSlider(Ref* target, SEL_SlidPercentChangedEvent selector) {
    _sliderEventListener = target;
    _sliderEventSelector = selector;
}

// Notifies up to three receivers in turn: the selector, the typed callback and the general
// callback. Only the typed one learns the actual type; the other two get ON_PERCENTAGE_CHANGED for
// a press, release or cancel too. The slider is retained throughout, so a receiver that removes it
// cannot destroy it before the next is called.
void Slider::percentChangedEvent(EventType type) {
    retain();
    if (_sliderEventListener != nullptr && _sliderEventSelector != nullptr) {
        (_sliderEventListener->*_sliderEventSelector)(this, EventType::ON_PERCENTAGE_CHANGED);
    }
    if (_eventCallbackTyped) {
        _eventCallbackTyped(this, type);
    }
    if (_eventCallback) {
        _eventCallback(this, int(EventType::ON_PERCENTAGE_CHANGED));
    }
    release();
}

// The bar stands for the whole slider: its content size is the natural size reported below.
Node* Slider::getVirtualRenderer() {
    return _barRenderer;
}

Size Slider::getVirtualRendererSize() const {
    return _barRenderer->getContentSize();
}

// --- Looks -----------------------------------------------------------------------------------------------

void Slider::onPressStateChangedToNormal() {
    _slidBallNormalRenderer->setVisible(true);
    _slidBallPressedRenderer->setVisible(false);
    _slidBallDisabledRenderer->setVisible(false);
    _slidBallNormalRenderer->setGLProgramState(getNormalGLProgramState());
    // Undoes the enlargement that the pressed look applies when it has no picture of its own.
    _slidBallNormalRenderer->setScaleXY(_sliderBallNormalTextureScaleX, _sliderBallNormalTextureScaleY);
}

void Slider::onPressStateChangedToPressed() {
    _slidBallNormalRenderer->setGLProgramState(getNormalGLProgramState());
    if (_isSliderBallPressedTextureLoaded) {
        _slidBallNormalRenderer->setVisible(false);
        _slidBallPressedRenderer->setVisible(true);
        _slidBallDisabledRenderer->setVisible(false);
        return;
    }
    // The zoom is added to the stored scale, not to the current one, so repeated presses do not
    // add up: a scale of 1 with a zoom of 0.1 gives 1.1 each time.
    _slidBallNormalRenderer->setScaleXY(_sliderBallNormalTextureScaleX + _zoomScale,
                                        _sliderBallNormalTextureScaleY + _zoomScale);
}

void Slider::onPressStateChangedToDisabled() {
    if (_isSliderBallDisabledTexturedLoaded) {
        _slidBallNormalRenderer->setVisible(false);
        _slidBallDisabledRenderer->setVisible(true);
    } else {
        // Without a disabled picture the normal ball stays visible, drawn with the gray program;
        // both other states put the normal program back.
        _slidBallNormalRenderer->setGLProgramState(getGrayGLProgramState());
        _slidBallNormalRenderer->setVisible(true);
    }
    _slidBallNormalRenderer->setScaleXY(_sliderBallNormalTextureScaleX, _sliderBallNormalTextureScaleY);
    _slidBallPressedRenderer->setVisible(false);
}

// --- Fitting ---------------------------------------------------------------------------------------------

void Slider::onSizeChanged() {
    Widget::onSizeChanged();
    _barRendererAdaptDirty = true;
    _progressBarRendererDirty = true;
}

// The bar must come first: its fit updates _barLength, which the strip's fit reads through
// setPercent.
void Slider::adaptRenderers() {
    if (_barRendererAdaptDirty) {
        barRendererScaleChangedWithSize();
        _barRendererAdaptDirty = false;
    }
    if (_progressBarRendererDirty) {
        progressBarRendererScaleChangedWithSize();
        _progressBarRendererDirty = false;
    }
}

// Chooses between resizing and scaling: nine-slice drawing takes the slider's size as its
// preferred size, while a plain picture is stretched by ratio. A 150 x 10 picture on a 300 x 20
// slider gets scales 2 and 2. A side of 0 means no usable picture and would divide by zero, so the
// scale stays 1.
void Slider::barRendererScaleChangedWithSize() {
    _barLength = _contentSize.width;
    if (_unifySize) {
        _barRenderer->setPreferredSize(_contentSize);
    } else if (_ignoreSize) {
        _barRenderer->setScale(1.0f);
    } else if (_scale9Enabled) {
        _barRenderer->setPreferredSize(_contentSize);
        _barRenderer->setScale(1.0f);
    } else if (_barTextureSize.width > 0.0f && _barTextureSize.height > 0.0f) {
        _barRenderer->setScaleXY(_contentSize.width / _barTextureSize.width,
                                 _contentSize.height / _barTextureSize.height);
    } else {
        _barRenderer->setScale(1.0f);
    }
    _barRenderer->setPositionXY(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    // The length may have changed, so the same percent now lies at another distance.
    setPercent(_percent);
}

void Slider::progressBarRendererScaleChangedWithSize() {
    const bool hasTexture = _progressBarTextureSize.width > 0.0f && _progressBarTextureSize.height > 0.0f;
    if (_unifySize) {
        _progressBarRenderer->setPreferredSize(_contentSize);
    } else if (_ignoreSize) {
        // Even when the slider takes its size from the bar's picture, the strip's picture may have
        // another size, so it is still scaled to match.
        if (!_scale9Enabled) {
            if (hasTexture) {
                _progressBarRenderer->setScaleXY(_contentSize.width / _progressBarTextureSize.width,
                                                 _contentSize.height / _progressBarTextureSize.height);
            } else {
                _progressBarRenderer->setScale(1.0f);
            }
        }
    } else if (_scale9Enabled) {
        _progressBarRenderer->setPreferredSize(_contentSize);
        _progressBarRenderer->setScale(1.0f);
    } else if (hasTexture) {
        _progressBarRenderer->setScaleXY(_contentSize.width / _progressBarTextureSize.width,
                                         _contentSize.height / _progressBarTextureSize.height);
    } else {
        _progressBarRenderer->setScale(1.0f);
        // With no picture there is nothing to place or crop; the ball is positioned by the bar's
        // fit.
        return;
    }
    _progressBarRenderer->setPositionXY(0.0f, _contentSize.height / 2.0f);
    // In nine-slice mode the strip was just given the slider's full width; this cuts it back to
    // the percent's share.
    setPercent(_percent);
}

// --- Cloning ---------------------------------------------------------------------------------------------

Widget* Slider::createCloneInstance() {
    return Slider::create();
}

// Copies pictures as sprite frames rather than loading files again, then runs the same setup steps
// as the loaders. A model that is not a slider changes nothing.
void Slider::copySpecialProperties(Widget* model) {
    auto* slider = dynamic_cast<Slider*>(model);
    if (slider == nullptr) {
        return;
    }
    _prevIgnoreSize = slider->_prevIgnoreSize;
    setScale9Enabled(slider->_scale9Enabled);
    if (Sprite* sprite = slider->_barRenderer->getSprite()) {
        if (_barRenderer->initWithSpriteFrame(sprite->getSpriteFrame())) {
            setupBarTexture();
        }
    }
    if (Sprite* sprite = slider->_progressBarRenderer->getSprite()) {
        if (_progressBarRenderer->initWithSpriteFrame(sprite->getSpriteFrame())) {
            setupProgressBarTexture();
        }
    }
    const std::pair<Sprite*, Sprite*> balls[] = {
        {_slidBallNormalRenderer, slider->_slidBallNormalRenderer},
        {_slidBallPressedRenderer, slider->_slidBallPressedRenderer},
        {_slidBallDisabledRenderer, slider->_slidBallDisabledRenderer},
    };
    for (const auto& [mine, theirs] : balls) {
        // A ball sprite without a frame leaves the clone's own sprite as it is.
        if (SpriteFrame* frame = theirs->getSpriteFrame()) {
            mine->setSpriteFrame(frame);
        }
        refreshDisplayedColorAndOpacity();
    }
    setPercent(slider->_percent);
    _maxPercent = slider->_maxPercent;
    // Copied by hand because the frames above were set without the loaders that raise these flags;
    // without them the clone would fall back to the zoomed or gray normal ball.
    _isSliderBallPressedTextureLoaded = slider->_isSliderBallPressedTextureLoaded;
    _isSliderBallDisabledTexturedLoaded = slider->_isSliderBallDisabledTexturedLoaded;
    // The clone reports to the same listeners as its model, which can tell the two apart by the
    // sender passed to them.
    _sliderEventListener = slider->_sliderEventListener;
    _sliderEventSelector = slider->_sliderEventSelector;
    _eventCallbackTyped = slider->_eventCallbackTyped;
    _eventCallback = slider->_eventCallback;
}

} // namespace tessel::ui
