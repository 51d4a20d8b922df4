/*
 * Generates the flat floor, turns it into a mesh with default settings, and offers a box look-up
 * and a fixed-step update loop for checking the result.
 */
#include "NavMeshTestSupport.h"

#include <recastnavigation/DetourNavMeshQuery.h>

#include <cmath>

#include "navmesh/NavMesh.h"

namespace tessel::test {

GeneratedPlane makePlane() {
    constexpr int kCells = 10;
    GeneratedPlane plane;
    // The bounds are inclusive: 10 cells need 11 points a side, 121 in all, stored row by row.
    for (int row = 0; row <= kCells; ++row) {
        for (int column = 0; column <= kCells; ++column) {
            plane.vertices.emplace_back(float(column) - 5.0f, 0.0f, float(row) - 5.0f);
        }
    }
    for (int row = 0; row < kCells; ++row) {
        for (int column = 0; column < kCells; ++column) {
            // Cell 0 has the corners 0, 1, 11 and 12 and gives the triangles 0, 11, 1 and 1, 11,
            // 12.
            const int a = row * (kCells + 1) + column;
            const int b = a + 1;
            const int c = a + kCells + 1;
            const int d = c + 1;
            // (v1 - v0) x (v2 - v0) points up (+y) for both.
            plane.indices.insert(plane.indices.end(), {a, c, b, b, c, d});
        }
    }
    return plane;
}

NavMesh* createPlaneMesh() {
    const GeneratedPlane plane = makePlane();
    return NavMesh::create(plane.vertices, plane.indices);
}

bool hasPolygonNear(NavMesh* mesh, const Vec3& point, float halfWidth) {
    const float halfExtents[3] = {halfWidth, 1.0f, halfWidth};
    dtQueryFilter filter;
    dtPolyRef polygon = 0;
    float nearest[3] = {};
    // Passing &point.x relies on Vec3 storing x, y and z one after another. When nothing is found,
    // polygon stays 0.
    mesh->getNavMeshQuery()->findNearestPoly(&point.x, halfExtents, &filter, &polygon, nearest);
    // The search takes any polygon whose bounds overlap the box: the nearest point must be close too.
    return polygon != 0 && std::hypot(nearest[0] - point.x, nearest[2] - point.z) <= halfWidth;
}

void stepFrames(NavMesh* mesh, int frames) {
    for (int i = 0; i < frames; ++i) {
        mesh->update(1.0f / 60.0f);
    }
}

} // namespace tessel::test
