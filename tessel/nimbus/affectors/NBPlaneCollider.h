// "PlaneCollider": an infinite plane through the affector, fixed where the affector was when its normal
// was set; particles reaching its back side bounce, flow along it or are only flagged.
#pragma once

#include "math/Vec3.h"
#include "nimbus/affectors/NBBaseCollider.h"
#include "nimbus/affectors/NBPlane.h"

namespace tessel {

class NBPlaneCollider : public NBBaseCollider {
public:
    /// No normal; autoreleased, null when memory runs out.
    static NBPlaneCollider* create();
    ~NBPlaneCollider() override;

    /// Places the plane again through the derived position; the scale itself is not kept.
    void notifyRescaled(const Vec3& scale) override;
    /// A particle on or behind the plane steps back and responds; one whose next step reaches it
    /// responds in place. Without a normal there is no plane, and nothing collides.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    /// Also the normal, with the target's plane through the target's own derived position.
    void copyAttributesTo(NBAffector* affector) override;

    /// Used as given, not normalised; the plane goes through the affector's derived position now.
    void setNormal(const Vec3& normal);
    const Vec3& getNormal() const { return _normal; }
    const NBPlane& getPlane() const { return _plane; }

private:
    NBPlaneCollider() = default;

    void respond(NBParticle3D* particle, float deltaTime) const;

    Vec3 _normal;
    Vec3 _predictedPosition;
    NBPlane _plane;
};

} // namespace tessel
