// The free-crystal offer over the main menu: the view dimmed and every touch taken, so nothing of the
// menu below answers while it shows, and the offer's panel. Its "bt_close" closes it; its "bt_get"
// closes it and runs the watch action (the crystals come later, with the video's finish notice).
// Main thread only.
#pragma once

#include <functional>

#include "2d/Layer.h"

class FreeCrystalsLayer : public tessel::LayerColor {
public:
    static constexpr const char* kLayout = "lyt/fdiamond_layer.lyt";

    /// A new offer over the visible view, or null (logged) when its layout does not load. The watch
    /// action runs once, after the offer has left its parent.
    static FreeCrystalsLayer* create(std::function<void()> onWatch);

    /// The offer's panel, the layout's node, set at half the visible top minus 480.
    tessel::Node* offer() const { return _offer; }

private:
    FreeCrystalsLayer() = default;
    bool initWithAction(std::function<void()> onWatch);

    tessel::Node* _offer = nullptr;
};
