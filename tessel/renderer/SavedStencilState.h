// The stencil settings a clipper changes for its pass, read from GL before the pass and put back after
// its children, so whatever drew around the clipper keeps its own stencil use. Clipping nodes and the
// stencil-clipping layouts share it. Main thread only, at draw time.
#pragma once

#include <cstdint>

namespace tessel {

struct SavedStencilState {
    bool testEnabled = false;
    uint32_t writeMask = ~0u;
    uint32_t func = 0x0207; // GL_ALWAYS
    int32_t ref = 0;
    uint32_t valueMask = ~0u;
    uint32_t fail = 0x1E00; // GL_KEEP
    uint32_t passDepthFail = 0x1E00;
    uint32_t passDepthPass = 0x1E00;

    /// The current test switch, function, operations and write mask of GL.
    static SavedStencilState current();
    /// Puts these settings back into GL, switching the test off again if it was off.
    void restore() const;
};

} // namespace tessel
