/*
 * Wraps Bullet's box and sphere shapes in reference-counted objects. Each factory checks its
 * lengths, makes the engine shape, hands it to a wrapper that deletes it at the end, and returns
 * the wrapper autoreleased.
 */
#include "physics3d/Physics3DShape.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <cmath>
#include <new>

#include "base/Macros.h"

namespace tessel {

namespace {

// Zero, negative, infinite and NaN values all fail.
bool isLength(float value) {
    return std::isfinite(value) && value > 0.0f;
}

Physics3DShape* adopt(Physics3DShape* shape) {
    if (shape) {
        shape->autorelease();
    }
    return shape;
}

} // namespace

Physics3DShape::Physics3DShape(ShapeType type, btCollisionShape* shape) : _type(type), _shape(shape) {}

Physics3DShape::~Physics3DShape() {
    delete _shape;
}

Physics3DShape* Physics3DShape::createBox(const Vec3& size) {
    TS_FAIL_IF(!isLength(size.x) || !isLength(size.y) || !isLength(size.z), nullptr,
               "physics3d: box of size (%g, %g, %g) refused: each edge must be a positive length",
               double(size.x), double(size.y), double(size.z));
    // The engine's classes bring their own aligned operator new, which has no nothrow form.
    auto* box = new btBoxShape(btVector3(size.x, size.y, size.z) * 0.5f);
    auto* shape = new (std::nothrow) Physics3DShape(ShapeType::Box, box);
    // With no wrapper to own it, the engine shape must be deleted here; adopt() then passes the
    // null on to the caller.
    if (shape == nullptr) {
        delete box;
    }
    return adopt(shape);
}

Physics3DShape* Physics3DShape::createSphere(float radius) {
    TS_FAIL_IF(!isLength(radius), nullptr,
               "physics3d: sphere of radius %g refused: it must be a positive length", double(radius));
    auto* sphere = new btSphereShape(radius);
    auto* shape = new (std::nothrow) Physics3DShape(ShapeType::Sphere, sphere);
    if (shape == nullptr) {
        delete sphere;
    }
    return adopt(shape);
}

} // namespace tessel
