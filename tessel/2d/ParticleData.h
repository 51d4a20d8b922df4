// The particles of one system as parallel arrays (one per attribute, one element per particle), so that
// each pass of emission and update walks one or two flat arrays.
#pragma once

#include <cstdint>

namespace tessel {

class ParticleData {
public:
    ParticleData() = default;
    ~ParticleData() { release(); }

    ParticleData(const ParticleData&) = delete;
    ParticleData& operator=(const ParticleData&) = delete;

    /// Frees any arrays held and allocates all of them with room for `count` particles (contents
    /// undefined). False, with nothing held, for a count below 1 or when memory runs out.
    bool init(int count);
    /// Frees the arrays; the pointers become null and the count 0.
    void release();
    /// Copies every attribute of particle `src` into particle `dst`.
    void copyParticle(int dst, int src);
    /// Exchanges the arrays of the two.
    void swap(ParticleData& other);
    /// Copies the first `count` particles of every array of `other` into this one, which must hold them.
    void copyFirst(const ParticleData& other, int count);

    float* posx = nullptr;
    float* posy = nullptr;
    float* startPosX = nullptr;
    float* startPosY = nullptr;

    float* colorR = nullptr;
    float* colorG = nullptr;
    float* colorB = nullptr;
    float* colorA = nullptr;

    // Colour change per second.
    float* deltaColorR = nullptr;
    float* deltaColorG = nullptr;
    float* deltaColorB = nullptr;
    float* deltaColorA = nullptr;

    float* size = nullptr;
    float* deltaSize = nullptr;
    float* rotation = nullptr; // degrees
    float* deltaRotation = nullptr;
    float* timeToLive = nullptr; // seconds
    int32_t* atlasIndex = nullptr;

    // Gravity mode.
    struct {
        float* dirX = nullptr;
        float* dirY = nullptr;
        float* radialAccel = nullptr;
        float* tangentialAccel = nullptr;
    } modeA;

    // Radius mode; angles in radians.
    struct {
        float* angle = nullptr;
        float* degreesPerSecond = nullptr; // radians per second, despite the name
        float* radius = nullptr;
        float* deltaRadius = nullptr;
    } modeB;

    int maxCount = 0;

private:
    /// The 26 arrays, in declaration order, for the loops over all of them.
    static constexpr int kArrayCount = 26;
    void arraySlots(void** out[kArrayCount]);
    // All arrays live in one allocation, carved in declaration order.
    void* _block = nullptr;
};

} // namespace tessel
