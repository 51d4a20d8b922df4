// The game's push button: a release inside clicks ("anniu.ogg", when sound effects are on) and tells
// the touch callback; a release outside tells it the touch was cancelled, silently. The widget's click
// callback is never fired: the game's buttons answer through their touch callback only.
#pragma once

#include <string>

#include "ui/Button.h"

class GameButton : public tessel::ui::Button {
public:
    /// A button with the three images (each may be empty) of the texture kind (0 file, 1 sprite frame);
    /// null when init fails. A button without any image is logged and made without pictures.
    static GameButton* create(const std::string& normalImage, const std::string& pressedImage,
                              const std::string& disabledImage, int textureKind);
    /// An empty button (the layout reader fills it); registered with the object factory as "GameButton".
    static GameButton* createInstance();
    /// The object factory's creation function.
    static tessel::Ref* createObject();

    /// The touch callback with type BEGAN / MOVED, as the widget base sends them; the base never calls
    /// these two, they are for code that drives a button itself.
    virtual void pushDownEvent();
    virtual void moveEvent();

protected:
    GameButton() = default;

    void releaseUpEvent() override;
    void cancelUpEvent() override;

private:
    void tell(TouchEventType type);
};
