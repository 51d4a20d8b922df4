// The pause dialog the main menu opens from its top bar, on the world map and in a fight: it dims and
// takes every touch, stands the level screen and the maps still while it shows, and offers leave,
// continue, and the music and sound switches. Main thread.
#pragma once

#include <functional>

#include "2d/Layer.h"

namespace tessel::ui {
class Button;
}

class PauseLayer : public tessel::Layer {
public:
    static constexpr const char* kLayout = "lyt/pauselayer.lyt";
    static constexpr int kZOrder = 9;
    static constexpr int kDimOpacity = 200;

    static PauseLayer* create();
    /// How the battle map leaves a running fight (the level screen ends it, the map slides back to the
    /// world-map view); the battle map's code sets it. Unset, leaving a fight only restores the menu.
    static void setLeaveFight(std::function<void()> leave);

    /// The music and sound buttons show the current switches.
    void refreshToggles();

    tessel::ui::Button* leaveButton() const { return _leaveButton; }
    tessel::ui::Button* musicButton() const { return _musicButton; }
    tessel::ui::Button* soundButton() const { return _soundButton; }
    tessel::ui::Button* continueButton() const { return _continueButton; }

private:
    PauseLayer() = default;
    bool init() override;
    void onLeave();
    void onContinue();
    void onMusic();
    void onSound();

    tessel::ui::Button* _leaveButton = nullptr;
    tessel::ui::Button* _musicButton = nullptr;
    tessel::ui::Button* _soundButton = nullptr;
    tessel::ui::Button* _continueButton = nullptr;
};
