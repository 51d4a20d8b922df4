/*
 * Draws a selectable button from five stacked sprites: a box and a cross for normal use, a box for
 * the pressed look, and a box and a cross for the disabled look. The load methods put images on
 * them and mark them for fitting, and the loaded flags decide whether a state change swaps sprites
 * or falls back on zoom or a gray program state. adaptRenderers() later fits the marked sprites to
 * the content size and records the normal box's scale, which the state handlers start from.
 * initRenderer() has to run before images are loaded or the state changes.
 */
#include "ui/AbstractCheckButton.h"

#include "2d/Sprite.h"
#include "ui/WidgetImage.h"

namespace tessel::ui {

namespace {
constexpr const char* kCheckButtonKind = "check box";
} // namespace

bool AbstractCheckButton::init() {
    if (!Widget::init()) {
        return false;
    }
    setSelected(false);
    setTouchEnabled(true);
    return true;
}

// The images are optional: the loaders skip empty names, and a failed image load does not make
// this return false.
bool AbstractCheckButton::init(const std::string& backGround, const std::string& backGroundSelected,
                               const std::string& cross, const std::string& backGroundDisabled,
                               const std::string& frontCrossDisabled, TextureResType type) {
    if (!init()) {
        return false;
    }
    loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, type);
    return true;
}

// Creates all five sprites without images, so the handlers can show, hide and scale them without
// null checks, even when an image was never given.
void AbstractCheckButton::initRenderer() {
    _backGroundBoxRenderer = Sprite::createEmpty();
    _backGroundSelectedBoxRenderer = Sprite::createEmpty();
    _frontCrossRenderer = Sprite::createEmpty();
    _backGroundBoxDisabledRenderer = Sprite::createEmpty();
    _frontCrossDisabledRenderer = Sprite::createEmpty();
    // Equal z-orders: they draw in the order they are added.
    for (Sprite* sprite : {_backGroundBoxRenderer, _backGroundSelectedBoxRenderer, _frontCrossRenderer,
                           _backGroundBoxDisabledRenderer, _frontCrossDisabledRenderer}) {
        // The normal cross is added after both boxes it can lie on, and the disabled cross after
        // the disabled box, so no box covers its cross. All five share one tag, so only the member
        // pointers tell them apart.
        addProtectedChildWithTag(sprite, kRendererZOrder, kRendererTag);
    }
}

// --- Images ----------------------------------------------------------------------------------------------

void AbstractCheckButton::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                                       const std::string& cross, const std::string& backGroundDisabled,
                                       const std::string& frontCrossDisabled, TextureResType type) {
    loadTextureBackGround(backGround, type);
    loadTextureBackGroundSelected(backGroundSelected, type);
    loadTextureFrontCross(cross, type);
    loadTextureBackGroundDisabled(backGroundDisabled, type);
    loadTextureFrontCrossDisabled(frontCrossDisabled, type);
}

// Besides its frame variant, this is the only loader that passes an image's size to
// applyContentSize(); the other four images are just fitted to the widget. An empty name or a
// failed load leaves the size and the fitting mark as they were.
void AbstractCheckButton::loadTextureBackGround(const std::string& backGround, TextureResType type) {
    if (backGround.empty()) {
        return;
    }
    // Stored before the load, so it holds the type last asked for, even if that image could not be
    // loaded.
    _backGroundTexType = type;
    if (!loadSpriteImage(_backGroundBoxRenderer, backGround, type, kCheckButtonKind)) {
        return;
    }
    refreshDisplayedColorAndOpacity();
    applyContentSize(_backGroundBoxRenderer->getContentSize());
    _backGroundBoxRendererAdaptDirty = true;
}

// Does the same from an existing frame, for cloning; the stored texture type is left alone.
void AbstractCheckButton::loadTextureBackGroundFromFrame(SpriteFrame* frame) {
    if (frame == nullptr) {
        return;
    }
    _backGroundBoxRenderer->setSpriteFrame(frame);
    refreshDisplayedColorAndOpacity();
    applyContentSize(_backGroundBoxRenderer->getContentSize());
    _backGroundBoxRendererAdaptDirty = true;
}

void AbstractCheckButton::loadTextureBackGroundSelected(const std::string& backGroundSelected,
                                                        TextureResType type) {
    if (backGroundSelected.empty()) {
        return;
    }
    _backGroundSelectedTexType = type;
    if (!loadSpriteImage(_backGroundSelectedBoxRenderer, backGroundSelected, type, kCheckButtonKind)) {
        return;
    }
    refreshDisplayedColorAndOpacity();
    _backGroundSelectedBoxRendererAdaptDirty = true;
    // Set only after a successful load, because onPressStateChangedToPressed() hides the normal
    // box when it is set; without an image behind it, the pressed button would show no box. A
    // later failed load does not clear it.
    _isBackgroundSelectedTextureLoaded = true;
}

void AbstractCheckButton::loadTextureFrontCross(const std::string& cross, TextureResType type) {
    if (cross.empty()) {
        return;
    }
    _frontCrossTexType = type;
    if (!loadSpriteImage(_frontCrossRenderer, cross, type, kCheckButtonKind)) {
        return;
    }
    refreshDisplayedColorAndOpacity();
    _frontCrossRendererAdaptDirty = true;
}

void AbstractCheckButton::loadTextureBackGroundDisabled(const std::string& backGroundDisabled,
                                                        TextureResType type) {
    if (backGroundDisabled.empty()) {
        return;
    }
    _backGroundDisabledTexType = type;
    if (!loadSpriteImage(_backGroundBoxDisabledRenderer, backGroundDisabled, type, kCheckButtonKind)) {
        return;
    }
    refreshDisplayedColorAndOpacity();
    _backGroundBoxDisabledRendererAdaptDirty = true;
    // One half of a pair: the disabled box is swapped in only when the disabled cross has been
    // loaded too.
    _isBackgroundDisabledTextureLoaded = true;
}

void AbstractCheckButton::loadTextureFrontCrossDisabled(const std::string& frontCrossDisabled,
                                                        TextureResType type) {
    if (frontCrossDisabled.empty()) {
        return;
    }
    _frontCrossDisabledTexType = type;
    if (!loadSpriteImage(_frontCrossDisabledRenderer, frontCrossDisabled, type, kCheckButtonKind)) {
        return;
    }
    refreshDisplayedColorAndOpacity();
    _frontCrossDisabledRendererAdaptDirty = true;
    _isFrontCrossDisabledTextureLoaded = true;
}

// Acts only on a real change, so repeating the current value does not disturb the visibility a
// state handler gave the cross. For example, setSelected(true) on a selected, disabled button
// leaves the normal cross hidden.
void AbstractCheckButton::setSelected(bool selected) {
    if (selected == _isSelected) {
        return;
    }
    _isSelected = selected;
    _frontCrossRenderer->setVisible(_isSelected);
}

Node* AbstractCheckButton::getVirtualRenderer() {
    return _backGroundBoxRenderer;
}

// The image's own size, the one fitSprite() divides by, not the size after scaling.
Size AbstractCheckButton::getVirtualRendererSize() const {
    return _backGroundBoxRenderer->getContentSize();
}

// --- Looks -----------------------------------------------------------------------------------------------

void AbstractCheckButton::onPressStateChangedToNormal() {
    // Takes back what the other two handlers can leave behind: swapped boxes, the gray program
    // state and the zoom.
    _backGroundBoxRenderer->setVisible(true);
    _backGroundSelectedBoxRenderer->setVisible(false);
    _backGroundBoxDisabledRenderer->setVisible(false);
    _frontCrossDisabledRenderer->setVisible(false);
    _backGroundBoxRenderer->setGLProgramState(getNormalGLProgramState());
    _frontCrossRenderer->setGLProgramState(getNormalGLProgramState());
    _backGroundBoxRenderer->setScaleXY(_backgroundTextureScaleX, _backgroundTextureScaleY);
    _frontCrossRenderer->setScaleXY(_backgroundTextureScaleX, _backgroundTextureScaleY);
    if (_isSelected) {
        _frontCrossRenderer->setVisible(true);
        // The scale set above is the box's. Marking the cross lets adaptRenderers() fit it by its
        // own size again: in a 100 by 100 widget that does not ignore its size, a 50 by 50 box
        // needs scale 2, but a 25 by 25 cross needs 4.
        _frontCrossRendererAdaptDirty = true;
    }
}

void AbstractCheckButton::onPressStateChangedToPressed() {
    _backGroundBoxRenderer->setGLProgramState(getNormalGLProgramState());
    _frontCrossRenderer->setGLProgramState(getNormalGLProgramState());
    // With a pressed image the boxes are swapped and nothing is zoomed; the zoom below is the
    // substitute when there is none.
    if (_isBackgroundSelectedTextureLoaded) {
        _backGroundBoxRenderer->setVisible(false);
        _backGroundSelectedBoxRenderer->setVisible(true);
        _backGroundBoxDisabledRenderer->setVisible(false);
        _frontCrossDisabledRenderer->setVisible(false);
        return;
    }
    // Added to the recorded scale, not multiplied: scale 2 with a zoom of 0.1 gives 2.1. Starting
    // from the recorded scale, not the sprite's current one, keeps repeated presses from adding
    // up.
    const float x = _backgroundTextureScaleX + _zoomScale;
    const float y = _backgroundTextureScaleY + _zoomScale;
    _backGroundBoxRenderer->setScaleXY(x, y);
    _frontCrossRenderer->setScaleXY(x, y);
}

void AbstractCheckButton::onPressStateChangedToDisabled() {
    // Both disabled images are needed for the swap; if either is missing, the gray program state
    // is put on the normal sprites instead.
    if (_isBackgroundDisabledTextureLoaded && _isFrontCrossDisabledTextureLoaded) {
        _backGroundBoxRenderer->setVisible(false);
        _backGroundBoxDisabledRenderer->setVisible(true);
    } else {
        _backGroundBoxRenderer->setGLProgramState(getGrayGLProgramState());
        _frontCrossRenderer->setGLProgramState(getGrayGLProgramState());
    }
    _backGroundSelectedBoxRenderer->setVisible(false);
    _frontCrossRenderer->setVisible(false);
    // Drops the zoom a press may have left, since a button can be disabled while it is held down.
    _backGroundBoxRenderer->setScaleXY(_backgroundTextureScaleX, _backgroundTextureScaleY);
    _frontCrossRenderer->setScaleXY(_backgroundTextureScaleX, _backgroundTextureScaleY);
    if (_isSelected) {
        _frontCrossDisabledRenderer->setVisible(true);
        _frontCrossDisabledRendererAdaptDirty = true;
    }
}

// --- Fitting ---------------------------------------------------------------------------------------------

void AbstractCheckButton::onSizeChanged() {
    Widget::onSizeChanged();
    // Only marks the sprites, so several size changes before the next adaptRenderers() cost a
    // single fit.
    _backGroundBoxRendererAdaptDirty = true;
    _backGroundSelectedBoxRendererAdaptDirty = true;
    _frontCrossRendererAdaptDirty = true;
    _backGroundBoxDisabledRendererAdaptDirty = true;
    _frontCrossDisabledRendererAdaptDirty = true;
}

// Stretches each axis on its own, without keeping the image's proportions: a 50 by 50 image in a
// 100 by 50 widget gets scale 2, 1. When the widget ignores its size, the scale stays 1, 1 and the
// sprite is only centered.
bool AbstractCheckButton::fitSprite(Sprite* sprite, Vec2* outScale) {
    outScale->set(1.0f, 1.0f);
    if (!_ignoreSize) {
        const Size& size = sprite->getContentSize();
        // Guards the division below for a sprite with no area, such as one without an image. The
        // caller then gets scale 1, 1, and the position is not changed.
        if (size.width <= 0.0f || size.height <= 0.0f) {
            sprite->setScale(1.0f);
            return false;
        }
        outScale->set(_contentSize.width / size.width, _contentSize.height / size.height);
    }
    sprite->setScaleXY(outScale->x, outScale->y);
    sprite->setPositionXY(_contentSize.width / 2.0f, _contentSize.height / 2.0f);
    return true;
}

void AbstractCheckButton::adaptRenderers() {
    Vec2 scale;
    // Handled apart from the others because its scale is kept as the base for the state handlers;
    // the scales of the other four are discarded.
    if (_backGroundBoxRendererAdaptDirty) {
        fitSprite(_backGroundBoxRenderer, &scale);
        _backgroundTextureScaleX = scale.x;
        _backgroundTextureScaleY = scale.y;
        _backGroundBoxRendererAdaptDirty = false;
    }
    // Holds the addresses of the flags, so the loop clears the members themselves and not copies.
    const std::pair<Sprite*, bool*> others[] = {
        {_backGroundSelectedBoxRenderer, &_backGroundSelectedBoxRendererAdaptDirty},
        {_frontCrossRenderer, &_frontCrossRendererAdaptDirty},
        {_backGroundBoxDisabledRenderer, &_backGroundBoxDisabledRendererAdaptDirty},
        {_frontCrossDisabledRenderer, &_frontCrossDisabledRendererAdaptDirty},
    };
    for (const auto& [sprite, dirty] : others) {
        if (*dirty) {
            fitSprite(sprite, &scale);
            *dirty = false;
        }
    }
}

// --- Cloning ---------------------------------------------------------------------------------------------

void AbstractCheckButton::copySpecialProperties(Widget* model) {
    auto* other = dynamic_cast<AbstractCheckButton*>(model);
    if (other == nullptr) {
        return;
    }
    // Goes through the loader, so the clone also takes over the box's size; the other four frames
    // need no such step.
    loadTextureBackGroundFromFrame(other->_backGroundBoxRenderer->getSpriteFrame());
    const std::pair<Sprite*, Sprite*> pairs[] = {
        {_backGroundSelectedBoxRenderer, other->_backGroundSelectedBoxRenderer},
        {_frontCrossRenderer, other->_frontCrossRenderer},
        {_backGroundBoxDisabledRenderer, other->_backGroundBoxDisabledRenderer},
        {_frontCrossDisabledRenderer, other->_frontCrossDisabledRenderer},
    };
    for (const auto& [mine, theirs] : pairs) {
        // Where the model has no frame, the clone's sprite keeps what it has.
        if (SpriteFrame* frame = theirs->getSpriteFrame()) {
            mine->setSpriteFrame(frame);
        }
        refreshDisplayedColorAndOpacity();
    }
    // Setting frames directly bypasses the loaders, so their fitting marks have to be set here.
    _backGroundSelectedBoxRendererAdaptDirty = true;
    _frontCrossRendererAdaptDirty = true;
    _backGroundBoxDisabledRendererAdaptDirty = true;
    _frontCrossDisabledRendererAdaptDirty = true;
    setSelected(other->_isSelected);
    _zoomScale = other->_zoomScale;
    // Gives the state handlers the model's scale to work from until adaptRenderers() fits this box
    // and records its own.
    _backgroundTextureScaleX = other->_backgroundTextureScaleX;
    _backgroundTextureScaleY = other->_backgroundTextureScaleY;
    // The loaders that set these flags were bypassed too. Without the copies, a clone with a
    // pressed image would zoom on a press instead of showing it.
    _isBackgroundSelectedTextureLoaded = other->_isBackgroundSelectedTextureLoaded;
    _isBackgroundDisabledTextureLoaded = other->_isBackgroundDisabledTextureLoaded;
    _isFrontCrossDisabledTextureLoaded = other->_isFrontCrossDisabledTextureLoaded;
}

} // namespace tessel::ui
