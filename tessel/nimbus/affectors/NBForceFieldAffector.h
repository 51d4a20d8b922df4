// "ForceField": pushes particles by the gradient of a multi-octave noise laid over a box of the world
// centred on the affector where it was prepared; the box may swing along a movement vector.
#pragma once

#include <cstdint>

#include "math/Vec3.h"
#include "nimbus/affectors/NBForceField.h"
#include "nimbus/core/NBAffector.h"

namespace tessel {

class NBForceFieldAffector : public NBAffector {
public:
    /// More octaves add nothing visible and each costs a noise evaluation per particle per frame; tens
    /// of thousands would stall frames and overflow the doubled frequency.
    static constexpr uint16_t kMaxOctaves = 32;

    /// Force 400, delta 1, octaves 2, persistence 3, world 500^3, movement (500, 0, 0) off, movement
    /// frequency 5; autoreleased, null when memory runs out.
    static NBForceFieldAffector* create();
    ~NBForceFieldAffector() override;

    /// Restarts the swing's clock.
    void notifyStart() override;
    /// Builds the field with the current settings around the derived position.
    void prepare() override;
    /// Swings the box when a movement is set and its period is not shorter than the frame.
    void preUpdateAffector(float deltaTime) override;
    /// direction += the field's force (less the ignored components) x force x dt.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    /// The settings, not the field: the target builds its own at its prepare.
    void copyAttributesTo(NBAffector* affector) override;

    // These reach the field too unless generation is suppressed.
    void setForceFieldType(NBForceField::ForceFieldType type);
    /// Capped at kMaxOctaves.
    void setOctaves(uint16_t octaves);
    void setFrequency(double frequency);
    void setAmplitude(double amplitude);
    void setPersistence(double persistence);
    void setForceFieldSize(unsigned int forceFieldSize);
    /// A size with a component at or below 0 has no box: it is ignored.
    void setWorldSize(const Vec3& worldSize);

    void setDelta(float delta) { _delta = delta; }
    void setScaleForce(float scaleForce) { _scaleForce = scaleForce; }
    void setIgnoreNegativeX(bool ignore) { _ignoreNegativeX = ignore; }
    void setIgnoreNegativeY(bool ignore) { _ignoreNegativeY = ignore; }
    void setIgnoreNegativeZ(bool ignore) { _ignoreNegativeZ = ignore; }
    /// The swing is on unless the vector is (0, 0, 0).
    void setMovement(const Vec3& movement);
    /// The period of one swing in seconds; the swing is on when it is above 0.
    void setMovementFrequency(float frequency);
    /// While set, the setters only store their values (the field is built at prepare).
    void suppressGeneration(bool suppress) { _suppressGeneration = suppress; }

    NBForceField::ForceFieldType getForceFieldType() const { return _forceFieldType; }
    float getDelta() const { return _delta; }
    float getScaleForce() const { return _scaleForce; }
    uint16_t getOctaves() const { return _octaves; }
    double getFrequency() const { return _frequency; }
    double getAmplitude() const { return _amplitude; }
    double getPersistence() const { return _persistence; }
    unsigned int getForceFieldSize() const { return _forceFieldSize; }
    const Vec3& getWorldSize() const { return _worldSize; }
    bool isIgnoreNegativeY() const { return _ignoreNegativeY; }
    const Vec3& getMovement() const { return _movement; }
    bool isMovementSet() const { return _movementSet; }
    float getMovementFrequency() const { return _movementFrequency; }
    const NBForceField& getForceField() const { return _forceField; }

private:
    NBForceFieldAffector() = default;

    NBForceField _forceField;
    NBForceField::ForceFieldType _forceFieldType = NBForceField::ForceFieldType::Realtime;
    float _delta = 1.0f;
    Vec3 _force;
    float _scaleForce = 400.0f;
    uint16_t _octaves = 2;
    double _frequency = 1.0;
    double _amplitude = 1.0;
    double _persistence = 3.0;
    unsigned int _forceFieldSize = 64;
    Vec3 _worldSize{500.0f, 500.0f, 500.0f};
    bool _ignoreNegativeX = false;
    bool _ignoreNegativeY = false;
    bool _ignoreNegativeZ = false;
    Vec3 _movement{500.0f, 0.0f, 0.0f};
    bool _movementSet = false;
    float _movementFrequency = 5.0f;
    float _movementFrequencyCount = 0.0f;
    Vec3 _displacement;
    Vec3 _basePosition;
    bool _suppressGeneration = false;
};

} // namespace tessel
