// The text widget of bitmap fonts: one label drawing a ".fnt" font.
#pragma once

#include <string>

#include "ui/Widget.h"

namespace tessel {
class Label;
}

namespace tessel::ui {

class TextBMFont : public Widget {
public:
    /// A new autoreleased widget without a font; null when init fails.
    static TextBMFont* create();
    /// The same with the text in the font file.
    static TextBMFont* create(const std::string& text, const std::string& fontFile);

    /// "TextBMFont".
    std::string getDescription() const override;

    /// Nothing for an empty name; a file that cannot be loaded is logged by the label.
    void setFntFile(const std::string& fileName);
    const std::string& getFntFile() const { return _fntFileName; }
    /// Kept before any font is loaded, sized only once there is one.
    void setString(const std::string& text);
    const std::string& getString() const { return _stringValue; }

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    Label* getLabelRenderer() const { return _labelBMFontRenderer; }

protected:
    TextBMFont() = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

private:
    Label* _labelBMFontRenderer = nullptr;
    bool _fntFileHasInit = false;
    std::string _fntFileName;
    std::string _stringValue;
    bool _labelBMFontRendererAdaptDirty = true;
};

} // namespace tessel::ui
