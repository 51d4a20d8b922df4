// "SphereCollider": a sphere centred on the affector that keeps particles outside it, or inside with
// inner collision.
#pragma once

#include "math/Vec3.h"
#include "nimbus/affectors/NBBaseCollider.h"

namespace tessel {

class NBSphereCollider : public NBBaseCollider {
public:
    /// Radius 100, keeping particles out; autoreleased, null when memory runs out.
    static NBSphereCollider* create();
    ~NBSphereCollider() override;

    /// The step factor and the derived position of the centre.
    void preUpdateAffector(float deltaTime) override;
    /// Radius times the mean of the affector's scale (0.3333 x the sum). A particle on the forbidden side
    /// steps back and responds; one whose next step crosses responds in place. Flow puts it on the
    /// surface, Bounce reflects it about the line to the centre.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(NBAffector* affector) override;

    void setRadius(float radius) { _radius = radius; }
    float getRadius() const { return _radius; }
    /// The radius in use: radius x (Sx + Sy + Sz) x 0.3333.
    float getScaledRadius() const;
    void setInnerCollision(bool inner) { _innerCollision = inner; }
    bool isInnerCollision() const { return _innerCollision; }

private:
    NBSphereCollider() = default;

    void respond(NBParticle3D* particle, const Vec3& offset, float distance, float radius) const;

    float _radius = 100.0f;
    Vec3 _predictedPosition;
    bool _innerCollision = false;
};

} // namespace tessel
