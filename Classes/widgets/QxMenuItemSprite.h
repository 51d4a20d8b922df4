// A sprite menu item with the game's feel: it swells to 1.05 while pressed, clicks when activated, and
// ignores taps for a short delay after each activation, so one tap never triggers twice.
#pragma once

#include "2d/MenuItemSprite.h"

namespace tessel {
class Action;
}

namespace qxui {

class QxMenuItemSprite : public tessel::MenuItemSprite {
public:
    /// The item around the normal sprite (no selected or disabled image); null when the sprite is null
    /// or already has a parent (logged by the menu item).
    static QxMenuItemSprite* create(tessel::Node* normalSprite, const Callback& callback);

    ~QxMenuItemSprite() override;

    /// Clicks, calls back and then ignores taps for the activation delay; nothing while busy.
    void activate() override;
    /// Swells the normal sprite to 1.05 in 0.05 s.
    void selected() override;
    /// Shrinks the normal sprite back to 1.0 in 0.05 s.
    void unselected() override;

    bool isBusy() const { return _busy; }
    float getActivationDelay() const { return _activationDelaySeconds; }

protected:
    QxMenuItemSprite() = default;
    bool initWithSprite(tessel::Node* normalSprite, const Callback& callback);

private:
    bool _busy = false;
    tessel::Action* _pressAction = nullptr; // retained while held
    float _activationDelaySeconds = 0.05f;
};

} // namespace qxui
