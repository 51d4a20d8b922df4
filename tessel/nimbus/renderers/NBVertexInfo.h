// The vertex the Nimbus entity renders and the billboard chain write: position, texture coordinate and
// colour, interleaved, fed to the 3D particle programs.
#pragma once

#include <cstddef>

#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace tessel {

struct VertexInfo {
    Vec3 position;
    Vec2 uv;
    /// Red, green, blue and alpha, 0..1.
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
};

// The attribute pointers ("a_position" 0, "a_texCoord" 12, "a_color" 20, stride 36) assume this layout.
static_assert(sizeof(VertexInfo) == 36, "VertexInfo must be 36 bytes");
static_assert(offsetof(VertexInfo, uv) == 12, "VertexInfo uv at byte 12");
static_assert(offsetof(VertexInfo, color) == 20, "VertexInfo colour at byte 20");

} // namespace tessel
