// "TextureRotator": turns each particle's texture about its viewing axis, from an angle read at
// emission, at a speed of the affector's or of the particle's own.
#pragma once

#include "nimbus/core/NBAffector.h"

namespace tessel {

class NBDynamicAttribute;

class NBTextureRotator : public NBAffector {
public:
    /// Angle fixed at 0, speed fixed at 10 radians per second; autoreleased, null when memory runs out.
    static NBTextureRotator* create();
    /// Releases the angle and the speed.
    ~NBTextureRotator() override;

    /// Adds speed x dt to the angle, taking 2 pi off once when it passes 2 pi.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    /// The first angle (at the system's clock) and the particle's own speed (at its share of life).
    void initParticleForEmission(NBParticle3D* particle) override;
    /// Also gives the target clones of the angle and the speed, and the flag.
    void copyAttributesTo(NBAffector* affector) override;

    void setUseOwnRotation(bool useOwnRotation) { _useOwnRotation = useOwnRotation; }
    bool isUseOwnRotation() const { return _useOwnRotation; }
    /// Takes ownership of the first angle in radians, releasing the old.
    void setRotation(NBDynamicAttribute* rotation);
    NBDynamicAttribute* getRotation() const { return _rotation; }
    /// Takes ownership of the speed in radians per second, releasing the old.
    void setRotationSpeed(NBDynamicAttribute* speed);
    NBDynamicAttribute* getRotationSpeed() const { return _rotationSpeed; }

private:
    NBTextureRotator();

    bool _useOwnRotation = false;
    float _scaledRotationSpeed = 0.0f;
    NBDynamicAttribute* _rotation = nullptr;
    NBDynamicAttribute* _rotationSpeed = nullptr;
};

} // namespace tessel
