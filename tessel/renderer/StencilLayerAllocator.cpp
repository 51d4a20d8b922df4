/*
 * Hands out stencil bits as a stack held in one counter: acquire steps it up, release steps it
 * down, and layerBit and layerMask turn a layer into values for GL.
 */
#include "renderer/StencilLayerAllocator.h"

#include <GLES2/gl2.h>

#include "base/Log.h"
#include "base/Macros.h"
#include "platform/GLCheck.h"

namespace tessel::StencilLayerAllocator {

namespace {

// Masks are 32-bit: the top bit stays unused so that layerMask never shifts by 32.
constexpr int kMaxBits = 31;

int s_bitCount = 0;
int s_currentLayer = kNoLayer;

} // namespace

int getBitCount() {
    // Zero also stands for "not read yet", so a query that finds no bits is repeated on the next
    // call.
    if (s_bitCount == 0) {
        GLint bits = 0;
        TS_GL_CHECK(glGetIntegerv(GL_STENCIL_BITS, &bits));
        s_bitCount = bits < 0 ? 0 : (bits > kMaxBits ? kMaxBits : int(bits));
    }
    return s_bitCount;
}

int acquire(const char* owner, bool* overflowLogged) {
    const int next = s_currentLayer + 1;
    // With 8 bits, layers 0 to 7 are granted; the ninth nested clipper has next = 8 and is
    // refused, leaving the counter as it was.
    if (next >= getBitCount()) {
        if (overflowLogged == nullptr || !*overflowLogged) {
            log("stencil: %s nested %d deep, past the %d stencil bits; its children draw unclipped",
                owner != nullptr ? owner : "a clipper", next + 1, getBitCount());
            if (overflowLogged != nullptr) {
                *overflowLogged = true;
            }
        }
        return kNoLayer;
    }
    s_currentLayer = next;
    return next;
}

void release(int layer) {
    if (layer == kNoLayer) {
        return;
    }
    TS_ASSERT(layer == s_currentLayer, "stencil layer %d given back while %d is the last taken", layer,
              s_currentLayer);
    s_currentLayer = layer - 1;
}

int getCurrentLayer() {
    return s_currentLayer;
}

uint32_t layerBit(int layer) {
    return layer < 0 || layer >= kMaxBits ? 0u : 1u << layer;
}

uint32_t layerMask(int layer) {
    const uint32_t bit = layerBit(layer);
    // Layer 2 has bit 4, and 4 | 3 gives 7. A layer out of range has bit 0 and must subtract
    // nothing, or the mask would wrap to all ones.
    return bit | (bit - (bit != 0 ? 1u : 0u));
}

} // namespace tessel::StencilLayerAllocator
