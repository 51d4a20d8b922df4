// How TexturedVertex arrays are handed to GL: the three attribute arrays and their pointers into the
// bound array buffer or client memory. The renderer's batches and the texture atlas draw from them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "renderer/GLProgram.h"

namespace tessel {

struct TexturedVertex;

/// The attribute arrays of TexturedVertex, as a mask for GLStateCache::enableVertexAttribs: position,
/// colour, texture coordinate.
constexpr uint32_t kTexturedVertexAttribs = (1u << GLProgram::VERTEX_ATTRIB_POSITION) |
                                            (1u << GLProgram::VERTEX_ATTRIB_COLOR) |
                                            (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD);

/// Points the three attributes at the bound array buffer laid out as TexturedVertex, from the vertex
/// `firstVertex` on (so that 16-bit indices can address a run of vertices deeper in the buffer). Main
/// thread.
void pointTexturedVertexAttribs(size_t firstVertex = 0);
/// Points the three attributes at client memory laid out as TexturedVertex, from `vertices` on; no
/// array buffer may be bound. GL reads them during each draw call. Main thread.
void pointTexturedVertexAttribs(const TexturedVertex* vertices);

} // namespace tessel
