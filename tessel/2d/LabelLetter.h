// One letter of an atlas label as a sprite, made when a caller asks the label for it (Label::getLetter).
// It is a child of the label but draws nothing itself: its quad lives in the label's page atlas, at the
// letter's slot, so moving or tinting it changes that quad.
#pragma once

#include "2d/Sprite.h"

namespace tessel {

class LabelLetter : public Sprite {
public:
    /// A letter without a glyph (white image, no texture atlas); null when out of memory.
    static LabelLetter* create();
    /// A letter showing the rectangle (points) of the page texture; null when the init fails.
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    /// Nothing: the label draws the page the letter's quad is in.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    /// When dirty, the quad's corners from the node-to-parent transform (the label's space), written to
    /// the letter's slot; a hidden letter writes an empty quad. Then the children.
    void updateTransform() override;
    /// The displayed colour and opacity (premultiplied when opacity modifies RGB) into the quad's slot.
    void updateColor() override;

protected:
    LabelLetter() = default;
};

} // namespace tessel
