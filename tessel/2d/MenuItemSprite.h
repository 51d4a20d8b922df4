// A menu item that shows one of up to three images (normal, selected, disabled) by its state. The
// images are children of the item, anchored at their lower-left corner, and the item takes the normal
// image's size.
#pragma once

#include "2d/MenuItem.h"

namespace tessel {

class MenuItemSprite : public MenuItem {
public:
    /// A new autoreleased item; the selected and disabled images may be null. Null, with a log line,
    /// when the normal image is null or one of the images already has a parent.
    static MenuItemSprite* create(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                  const Callback& callback = nullptr);

    /// Anchor (0.5, 0.5), the callback, enabled and not selected, then the three images in the order
    /// normal, selected, disabled, and colour and opacity cascading to them. False, with a log line,
    /// when the normal image is null or an image is refused.
    bool initWithNormalSprite(Node* normalImage, Node* selectedImage, Node* disabledImage,
                              const Callback& callback);

    /// Replaces the normal image (the old one is removed with cleanup) and takes its content size.
    /// Nothing for the current image; a null image or one that has a parent is refused with a log line.
    void setNormalImage(Node* image);
    /// Replaces the selected image; null removes it. Nothing for the current one; an image that has a
    /// parent (the normal image among them) is refused with a log line.
    void setSelectedImage(Node* image);
    /// Replaces the disabled image, as setSelectedImage does.
    void setDisabledImage(Node* image);

    Node* getNormalImage() const { return _normalImage; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabledImage; }

    /// Shows the selected image in place of the normal one when there is one.
    void selected() override;
    /// Shows the normal image again.
    void unselected() override;
    /// Switches to the disabled image (when there is one) and back; an unchanged flag does nothing.
    void setEnabled(bool enabled) override;

    /// Disabled with a disabled image: only that image shows. Otherwise only the normal image shows.
    virtual void updateImagesVisibility();

protected:
    MenuItemSprite() = default;

private:
    // Swaps the image held in `slot` for `image`; false when the image was refused.
    bool replaceImage(Node*& slot, Node* image, const char* role);

    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

} // namespace tessel
