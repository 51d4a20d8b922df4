/*
 * Holds what colliders share: settings, a per-update velocity scale, a box helper and the closing
 * steps of a collision. preUpdateAffector must run before _velocityScale is used.
 */
#include "nimbus/affectors/NBBaseCollider.h"

#include <cstdlib>

#include "math/AABB.h"
#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"

namespace tessel {

NBBaseCollider::~NBBaseCollider() = default;

void NBBaseCollider::preUpdateAffector(float deltaTime) {
    NBParticleSystem3D* technique = getTechnique();
    _velocityScale = (technique ? technique->getScaleVelocity() : 1.0f) * deltaTime;
}

void NBBaseCollider::copyAttributesTo(NBAffector* affector) {
    NBAffector::copyAttributesTo(affector);
    auto* target = dynamic_cast<NBBaseCollider*>(affector);
    if (target == nullptr || target == this) {
        return;
    }
    target->_friction = _friction;
    target->_bouncyness = _bouncyness;
    target->_intersectionType = _intersectionType;
    target->_collisionType = _collisionType;
}

void NBBaseCollider::populateAlignedBox(AABB* outBox, const Vec3& centre, float width, float height,
                                        float depth) {
    // Half sizes reach both ways from the centre: centre (1, 2, 3) with sizes 2, 4, 6 spans (0, 0,
    // 0) to (2, 4, 6).
    const Vec3 half(width * 0.5f, height * 0.5f, depth * 0.5f);
    outBox->set(centre - half, centre + half);
}

void NBBaseCollider::calculateRotationSpeedAfterCollision(NBParticle3D* particle) const {
    if (particle->particleType != NBParticle3D::ParticleType::Visual) {
        return;
    }
    const float draw = static_cast<float>(std::rand()) * 0x1p-31f;
    // With friction 0.2 the factor is -0.8, or 0.8 when the draw exceeds 0.5, so a spin of 10
    // becomes -8 or 8.
    float factor = _friction - 1.0f;
    if (draw > 0.5f) {
        factor = -factor;
    }
    particle->rotationSpeed *= factor;
    particle->zRotationSpeed *= factor;
}

void NBBaseCollider::finishCollision(NBParticle3D* particle) const {
    calculateRotationSpeedAfterCollision(particle);
    // OR keeps event flags that are already set.
    particle->eventFlags |= NBParticle3D::kEventCollided;
}

} // namespace tessel
