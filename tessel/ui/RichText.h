// Styled text runs laid out as one block: on one unbounded line with ignore size, else broken between
// characters into lines of the widget's width, stacked down from its top edge and sharing each line's
// bottom edge. Each run becomes one label per line it touches; the labels are rebuilt only after the
// runs or the ignore-size flag change.
#pragma once

#include <string>
#include <vector>

#include "base/RefVector.h"
#include "ui/RichElement.h"
#include "ui/Widget.h"

namespace tessel {
class Label;
}

namespace tessel::ui {

class RichText : public Widget {
public:
    /// A new autoreleased rich text without runs; null when init fails.
    static RichText* create();

    /// "RichText".
    std::string getDescription() const override;

    /// Appends (and retains) the run; null is ignored.
    void pushBackElement(RichElement* element);
    /// An index outside the list is ignored.
    void removeElement(int index);
    const RefVector<RichElement*>& getElements() const { return _richElements; }
    void setIgnoreSize(bool ignore) override;
    /// Rebuilds the labels when something changed since the last pass.
    void formatText();

protected:
    RichText() = default;

    void initRenderer() override {}
    void adaptRenderers() override { formatText(); }

private:
    Label* makeLabel(const std::string& text, const std::string& fontName, float fontSize,
                     const ColorRGB& color, uint8_t opacity) const;
    void handleTextRenderer(const std::string& text, const std::string& fontName, float fontSize,
                            const ColorRGB& color, uint8_t opacity);
    void addNewLine();
    void pushToContainer(Node* renderer);
    void formatRenderers();

    bool _formatTextDirty = true;
    RefVector<RichElement*> _richElements;
    std::vector<RefVector<Node*>> _elementRenders;
    float _leftSpaceWidth = 0.0f;
    float _verticalSpace = 0.0f;
};

} // namespace tessel::ui
