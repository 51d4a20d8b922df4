// The emitter of script type "Position": particles start at listed offsets from the emitter, each once
// per start in list order, or at random entries.
#pragma once

#include <cstdint>
#include <vector>

#include "math/Vec3.h"
#include "nimbus/core/NBEmitter.h"

namespace tessel {

class NBPositionEmitter : public NBEmitter {
public:
    /// A new emitter with no positions (it emits nothing), random order, autoreleased; null when memory
    /// runs out.
    static NBPositionEmitter* create();

    ~NBPositionEmitter() override;

    /// The base's, then the list starts again from its first entry.
    void notifyStart() override;
    /// None without positions; in order, no more than the entries left.
    unsigned int calculateRequestedParticles(float deltaTime) override;
    NBEmitter* clone() override;
    /// The base's settings, then the random flag and a copy of the list.
    void copyAttributesTo(NBEmitter* emitter) override;
    /// The emitter's derived position plus the scaled entry (not turned with the technique).
    void initParticlePosition(NBParticle3D* particle) override;

    void addPosition(const Vec3& position) { _positionList.push_back(position); }
    const std::vector<Vec3>& getPositions() const { return _positionList; }
    void setRandomPosition(bool randomPosition) { _randomPosition = randomPosition; }
    bool isRandomPosition() const { return _randomPosition; }

protected:
    NBPositionEmitter() = default;

    std::vector<Vec3> _positionList;
    bool _randomPosition = true;
    uint32_t _nextIndex = 0;
};

} // namespace tessel
