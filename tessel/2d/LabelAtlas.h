// A single-line text drawn from a character map: each byte of the string picks the cell
// (byte - first character) of the atlas node's texture grid. The director's statistics labels are made
// of it.
#pragma once

#include <string>

#include "2d/AtlasNode.h"
#include "2d/LabelProtocol.h"

namespace tessel {

class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    /// A new autoreleased label, not yet initialised (no atlas until initWithString); null when out of
    /// memory.
    static LabelAtlas* create();

    /// initWithTexture(texture, item size, one quad per byte of the text), then the text. False when the
    /// atlas node's init fails.
    bool initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                        int firstChar);

    /// Stores the text and rebuilds one quad per byte; the content size becomes (bytes x item width,
    /// item height). The atlas grows to exactly the byte count when it is too small.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _string; }

    /// Builds the quads of the text: cell (byte - first character) modulo 256, read across the rows of
    /// the texture grid; colour the displayed colour and opacity. Nothing when the grid has no column.
    void updateAtlasValues() override;
    /// Writes the displayed colour (scaled by the displayed opacity when opacity modifies RGB) into the
    /// corners of the text's quads. Nothing before the init.
    void updateColor() override;

    /// "<LabelAtlas | Tag = %d, Label = '%s'>".
    std::string getDescription() const override;

    /// The byte value drawn by cell 0.
    int getFirstChar() const { return _mapStartChar; }

protected:
    LabelAtlas();

    std::string _string;
    int _mapStartChar = 0;
};

} // namespace tessel
