// "SineForce": a constant force whose strength swings with a sine wave; the frequency may be drawn
// anew, within its range, each time the wave restarts.
#pragma once

#include "nimbus/affectors/NBBaseForceAffector.h"

namespace tessel {

class NBSineForceAffector : public NBBaseForceAffector {
public:
    /// Frequency 1 (range 1 to 1), phase 361; autoreleased, null when memory runs out.
    static NBSineForceAffector* create();
    ~NBSineForceAffector() override;

    /// Advances the phase, sets this frame's force, and restarts the phase past 2 pi.
    void preUpdateAffector(float deltaTime) override;
    /// Add: direction += this frame's force (no age factor). Average: see the base.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    /// Also copies the frequency range, the frequency in use and the phase.
    void copyAttributesTo(NBAffector* affector) override;

    /// A minimum above the maximum also becomes the frequency in use.
    void setFrequencyMin(float frequency);
    /// The maximum also becomes the frequency in use.
    void setFrequencyMax(float frequency);
    float getFrequencyMin() const { return _frequencyMin; }
    float getFrequencyMax() const { return _frequencyMax; }
    /// Radians per second.
    float getFrequency() const { return _frequency; }
    float getAngle() const { return _angle; }

private:
    NBSineForceAffector() = default;

    // Past 2 pi, so that the first frame restarts the phase (and draws a first frequency).
    float _angle = 361.0f;
    float _frequencyMin = 1.0f;
    float _frequencyMax = 1.0f;
    float _frequency = 1.0f;
};

} // namespace tessel
