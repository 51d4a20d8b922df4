// "TextureAnimator": steps each particle through a range of texture cells, looping, going up and down,
// or jumping at random; on one shared clock or on a step of each particle's own derived from its life.
#pragma once

#include <cstdint>

#include "nimbus/core/NBAffector.h"

namespace tessel {

class NBTextureAnimator : public NBAffector {
public:
    enum : int32_t { kLoop = 0, kUpDown = 1, kRandom = 2 };

    /// Cells 0 to 0, loop, random start, no shared step; autoreleased, null when memory runs out.
    static NBTextureAnimator* create();
    ~NBTextureAnimator() override;

    /// With a shared step: ticks the shared clock.
    void preUpdateAffector(float deltaTime) override;
    /// Moves the particle's cell on when its clock (the shared or its own) is due.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    /// The first cell, and without a shared step the particle's own step from its life.
    void initParticleForEmission(NBParticle3D* particle) override;
    void copyAttributesTo(NBAffector* affector) override;

    /// Seconds per cell for every particle at once.
    void setTimeStep(float timeStep) {
        _timeStep = timeStep;
        _timeStepSet = true;
    }
    float getTimeStep() const { return _timeStep; }
    bool isTimeStepSet() const { return _timeStepSet; }
    /// kLoop, kUpDown or kRandom.
    void setTextureAnimationType(int32_t type) { _textureAnimationType = type; }
    int32_t getTextureAnimationType() const { return _textureAnimationType; }
    void setTextureCoordsStart(uint16_t start) { _textureCoordsStart = start; }
    uint16_t getTextureCoordsStart() const { return _textureCoordsStart; }
    void setTextureCoordsEnd(uint16_t end) { _textureCoordsEnd = end; }
    uint16_t getTextureCoordsEnd() const { return _textureCoordsEnd; }
    void setTextureStartRandom(bool random) { _textureStartRandom = random; }
    bool isTextureStartRandom() const { return _textureStartRandom; }

private:
    NBTextureAnimator() = default;

    /// The end in use: a range that ends below its start is the start alone.
    uint16_t endInUse() const {
        return _textureCoordsEnd < _textureCoordsStart ? _textureCoordsStart : _textureCoordsEnd;
    }
    uint16_t randomCell() const;
    void advance(NBParticle3D* particle) const;

    float _timeStep = 0.0f;
    float _timeStepCount = 0.0f;
    bool _textureStartRandom = true;
    bool _timeStepSet = false;
    bool _nextIndexDue = false;
    int32_t _textureAnimationType = kLoop;
    uint16_t _textureCoordsStart = 0;
    uint16_t _textureCoordsEnd = 0;
};

} // namespace tessel
