/*
 * Keeps the attribute arrays of a particle system in one heap block and treats them uniformly
 * through a table of pointers to the array members. arraySlots builds that table afresh for each
 * operation, and allocation, release, copying and exchange loop over it instead of naming
 * attributes. init must have succeeded before elements are touched, since until then the array
 * pointers are null.
 */
#include "2d/ParticleData.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace tessel {

static_assert(sizeof(float) == sizeof(int32_t), "every particle array element is 4 bytes");

// Gives the addresses of the pointer members, not of the arrays, so that callers can reassign them
// as well as read them. A new attribute needs an entry here and a larger kArrayCount; one entry
// too few would leave a null slot for the loops to dereference.
void ParticleData::arraySlots(void** out[kArrayCount]) {
    void** const slots[kArrayCount] = {
        reinterpret_cast<void**>(&posx),
        reinterpret_cast<void**>(&posy),
        reinterpret_cast<void**>(&startPosX),
        reinterpret_cast<void**>(&startPosY),
        reinterpret_cast<void**>(&colorR),
        reinterpret_cast<void**>(&colorG),
        reinterpret_cast<void**>(&colorB),
        reinterpret_cast<void**>(&colorA),
        reinterpret_cast<void**>(&deltaColorR),
        reinterpret_cast<void**>(&deltaColorG),
        reinterpret_cast<void**>(&deltaColorB),
        reinterpret_cast<void**>(&deltaColorA),
        reinterpret_cast<void**>(&size),
        reinterpret_cast<void**>(&deltaSize),
        reinterpret_cast<void**>(&rotation),
        reinterpret_cast<void**>(&deltaRotation),
        reinterpret_cast<void**>(&timeToLive),
        reinterpret_cast<void**>(&atlasIndex),
        reinterpret_cast<void**>(&modeA.dirX),
        reinterpret_cast<void**>(&modeA.dirY),
        reinterpret_cast<void**>(&modeA.radialAccel),
        reinterpret_cast<void**>(&modeA.tangentialAccel),
        reinterpret_cast<void**>(&modeB.angle),
        reinterpret_cast<void**>(&modeB.degreesPerSecond),
        reinterpret_cast<void**>(&modeB.radius),
        reinterpret_cast<void**>(&modeB.deltaRadius),
    };
    for (int i = 0; i < kArrayCount; ++i) {
        out[i] = slots[i];
    }
}

bool ParticleData::init(int count) {
    release();
    if (count < 1) {
        return false;
    }
    // For 100 particles this is 100 * 4 * 26 = 10400 bytes, with posx at float offset 0, posy at
    // 100 and startPosX at 200.
    void* block = std::malloc(size_t(count) * sizeof(float) * kArrayCount);
    if (block == nullptr) {
        return false;
    }
    _block = block;
    void** slots[kArrayCount];
    arraySlots(slots);
    auto* cursor = static_cast<float*>(block);
    for (void** slot : slots) {
        *slot = cursor;
        cursor += count;
    }
    maxCount = count;
    return true;
}

void ParticleData::release() {
    std::free(_block);
    _block = nullptr;
    void** slots[kArrayCount];
    arraySlots(slots);
    for (void** slot : slots) {
        *slot = nullptr;
    }
    maxCount = 0;
}

void ParticleData::copyParticle(int dst, int src) {
    void** slots[kArrayCount];
    arraySlots(slots);
    for (void** slot : slots) {
        auto* array = static_cast<float*>(*slot);
        // memcpy moves the 4 bytes uninterpreted, which suits atlasIndex, an integer array seen
        // here through a float pointer.
        std::memcpy(array + dst, array + src, sizeof(float));
    }
}

void ParticleData::swap(ParticleData& other) {
    void** mine[kArrayCount];
    void** theirs[kArrayCount];
    arraySlots(mine);
    other.arraySlots(theirs);
    for (int i = 0; i < kArrayCount; ++i) {
        std::swap(*mine[i], *theirs[i]);
    }
    // The block travels with the pointers carved from it, so each object later frees the memory
    // its own arrays lie in.
    std::swap(_block, other._block);
    std::swap(maxCount, other.maxCount);
}

void ParticleData::copyFirst(const ParticleData& other, int count) {
    if (count <= 0 || _block == nullptr || other._block == nullptr) {
        return;
    }
    void** mine[kArrayCount];
    void** theirs[kArrayCount];
    arraySlots(mine);
    const_cast<ParticleData&>(other).arraySlots(theirs);
    for (int i = 0; i < kArrayCount; ++i) {
        std::memcpy(*mine[i], *theirs[i], size_t(count) * sizeof(float));
    }
}

} // namespace tessel
