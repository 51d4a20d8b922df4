// The gallery's table of shots: every screen and dialog of the game in the states a player meets, each
// with how it is brought up from where the shot before left the game. This is the one place that knows
// how screens open: through the launched application and the main menu's own buttons, as a player
// opens them, and where no button reaches a state, through the screen's public entry point.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tessel {
class Node;
}
class GalleryDriver;
struct GallerySave;

struct GalleryShot {
    /// The picture's name: "main-menu", "tab-heroes", "stage-dialog", ...
    std::string screen;
    /// Brings the screen up; returns the node to check (a dialog, a page, the whole menu), null when
    /// it did not come up (say why through the driver's fail).
    std::function<tessel::Node*(GalleryDriver&)> open;
    /// The node laid over the whole view, whose ground must hide what is under it; unset for a screen
    /// that is not (a small dialog, the menu itself).
    std::function<tessel::Node*(GalleryDriver&, tessel::Node* root)> fullView = {};
    /// Puts the game back for the next shot; unset removes what the shot opened.
    std::function<void(GalleryDriver&, tessel::Node* root)> close = {};
};

/// The shots of one save, in the order they are taken.
std::vector<GalleryShot> galleryShots(const GallerySave& save);
