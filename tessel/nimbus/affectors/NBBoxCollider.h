// "BoxCollider": an axis-aligned box centred on the affector that keeps particles outside it, or inside
// with inner collision; a colliding particle responds at the face nearest to it.
#pragma once

#include "math/AABB.h"
#include "math/Vec3.h"
#include "nimbus/affectors/NBBaseCollider.h"

namespace tessel {

class NBBoxCollider : public NBBaseCollider {
public:
    /// 100 x 100 x 100, keeping particles out; autoreleased, null when memory runs out.
    static NBBoxCollider* create();
    ~NBBoxCollider() override;

    /// The step factor, then the box and its faces around the derived position, times the scale.
    void preUpdateAffector(float deltaTime) override;
    /// A particle on the forbidden side steps back and responds; one whose next step crosses responds
    /// in place. Flow stops the axis of the nearest face and scales by -friction; Bounce turns it round.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    void copyAttributesTo(NBAffector* affector) override;

    void setWidth(float width) { _width = width; }
    float getWidth() const { return _width; }
    void setHeight(float height) { _height = height; }
    float getHeight() const { return _height; }
    void setDepth(float depth) { _depth = depth; }
    float getDepth() const { return _depth; }
    void setInnerCollision(bool inner) { _innerCollision = inner; }
    bool isInnerCollision() const { return _innerCollision; }

private:
    NBBoxCollider() = default;

    bool isInside(const NBParticle3D& particle, const Vec3& position) const;
    void respond(NBParticle3D* particle) const;

    float _width = 100.0f;
    float _height = 100.0f;
    float _depth = 100.0f;
    float _xmin = 0.0f;
    float _xmax = 0.0f;
    float _ymin = 0.0f;
    float _ymax = 0.0f;
    float _zmin = 0.0f;
    float _zmax = 0.0f;
    AABB _box;
    Vec3 _predictedPosition;
    bool _innerCollision = false;
};

} // namespace tessel
