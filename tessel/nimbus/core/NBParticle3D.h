// One particle of a Nimbus technique. One record serves three kinds: visual particles, which the render
// draws; technique particles, which carry a clone of a technique; and emitter particles, which carry a
// clone of an emitter. A technique makes its records once and reuses them for its whole life.
#pragma once

#include <cstdint>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "particle3d/Particle3D.h"

namespace tessel {

class NBBehaviour;
class NBEmitter;
class Ref;

class NBParticle3D : public Particle3D {
public:
    enum class ParticleType : int32_t { Visual = 0, Technique = 1, Emitter = 2 };

    /// Bits of eventFlags.
    static constexpr uint32_t kEventExpired = 1;
    static constexpr uint32_t kEventEmitted = 2;
    static constexpr uint32_t kEventCollided = 4;

    NBParticle3D() = default;
    /// Releases the particle's behaviours. The entity is the owning technique's to release.
    ~NBParticle3D() override;

    NBParticle3D(const NBParticle3D&) = delete;
    NBParticle3D& operator=(const NBParticle3D&) = delete;

    /// One frame of the particle's own life: the time fraction (1 for a particle without life), then
    /// each behaviour's update.
    void process(float deltaTime) {
        // A life of 0 (or a bad one) has been spent whole: no division by it.
        timeFraction = totalTimeToLive > 0.0f ? (totalTimeToLive - timeToLive) / totalTimeToLive : 1.0f;
        if (!behaviours.empty()) {
            updateBehaviours(deltaTime);
        }
    }
    /// Sets ownDimensions; each argument that is not 0 replaces its dimension (0 keeps it). Then the
    /// radius follows the new size.
    void setOwnDimensions(float newWidth, float newHeight, float newDepth);
    /// radius = half the largest of width, height and depth.
    void calculateBoundingSphereRadius();
    /// The current speed against the velocity drawn at emission: initialVelocity |direction| /
    /// initialScaledDirectionLength (or initialVelocity |direction| when that length is 0).
    float calculateVelocity() const;
    /// Appends a clone of each template (retained), in order.
    void copyBehaviours(const std::vector<NBBehaviour*>& templates);

    // The fields every frame reads come first, in two cache lines after the base's: a technique's walk
    // over ten thousand records touches those and the base's first line only.

    /// The emitter that emitted the particle; set at every emission.
    NBEmitter* parentEmitter = nullptr;
    /// The technique clone (kind Technique) or emitter clone (kind Emitter) the particle carries.
    Ref* entity = nullptr;
    /// The particle's own behaviours, cloned from the technique's templates; retained.
    std::vector<NBBehaviour*> behaviours;
    ParticleType particleType = ParticleType::Visual;
    /// kEventExpired, kEventEmitted, kEventCollided.
    uint32_t eventFlags = 0;
    /// Remaining life in seconds.
    float timeToLive = 10.0f;
    /// Life given at emission, in seconds.
    float totalTimeToLive = 10.0f;
    /// Share of the life already spent, 0 to 1.
    float timeFraction = 0.0f;
    /// A frozen particle is not moved by its technique.
    bool frozen = false;
    /// True once an emitter gave the particle its own size.
    bool ownDimensions = false;
    /// Position at emission, then the position before the last move.
    Vec3 lastPosition;
    /// Direction of motion; its length is the speed in units per second.
    Vec3 direction;
    float initialVelocity = 0.0f;
    /// |direction| right after emission.
    float initialScaledDirectionLength = 0.0f;
    Vec4 initialColor{1.0f, 1.0f, 1.0f, 1.0f};

    /// Per-particle object of a render; not owned.
    void* visualData = nullptr;
    Vec3 initialPosition;
    /// Direction at emission before the velocity was applied.
    Vec3 initialDirection;
    float initialDirectionLength = 0.0f;
    /// Axis of the geometry rotation.
    Vec3 rotationAxis{0.0f, 0.0f, 1.0f};
    /// Speed of the texture rotation.
    float zRotationSpeed = 0.0f;
    Quaternion initialOrientation;
    /// Speed of the geometry rotation.
    float rotationSpeed = 0.0f;
    /// Bounding-sphere radius.
    float radius = 0.87f;
    float mass = 1.0f;
    /// Seconds per texture-animation step.
    float textureAnimationTimeStep = 0.1f;
    /// Seconds gathered towards the next texture-animation step.
    float textureAnimationTimeStepCount = 0.0f;
    /// Current texture rotation angle.
    float zRotation = 0.0f;
    /// Index of the current texture cell.
    uint16_t textureCoordsCurrent = 0;
    /// Direction of a back-and-forth texture animation.
    bool textureAnimationDirectionUp = true;
    /// How many times this record has been emitted: a component that keeps a pointer to a particle
    /// tells by it that the record now holds another particle.
    uint32_t emissionCount = 0;

private:
    void updateBehaviours(float deltaTime);
};

} // namespace tessel
