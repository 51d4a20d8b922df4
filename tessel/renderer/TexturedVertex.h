// The vertex of all 2D drawing and the quad of four of them. Both are shared with GL as they are, so
// their layouts are fixed: the renderer's batches and the texture atlas point GL straight at them.
#pragma once

#include <cstddef>

#include "base/Types.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace tessel {

/// Position (x, y, z), colour (four bytes), texture coordinate (u, v): 24 bytes, no padding.
struct TexturedVertex {
    Vec3 vertices;
    ColorRGBA colors;
    Vec2 texCoords;
};

/// Four vertices drawn as two triangles, 0 1 2 and 3 2 1: top left, bottom left, top right, bottom
/// right for a sprite, so the triangles share the second and third vertex.
struct TexturedQuad {
    TexturedVertex tl;
    TexturedVertex bl;
    TexturedVertex tr;
    TexturedVertex br;
};

static_assert(sizeof(TexturedVertex) == 24, "TexturedVertex is fed to GL with a stride of 24");
static_assert(offsetof(TexturedVertex, colors) == 12 && offsetof(TexturedVertex, texCoords) == 16,
              "attribute offsets of TexturedVertex");
static_assert(sizeof(TexturedQuad) == 96, "TexturedQuad is four TexturedVertex");

} // namespace tessel
