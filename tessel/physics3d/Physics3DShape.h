// The collision shape of a rigid body or a collider, shared between objects (reference counted).
#pragma once

#include "base/Ref.h"
#include "math/Vec3.h"

class btCollisionShape;

namespace tessel {

class Physics3DShape : public Ref {
public:
    enum class ShapeType { Box, Sphere };

    /// A box centred on its object's origin with edges `size` (full lengths, not half). Autoreleased;
    /// null, logged, when an edge is not a positive finite length.
    static Physics3DShape* createBox(const Vec3& size);

    /// A sphere centred on its object's origin. Autoreleased; null, logged, when the radius is not a
    /// positive finite length.
    static Physics3DShape* createSphere(float radius);

    /// Deletes the engine shape: every object using it holds a reference, so none is left.
    ~Physics3DShape() override;

    ShapeType getShapeType() const { return _type; }
    /// The engine's shape, owned by this object.
    btCollisionShape* getBtShape() const { return _shape; }

private:
    Physics3DShape(ShapeType type, btCollisionShape* shape);

    ShapeType _type;
    btCollisionShape* _shape;
};

} // namespace tessel
