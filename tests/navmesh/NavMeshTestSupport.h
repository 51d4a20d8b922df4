// Shared pieces of the navigation tests: a generated flat floor and the Detour look-ups the tests
// check against.
#pragma once

#include <vector>

#include "math/Vec3.h"

namespace tessel {
class NavMesh;
} // namespace tessel

namespace tessel::test {

/// A flat floor at y = 0 from (-5, 0, -5) to (5, 0, 5): a grid of 10 x 10 unit squares, two triangles
/// each, facing up.
struct GeneratedPlane {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
};
GeneratedPlane makePlane();

/// The mesh made from the plane with default settings.
NavMesh* createPlaneMesh();

/// Whether walkable floor lies within `halfWidth` of the point across (and 1 up or down).
bool hasPolygonNear(NavMesh* mesh, const Vec3& point, float halfWidth);

/// Runs update `frames` times with a fixed frame time of 1/60 s.
void stepFrames(NavMesh* mesh, int frames);

} // namespace tessel::test
