// The six planes of a camera's view volume and the box-outside test of 3D culling. It sits beside the
// camera that owns one; the box and plane types are in math/.
#pragma once

#include "math/AABB.h"
#include "math/Plane.h"

namespace tessel {

class Camera;

/// A plain value. The planes' normals point out of the volume, so a point inside is behind or in every
/// plane.
class Frustum {
public:
    /// Plane order.
    enum { kLeft, kRight, kBottom, kTop, kNear, kFar, kPlaneCount };

    /// Six default planes, near/far testing on, not initialised.
    Frustum() = default;

    /// Marks the frustum initialised and builds the planes from the camera's view-projection matrix.
    /// Returns true.
    bool initFrustum(Camera* camera);

    /// Whether the box lies wholly outside one of the planes (the near and far planes only when clipZ
    /// is on). Conservative: a box outside the volume but beside no single plane counts as inside. An
    /// uninitialised frustum answers false.
    bool isOutOfFrustum(const AABB& box) const;

    void setClipZ(bool clipZ) { _clipZ = clipZ; }
    bool isClipZ() const { return _clipZ; }
    bool isInitialized() const { return _initialized; }
    const Plane& getPlane(int index) const { return _planes[index]; }

protected:
    /// Rebuilds the six planes from the camera's view-projection matrix.
    void createPlane(Camera* camera);

    Plane _planes[kPlaneCount];
    bool _clipZ = true;
    bool _initialized = false;
};

} // namespace tessel
