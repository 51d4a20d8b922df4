// The system-font text request: what a label hands to Texture2D::initWithString and what
// Device::getTextureDataForText renders.
#pragma once

#include <string>

#include "base/Types.h"
#include "math/Size.h"
#include "platform/TextAlignment.h"

namespace tessel {

/// A drop shadow. The text renderer does not draw it: labels draw shadows as a second sprite.
struct FontShadow {
    bool enabled = false;
    Size offset;
    float blur = 0.0f;
    /// 0 to 1.
    float opacity = 0.0f;
};

/// An outline around the glyphs, drawn under the fill.
struct FontStroke {
    bool enabled = false;
    ColorRGB color{0, 0, 0};
    uint8_t alpha = 255;
    /// Width of the outline in points (pixels of the bitmap).
    float size = 0.0f;
};

/// A plain value. The renderer reads the name, size, dimensions, fill colour and alpha and the stroke;
/// the alignments reach it as Device::TextAlign.
struct FontDefinition {
    /// A family name ("DejaVu Sans"); a path to a font file names the family by its base name.
    std::string fontName;
    /// Points; the bitmap has one pixel per point.
    int fontSize = 0;
    TextHAlignment alignment = TextHAlignment::Center;
    TextVAlignment vertAlignment = TextVAlignment::Top;
    /// The box the text is laid out in; a component of 0 means unconstrained.
    Size dimensions;
    ColorRGB fontFillColor{255, 255, 255};
    uint8_t fontAlpha = 255;
    FontShadow shadow;
    FontStroke stroke;
};

} // namespace tessel
