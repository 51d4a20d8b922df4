// How ColoredVertex2D arrays are handed to GL: the three attribute arrays and their pointers into the
// bound array buffer.
#pragma once

#include <cstdint>

#include "renderer/GLProgram.h"

namespace tessel {

/// The attribute arrays of ColoredVertex2D, as a mask for GLStateCache::enableVertexAttribs: position,
/// colour, texture coordinate.
constexpr uint32_t kColoredVertex2DAttribs = (1u << GLProgram::VERTEX_ATTRIB_POSITION) |
                                             (1u << GLProgram::VERTEX_ATTRIB_COLOR) |
                                             (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD);

/// Points the three attributes at the bound array buffer laid out as ColoredVertex2D: two floats of
/// position, four normalised bytes of colour, two floats of texture coordinate. Main thread.
void pointColoredVertex2DAttribs();

} // namespace tessel
