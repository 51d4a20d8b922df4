// Immediate outlines: drawn straight to GL at once with the director's current model-view matrix,
// outside the render queue (call them from inside a custom command or outside a frame).
#pragma once

#include "math/Vec2.h"

namespace tessel::DrawPrimitives {

/// Draws the outline through the points (2D, in the current model-view space) in the draw colour
/// (white): a closed loop or an open strip. Nothing for fewer than 2 points or a null array (logged).
/// Main thread, with the GL context current.
void drawPoly(const Vec2* points, unsigned int count, bool closed);

/// Releases the primitives' program; the next outline fetches it again from the program cache.
void free();

} // namespace tessel::DrawPrimitives
