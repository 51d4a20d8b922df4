/*
 * Shows the selected share of a picture and keeps it fitted to the widget. setupTexture measures
 * the full picture, and the scale, the position and the shown part are worked out from that size,
 * _totalLength and _percent. A load measures, fits and cuts in that order; later size changes only
 * raise _barRendererAdaptDirty, and adaptRenderers redoes the fit.
 */
#include "ui/LoadingBar.h"

#include <cmath>
#include <new>

#include "2d/Sprite.h"
#include "base/ObjectFactory.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"
#include "ui/WidgetImage.h"

namespace tessel::ui {

namespace {

Ref* createLoadingBar() {
    return LoadingBar::create();
}
const ObjectFactory::TypeEntry s_loadingBarType("LoadingBar", &createLoadingBar);
} // namespace

LoadingBar* LoadingBar::create() {
    auto* bar = new (std::nothrow) LoadingBar();
    if (bar != nullptr && bar->init()) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

LoadingBar* LoadingBar::create(const std::string& textureName, TextureResType type, float percentage) {
    LoadingBar* bar = create();
    if (bar != nullptr) {
        bar->loadTexture(textureName, type);
        bar->setPercent(percentage);
    }
    return bar;
}

std::string LoadingBar::getDescription() const {
    return "LoadingBar";
}

void LoadingBar::initRenderer() {
    _barRenderer = Scale9Sprite::create();
    _barRenderer->setScale9Enabled(false);
    addProtectedChildWithTag(_barRenderer, kRendererZOrder, kRendererTag);
    _barRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
}

void LoadingBar::loadTexture(const std::string& texture, TextureResType type) {
    if (texture.empty()) {
        return;
    }
    _renderBarTexType = type;
    if (loadScale9Image(_barRenderer, texture, type, "loading bar")) {
        setupTexture();
    }
}

// The anchor sits on the edge the bar grows from, so that edge stays put while the width changes.
// For RIGHT a plain picture is mirrored too, a nine-slice one is not.
void LoadingBar::applyDirectionToRenderer() {
    const bool right = _direction == Direction::RIGHT;
    _barRenderer->setAnchorPoint(Vec2(right ? 1.0f : 0.0f, 0.5f));
    if (!_scale9Enabled) {
        if (Sprite* sprite = _barRenderer->getSprite()) {
            sprite->setFlippedX(right);
        }
    }
}

void LoadingBar::setupTexture() {
    // Read before updateProgressBar cuts the picture, since later cuts and scales start from the
    // full size.
    _barRendererTextureSize = _barRenderer->getContentSize();
    if (_direction == Direction::LEFT || _direction == Direction::RIGHT) {
        applyDirectionToRenderer();
    }
    _barRenderer->setCapInsets(_capInsets);
    refreshDisplayedColorAndOpacity();
    barRendererScaleChangedWithSize();
    applyContentSize(_barRendererTextureSize);
    updateProgressBar();
    // applyContentSize may have changed the widget's size after the fit above, so the flag asks
    // adaptRenderers for another one.
    _barRendererAdaptDirty = true;
}

void LoadingBar::setDirection(Direction direction) {
    if (direction == _direction) {
        return;
    }
    _direction = direction;
    switch (_direction) {
    case Direction::LEFT:
        applyDirectionToRenderer();
        _barRenderer->setPositionXY(0.0f, _contentSize.height / 2.0f);
        break;
    case Direction::RIGHT:
        applyDirectionToRenderer();
        _barRenderer->setPositionXY(_totalLength, _contentSize.height / 2.0f);
        break;
    }
}

void LoadingBar::setPercent(float percent) {
    // NaN fails both range comparisons, so without its own test it would be stored as it is.
    if (std::isnan(percent) || percent <= 0.0f) {
        percent = 0.0f;
    } else if (percent > 100.0f) {
        percent = 100.0f;
    }
    if (percent == _percent) {
        return;
    }
    _percent = percent;
    // With no length yet the value is only stored; setupTexture draws it once a picture is loaded.
    if (_totalLength > 0.0f) {
        updateProgressBar();
    }
}

void LoadingBar::updateProgressBar() {
    if (_scale9Enabled) {
        setScale9Scale();
        return;
    }
    Sprite* sprite = _barRenderer->getSprite();
    if (sprite == nullptr) {
        return;
    }
    Rect rect = sprite->getTextureRect();
    // Starts from the stored full width, because the current rectangle may be cut already. A
    // picture 200 wide at 25 percent shows 50, which a bar stretched to 400 scales to 100.
    rect.size.width = _barRendererTextureSize.width * (_percent / 100.0f);
    sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
}

void LoadingBar::setScale9Scale() {
    _barRenderer->setPreferredSize(Size(_percent / 100.0f * _totalLength, _contentSize.height));
}

void LoadingBar::setScale9Enabled(bool enabled) {
    if (enabled == _scale9Enabled) {
        return;
    }
    // Set first, because setCapInsets and updateProgressBar below both branch on it.
    _scale9Enabled = enabled;
    _barRenderer->setScale9Enabled(enabled);
    applyScale9IgnoreSize(enabled, &_prevIgnoreSize);
    setCapInsets(_capInsets);
    updateProgressBar();
    _barRendererAdaptDirty = true;
}

void LoadingBar::setCapInsets(const Rect& capInsets) {
    _capInsets = Helper::restrictCapInsetRect(capInsets, _barRendererTextureSize);
    if (_scale9Enabled) {
        _barRenderer->setCapInsets(_capInsets);
    }
}

void LoadingBar::setIgnoreSize(bool ignore) {
    setIgnoreSizeUnlessScale9(ignore, _scale9Enabled, &_prevIgnoreSize);
}

Node* LoadingBar::getVirtualRenderer() {
    return _barRenderer;
}

void LoadingBar::onSizeChanged() {
    Widget::onSizeChanged();
    _barRendererAdaptDirty = true;
}

void LoadingBar::adaptRenderers() {
    if (_barRendererAdaptDirty) {
        barRendererScaleChangedWithSize();
        _barRendererAdaptDirty = false;
    }
}

// Works out _totalLength and the renderer's scale and position. With ignore size on, a plain bar
// keeps the picture's own size. Otherwise it is stretched to the widget, so a 200 x 20 picture in
// a 400 x 30 widget gets scales 2 and 1.5, while a nine-slice bar changes its preferred size at
// scale 1.
void LoadingBar::barRendererScaleChangedWithSize() {
    if (_unifySize) {
        _totalLength = _contentSize.width;
        setPercent(_percent);
    } else if (_ignoreSize) {
        if (!_scale9Enabled) {
            _totalLength = _barRendererTextureSize.width;
            _barRenderer->setScale(1.0f);
        }
    } else {
        _totalLength = _contentSize.width;
        if (_scale9Enabled) {
            setScale9Scale();
            _barRenderer->setScale(1.0f);
        } else {
            // Avoids dividing by zero; the scale falls back to 1 and the position stays as it was.
            if (_barRendererTextureSize.width <= 0.0f || _barRendererTextureSize.height <= 0.0f) {
                _barRenderer->setScale(1.0f);
                return;
            }
            _barRenderer->setScaleXY(_contentSize.width / _barRendererTextureSize.width,
                                     _contentSize.height / _barRendererTextureSize.height);
        }
    }
    switch (_direction) {
    case Direction::LEFT:
        _barRenderer->setPositionXY(0.0f, _contentSize.height / 2.0f);
        break;
    case Direction::RIGHT:
        _barRenderer->setPositionXY(_totalLength, _contentSize.height / 2.0f);
        break;
    }
}

Widget* LoadingBar::createCloneInstance() {
    return LoadingBar::create();
}

void LoadingBar::copySpecialProperties(Widget* model) {
    auto* other = dynamic_cast<LoadingBar*>(model);
    if (other == nullptr) {
        return;
    }
    _prevIgnoreSize = other->_prevIgnoreSize;
    setScale9Enabled(other->_scale9Enabled);
    if (Sprite* sprite = other->_barRenderer->getSprite()) {
        if (_barRenderer->initWithSpriteFrame(sprite->getSpriteFrame())) {
            setupTexture();
        }
    }
    // Follows setupTexture, because the insets are clamped to the picture size measured there, and
    // the direction below places the bar by its _totalLength.
    setCapInsets(other->_capInsets);
    setPercent(other->_percent);
    setDirection(other->_direction);
}

} // namespace tessel::ui
