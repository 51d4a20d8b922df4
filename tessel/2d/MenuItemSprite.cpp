/*
 * Keeps up to three image nodes as children of a menu item and switches their visibility with its
 * state. Images come in through replaceImage, which checks the new node before it touches the
 * slot, so a refused image leaves the old one in place. updateImagesVisibility chooses by the
 * enabled flag alone, while selected() and unselected() set the visibility themselves.
 */
#include "2d/MenuItemSprite.h"

#include <new>

#include "base/Log.h"
#include "base/Macros.h"

namespace tessel {

namespace {

void show(Node* image, bool visible) {
    if (image != nullptr) {
        image->setVisible(visible);
    }
}

} // namespace

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                       const Callback& callback) {
    auto* item = new (std::nothrow) MenuItemSprite();
    if (item && item->initWithNormalSprite(normalImage, selectedImage, disabledImage, callback)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemSprite::initWithNormalSprite(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                          const Callback& callback) {
    TS_FAIL_IF(normalImage == nullptr, false, "menu item: a sprite item needs a normal image");
    // Must come first: it sets the enabled flag that updateImagesVisibility reads below.
    initWithCallback(callback);
    // Stops at the first refusal; create() then deletes the item together with the images already
    // added.
    if (!replaceImage(_normalImage, normalImage, "normal") ||
        !replaceImage(_selectedImage, selectedImage, "selected") ||
        !replaceImage(_disabledImage, disabledImage, "disabled")) {
        return false;
    }
    setContentSize(_normalImage->getContentSize());
    updateImagesVisibility();
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

bool MenuItemSprite::replaceImage(Node*& slot, Node* image, const char* role) {
    // The current image has this item as its parent, so without this test it would be refused
    // below. A null for an empty slot ends here too.
    if (image == slot) {
        return true;
    }
    // A parented node cannot be added a second time: this also refuses one node in two roles.
    TS_FAIL_IF(image != nullptr && image->getParent() != nullptr, false,
               "menu item: the %s image %s of %s already has a parent", role, image->getDescription().c_str(),
               getDescription().c_str());
    if (image != nullptr) {
        addChild(image);
        image->setAnchorPoint(Vec2::ZERO);
    }
    // `slot` is the member itself and names a removed node until it is overwritten below.
    if (slot != nullptr) {
        removeChild(slot, true);
    }
    slot = image;
    return true;
}

void MenuItemSprite::setNormalImage(Node* image) {
    TS_FAIL_IF(image == nullptr, , "menu item: a null normal image for %s is refused",
               getDescription().c_str());
    // replaceImage also returns true for the current image, so that case is tested here to skip
    // the resize.
    if (image == _normalImage || !replaceImage(_normalImage, image, "normal")) {
        return;
    }
    setContentSize(_normalImage->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    if (image != _selectedImage && replaceImage(_selectedImage, image, "selected")) {
        updateImagesVisibility();
    }
}

void MenuItemSprite::setDisabledImage(Node* image) {
    if (image != _disabledImage && replaceImage(_disabledImage, image, "disabled")) {
        updateImagesVisibility();
    }
}

void MenuItemSprite::updateImagesVisibility() {
    const bool showDisabled = !_enabled && _disabledImage != nullptr;
    show(_normalImage, !showDisabled);
    // Hidden even while the item is selected: the selected image shows again at the next
    // selected().
    show(_selectedImage, false);
    show(_disabledImage, showDisabled);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    if (_normalImage == nullptr) {
        return;
    }
    show(_disabledImage, false);
    show(_normalImage, _selectedImage == nullptr);
    show(_selectedImage, true);
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    if (_normalImage == nullptr) {
        return;
    }
    show(_normalImage, true);
    show(_selectedImage, false);
    show(_disabledImage, false);
}

void MenuItemSprite::setEnabled(bool enabled) {
    // An unchanged flag must not reach updateImagesVisibility, which would hide the image of a
    // selected item.
    if (enabled != _enabled) {
        MenuItem::setEnabled(enabled);
        updateImagesVisibility();
    }
}

} // namespace tessel
