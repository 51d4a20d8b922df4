// The triangles of a mesh-surface emitter and how it picks a triangle, then a point and a normal on
// it, by its distribution mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/Vec3.h"
#include "nimbus/emitters/NBMeshTriangle.h"

namespace tessel {

class NBMeshInfo {
public:
    /// Distribution modes: points on triangles weighted to the front of the list (0, 1) or all alike
    /// (2); triangle corners (3); triangle edges (4).
    enum Distribution : uint32_t {
        kHomogeneous = 0,
        kHeterogeneous1 = 1,
        kHeterogeneous2 = 2,
        kVertex = 3,
        kEdge = 4,
    };

    explicit NBMeshInfo(uint32_t distribution) : _distribution(distribution) {}

    /// A triangle index below the list's size, drawn with rand: modes 0 and 1 favour small indices
    /// (from a normal draw, capped at the last triangle); the other modes draw each alike. 0 for an
    /// empty list.
    size_t getRandomTriangleIndex() const;
    /// A point and its normal on the triangle at `index` (below the list's size) by the mode; the zero
    /// vector for both in an unknown mode.
    void getRandomPositionAndNormal(size_t index, Vec3* outPosition, Vec3* outNormal) const;

    /// A point inside the triangle, each of its three weights between 0 and 1.
    static Vec3 getRandomTrianglePosition(const NBMeshTriangle& triangle);
    /// A point on one of the three edges, with that edge's normal.
    static void getRandomEdgePositionAndNormal(const NBMeshTriangle& triangle, Vec3* outPosition,
                                               Vec3* outNormal);
    /// One of the three corners, with its normal.
    static void getRandomVertexPositionAndNormal(const NBMeshTriangle& triangle, Vec3* outPosition,
                                                 Vec3* outNormal);

    std::vector<NBMeshTriangle>& getTriangles() { return _triangles; }
    const std::vector<NBMeshTriangle>& getTriangles() const { return _triangles; }
    uint32_t getDistribution() const { return _distribution; }

private:
    std::vector<NBMeshTriangle> _triangles;
    uint32_t _distribution;
};

} // namespace tessel
