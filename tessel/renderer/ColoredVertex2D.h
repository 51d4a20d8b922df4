// The vertex of coloured 2D geometry drawn from the node's own buffers (draw nodes, progress timers).
// Shared with GL as it is, so its layout is fixed.
#pragma once

#include <cstddef>

#include "base/Types.h"
#include "math/Vec2.h"

namespace tessel {

/// Position (x, y), colour (four bytes), texture coordinate (u, v): 20 bytes, no padding. Outlines carry
/// their edge normal in the texture coordinate.
struct ColoredVertex2D {
    Vec2 vertices;
    ColorRGBA colors;
    Vec2 texCoords;
};

static_assert(sizeof(ColoredVertex2D) == 20, "ColoredVertex2D is fed to GL with a stride of 20");
static_assert(offsetof(ColoredVertex2D, colors) == 8 && offsetof(ColoredVertex2D, texCoords) == 12,
              "attribute offsets of ColoredVertex2D");

} // namespace tessel
