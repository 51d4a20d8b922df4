// The bits of the stencil buffer, handed out to the clippers being drawn. Clipping nodes and the
// stencil-clipping layouts of the widget kit share this one allocator, so that any nesting of the two
// takes increasing bits instead of two counters both starting at bit 0. A clipper takes a layer when
// its stencil pass starts and gives it back after its children; siblings therefore reuse one bit.
// Main thread only, at draw time (inside custom commands).
#pragma once

#include <cstdint>

namespace tessel::StencilLayerAllocator {

/// What acquire returns when every bit is in use: the clipper draws its children unclipped.
inline constexpr int kNoLayer = -1;

/// The stencil bits of the bound frame buffer, read from GL on the first call that finds any and kept
/// from then on (clamped to 31, so that masks never shift past 32 bits); 0 while none was found.
int getBitCount();

/// Takes the next layer (0 for the outermost clipper) and returns it. When every bit is taken it returns
/// kNoLayer; the first such refusal for a given `overflowLogged` flag (the clipper's own, may be null)
/// logs one line naming `owner` and sets the flag, so a clipper nested too deep says so once and not
/// every frame.
int acquire(const char* owner, bool* overflowLogged);

/// Gives back the layer acquire returned last; kNoLayer is ignored. Layers are given back in the reverse
/// order they were taken.
void release(int layer);

/// The layer taken last and not given back, or kNoLayer while no clipper is drawing.
int getCurrentLayer();

/// The layer's own bit: what its stencil pass writes.
uint32_t layerBit(int layer);
/// The layer's bit and every lower bit: what its children test, so that they draw only inside every
/// enclosing clipper too.
uint32_t layerMask(int layer);

} // namespace tessel::StencilLayerAllocator
