// The text widget of character maps: one label drawing fixed-size cells of an image, for scores and
// numbers.
#pragma once

#include <string>

#include "ui/Widget.h"

namespace tessel {
class Label;
}

namespace tessel::ui {

class TextAtlas : public Widget {
public:
    /// A new autoreleased empty widget; null when init fails.
    static TextAtlas* create();
    /// create, then setProperty; null when create fails.
    static TextAtlas* create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap);

    /// "TextAtlas".
    std::string getDescription() const override;

    /// The map's image and cells; the first byte of `startCharMap` is the first cell's character (0 for
    /// an empty string). An image that cannot be loaded is logged by the label.
    void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                     int itemHeight, const std::string& startCharMap);
    void setString(const std::string& text);
    const std::string& getString() const;

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    Label* getLabelRenderer() const { return _labelAtlasRenderer; }

protected:
    TextAtlas() = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

private:
    Label* _labelAtlasRenderer = nullptr;
    std::string _stringValue;
    std::string _charMapFileName;
    int _itemWidth = 0;
    int _itemHeight = 0;
    std::string _startCharMap;
    bool _labelAtlasRendererAdaptDirty = true;
};

} // namespace tessel::ui
