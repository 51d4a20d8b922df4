/*
 * Turns the widget's press, move, release and cancel hooks into calls of the touch callback, which
 * all pass through tell. That method keeps the button alive while the callback runs.
 */
#include "widgets/GameButton.h"

#include <new>

#include "base/Log.h"
#include "widgets/SoundsMgr.h"

using tessel::ui::Widget;

namespace {

const char* const kClickSound = "anniu.ogg";

} // namespace

GameButton* GameButton::create(const std::string& normalImage, const std::string& pressedImage,
                               const std::string& disabledImage, int textureKind) {
    if (normalImage.empty() && pressedImage.empty() && disabledImage.empty()) {
        tessel::log("gamebutton: made without images");
    }
    auto* button = new (std::nothrow) GameButton();
    // Any kind other than 1 is read as a plain file.
    const auto type = textureKind == 1 ? TextureResType::PLIST : TextureResType::LOCAL;
    if (button == nullptr || !button->init(normalImage, pressedImage, disabledImage, type)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

GameButton* GameButton::createInstance() {
    auto* button = new (std::nothrow) GameButton();
    if (button == nullptr || !button->init()) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

tessel::Ref* GameButton::createObject() {
    return createInstance();
}

void GameButton::releaseUpEvent() {
    // Without a callback the release is silent as well: the sound belongs to an answered tap.
    if (!_touchEventCallback) {
        return;
    }
    playEffectFile(kClickSound, false);
    tell(TouchEventType::ENDED);
}

void GameButton::cancelUpEvent() {
    tell(TouchEventType::CANCELED);
}

void GameButton::pushDownEvent() {
    tell(TouchEventType::BEGAN);
}

void GameButton::moveEvent() {
    tell(TouchEventType::MOVED);
}

void GameButton::tell(TouchEventType type) {
    // The callback may remove the button from its parent, the last reference but ours.
    retain();
    // A local copy is called, so a callback that replaces or clears the button's callback does not
    // destroy the function still running.
    if (TouchCallback callback = _touchEventCallback) {
        callback(this, type);
    }
    // This may delete the button, so no member may be touched after it.
    release();
}
