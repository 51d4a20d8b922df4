/*
 * Shows one picture through a Scale9Sprite held as a protected child. Loading a picture records
 * its natural size in _imageTextureSize, against which both the scale and the cap insets are
 * worked out. Changes of picture, size or mode mark the renderer dirty, and adaptRenderers later
 * does the scaling and centring once for them all. Cap insets are stored in either mode but reach
 * the renderer just while nine-slice is on.
 */
#include "ui/ImageView.h"

#include <new>

#include "2d/Sprite.h"
#include "base/ObjectFactory.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"
#include "ui/WidgetImage.h"

namespace tessel::ui {

namespace {

Ref* createImageView() {
    return ImageView::create();
}
const ObjectFactory::TypeEntry s_imageViewType("ImageView", &createImageView);
} // namespace

ImageView* ImageView::create() {
    auto* view = new (std::nothrow) ImageView();
    if (view != nullptr && view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType type) {
    auto* view = new (std::nothrow) ImageView();
    if (view != nullptr && view->init(imageFileName, type)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

std::string ImageView::getDescription() const {
    return "ImageView";
}

bool ImageView::init() {
    if (!Widget::init()) {
        return false;
    }
    _imageTexType = TextureResType::LOCAL;
    return true;
}

bool ImageView::init(const std::string& imageFileName, TextureResType type) {
    if (!Widget::init()) {
        return false;
    }
    // The outcome of the load is not checked: a widget whose picture is missing is still created,
    // without a picture.
    loadTexture(imageFileName, type);
    return true;
}

void ImageView::initRenderer() {
    _imageRenderer = Scale9Sprite::create();
    _imageRenderer->setScale9Enabled(false);
    addProtectedChildWithTag(_imageRenderer, kRendererZOrder, kRendererTag);
}

void ImageView::loadTexture(const std::string& fileName, TextureResType type) {
    if (fileName.empty()) {
        return;
    }
    _imageTexType = type;
    if (loadScale9Image(_imageRenderer, fileName, type, "image view")) {
        setupTexture();
    }
}

void ImageView::setupTexture() {
    _imageTextureSize = _imageRenderer->getContentSize();
    refreshDisplayedColorAndOpacity();
    applyContentSize(_imageTextureSize);
    // Marked here as well as in onSizeChanged: another picture needs another scale even if the
    // widget's size stays the same.
    _imageRendererAdaptDirty = true;
}

void ImageView::setScale9Enabled(bool enabled) {
    if (enabled == _scale9Enabled) {
        return;
    }
    _scale9Enabled = enabled;
    _imageRenderer->setScale9Enabled(enabled);
    applyScale9IgnoreSize(enabled, &_prevIgnoreSize);
    // Insets set while nine-slice was off were stored without reaching the renderer, so they are
    // sent again.
    setCapInsets(_capInsets);
    _imageRendererAdaptDirty = true;
}

void ImageView::setCapInsets(const Rect& capInsets) {
    _capInsets = Helper::restrictCapInsetRect(capInsets, _imageTextureSize);
    if (_scale9Enabled) {
        _imageRenderer->setCapInsets(_capInsets);
    }
}

void ImageView::setIgnoreSize(bool ignore) {
    setIgnoreSizeUnlessScale9(ignore, _scale9Enabled, &_prevIgnoreSize);
}

Node* ImageView::getVirtualRenderer() {
    return _imageRenderer;
}

void ImageView::onSizeChanged() {
    Widget::onSizeChanged();
    _imageRendererAdaptDirty = true;
}

void ImageView::adaptRenderers() {
    if (_imageRendererAdaptDirty) {
        imageTextureScaleChangedWithSize();
        _imageRendererAdaptDirty = false;
    }
}

// With ignore size on, the picture keeps scale 1. Otherwise nine-slice takes the widget's size as
// preferred size, and a plain picture is stretched per axis: 100 by 50 in a widget of 200 by 200
// gets scales 2 and 4.
void ImageView::imageTextureScaleChangedWithSize() {
    if (_ignoreSize) {
        if (!_scale9Enabled) {
            _imageRenderer->setScale(1.0f);
        }
    } else if (_scale9Enabled) {
        _imageRenderer->setPreferredSize(_contentSize);
        _imageRenderer->setScale(1.0f);
    } else {
        // Without a picture size the division below would be by zero.
        if (_imageTextureSize.width <= 0.0f || _imageTextureSize.height <= 0.0f) {
            _imageRenderer->setScale(1.0f);
            return;
        }
        _imageRenderer->setScaleXY(_contentSize.width / _imageTextureSize.width,
                                   _contentSize.height / _imageTextureSize.height);
    }
    _imageRenderer->setPositionXY(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
}

Widget* ImageView::createCloneInstance() {
    return ImageView::create();
}

void ImageView::copySpecialProperties(Widget* model) {
    auto* other = dynamic_cast<ImageView*>(model);
    if (other == nullptr) {
        return;
    }
    _prevIgnoreSize = other->_prevIgnoreSize;
    setScale9Enabled(other->_scale9Enabled);
    if (Sprite* sprite = other->_imageRenderer->getSprite()) {
        if (_imageRenderer->initWithSpriteFrame(sprite->getSpriteFrame())) {
            setupTexture();
        }
    }
    // Insets go last because they are clamped to _imageTextureSize, which setupTexture has just
    // filled in; against the empty size of a new widget they would collapse to nothing.
    setCapInsets(other->_capInsets);
}

} // namespace tessel::ui
