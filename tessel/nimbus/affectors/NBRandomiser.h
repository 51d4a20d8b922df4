// "Randomiser": shakes particle directions, or positions, by up to a deviation per axis at a fixed
// time step.
#pragma once

#include "nimbus/core/NBAffector.h"

namespace tessel {

class NBRandomiser : public NBAffector {
public:
    /// Deviations 0, step 0, shaking directions; autoreleased, null when memory runs out.
    static NBRandomiser* create();
    ~NBRandomiser() override;

    /// With particles alive, runs the clock and marks a shake frame when the step has passed.
    void preUpdateAffector(float deltaTime) override;
    /// On a shake frame, adds up to the deviation (each way) to the direction, or to the position (times
    /// the affector's scale) of a particle that is not frozen.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    void postUpdateAffector(float deltaTime) override;
    void copyAttributesTo(NBAffector* affector) override;

    void setMaxDeviationX(float deviation) { _maxDeviationX = deviation; }
    void setMaxDeviationY(float deviation) { _maxDeviationY = deviation; }
    void setMaxDeviationZ(float deviation) { _maxDeviationZ = deviation; }
    float getMaxDeviationX() const { return _maxDeviationX; }
    float getMaxDeviationY() const { return _maxDeviationY; }
    float getMaxDeviationZ() const { return _maxDeviationZ; }
    /// Also preloads the clock with the step, so that the first frame with particles shakes.
    void setTimeStep(float timeStep) {
        _timeStep = timeStep;
        _timeSinceLastUpdate = timeStep;
    }
    float getTimeStep() const { return _timeStep; }
    /// True shakes directions, false positions.
    void setRandomDirection(bool randomDirection) { _randomDirection = randomDirection; }
    bool isRandomDirection() const { return _randomDirection; }
    bool isUpdateDue() const { return _updateDue; }

private:
    NBRandomiser() = default;

    float _maxDeviationX = 0.0f;
    float _maxDeviationY = 0.0f;
    float _maxDeviationZ = 0.0f;
    float _timeSinceLastUpdate = 0.0f;
    float _timeStep = 0.0f;
    bool _randomDirection = true;
    bool _updateDue = true;
};

} // namespace tessel
