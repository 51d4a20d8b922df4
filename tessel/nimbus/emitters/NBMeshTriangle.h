// One triangle a mesh-surface emitter places particles on, with the normals it may aim them along.
#pragma once

#include "math/Vec3.h"

namespace tessel {

struct NBMeshTriangle {
    /// Not read when placing particles.
    float surface = 0.0f;
    Vec3 surfaceNormal;
    Vec3 vertex1;
    Vec3 vertex2;
    Vec3 vertex3;
    Vec3 vertexNormal1;
    Vec3 vertexNormal2;
    Vec3 vertexNormal3;
    /// The normals of the edges vertex2 to vertex1, vertex3 to vertex2 and vertex1 to vertex3.
    Vec3 edgeNormal1;
    Vec3 edgeNormal2;
    Vec3 edgeNormal3;
};

} // namespace tessel
