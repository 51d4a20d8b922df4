// The announcement: a text dialog the main menu shows once when the platform setting "annc_show" reads
// "1", with the text of "annc_content" (the layout's own text when that is empty). Modal; closing it
// lets the main menu go on with its other pop-ups.
#pragma once

#include "2d/Layer.h"

class AnncLayer : public tessel::LayerColor {
public:
    static constexpr const char* kLayout = "lyt/announcement_layer.lyt";
    static constexpr const char* kSheet = "ui/storyui.plist";
    static constexpr const char* kContentKey = "annc_content";
    static constexpr const char* kShowKey = "annc_show";

    /// Whether the settings ask for the announcement ("annc_show" is "1").
    static bool isWanted();
    static AnncLayer* create();
    ~AnncLayer() override;

    tessel::Node* layout() const { return _root; }

private:
    AnncLayer();
    bool init() override;

    tessel::Node* _root = nullptr;
};
