/*
 * Holds the parts of a render command that need no inlining: the material hashes and the depth
 * lookup for 3D commands. Both hashes put their inputs in a local array of 32-bit values, so no
 * padding bytes reach XXH32.
 */
#include "renderer/RenderCommand.h"

#include <xxhash.h>

#include <cstdint>

#include "math/Mat4.h"
#include "renderer/RendererCameraHooks.h"

namespace tessel {

RenderCommand::~RenderCommand() = default;

uint32_t RenderCommand::hashMaterial(uint32_t programName, uint32_t textureId, uint32_t blendSource,
                                     uint32_t blendDestination) {
    const uint32_t key[4] = {programName, textureId, blendSource, blendDestination};
    return XXH32(key, sizeof(key), 0);
}

uint32_t RenderCommand::hashMaterial(uint32_t programName, uint32_t textureId, uint32_t blendSource,
                                     uint32_t blendDestination, const void* fixedState) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(fixedState);
    // The address goes in as two halves: 0x512345678 gives 0x12345678 and 5. Widening to 64 bits
    // first keeps the shift by 32 defined where pointers have 32 bits.
    const uint32_t key[6] = {programName,      textureId,         blendSource,
                             blendDestination, uint32_t(address), uint32_t(uint64_t(address) >> 32)};
    const uint32_t id = XXH32(key, sizeof(key), 0);
    return id != 0 ? id : 1;
}

void RenderCommand::init3D(const Mat4& modelView) {
    _is3D = true;
    if (const RendererCameraHooks* hooks = RendererCameraHooks::get()) {
        float depth = 0.0f;
        if (hooks->getVisitingCameraDepth(modelView, &depth)) {
            _depth = depth;
        }
    }
}

} // namespace tessel
