// "Line": at random moments pulls particles towards random points beside the line from where each was
// emitted towards an end point; the end and the particles turn with the system.
#pragma once

#include "math/Vec3.h"
#include "nimbus/core/NBAffector.h"

namespace tessel {

class NBLineAffector : public NBAffector {
public:
    /// Deviation 1, step 0.1 s, drift 0, end (0, 0, 0); autoreleased, null when memory runs out.
    static NBLineAffector* create();
    ~NBLineAffector() override;

    /// Scales the deviation by the length of the new scale; the affector's own scale is kept.
    void notifyRescaled(const Vec3& scale) override;
    /// With particles alive, runs the clock and marks a jump frame when the step has passed; turns the
    /// end with the system.
    void preUpdateAffector(float deltaTime) override;
    /// On a jump frame, about half of the particles (never the frame's first) move by the drift towards
    /// a random point beside the line.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    void postUpdateAffector(float deltaTime) override;
    void firstParticleUpdate(NBParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(NBAffector* affector) override;

    /// Also sets the scaled deviation from the affector's current scale.
    void setMaxDeviation(float deviation);
    float getMaxDeviation() const { return _maxDeviation; }
    float getScaledMaxDeviation() const { return _scaledMaxDeviation; }
    /// Relative to each particle's position at emission.
    void setEnd(const Vec3& end) { _end = end; }
    const Vec3& getEnd() const { return _end; }
    /// Seconds between jump frames; 0 or less makes every frame a jump frame.
    void setTimeStep(float timeStep) { _timeStep = timeStep; }
    float getTimeStep() const { return _timeStep; }
    /// The share of the way to its target a particle moves in one jump.
    void setDrift(float drift) {
        _drift = drift;
        _oneMinusDrift = 1.0f - drift;
    }
    float getDrift() const { return _drift; }
    bool isUpdateDue() const { return _updateDue; }

private:
    NBLineAffector() = default;

    /// Turns a point about the system's rotation centre by the turn it made since the last frame.
    void rotateWithSystem(Vec3* point) const;

    float _maxDeviation = 1.0f;
    float _scaledMaxDeviation = 1.0f;
    Vec3 _end;
    float _timeSinceLastUpdate = 0.0f;
    float _timeStep = 0.1f;
    float _drift = 0.0f;
    float _oneMinusDrift = 1.0f;
    bool _updateDue = true;
    bool _firstParticle = true;
};

} // namespace tessel
