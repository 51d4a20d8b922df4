// The opaque ground of the main menu's pages and of the dialogs laid over the whole view: one picture,
// stretched over the visible rectangle, so that nothing of the map, the menu's columns or the start
// scene shows between a screen's panels.
#pragma once

namespace tessel::ui {
class ImageView;
}

class PageGround {
public:
    static constexpr const char* kPicture = "bgs/main_page_ground.png";

    /// The ground over the visible rectangle, its lower left corner at the origin of the node it goes
    /// into; null (logged) when the picture is missing.
    static tessel::ui::ImageView* create();
};
