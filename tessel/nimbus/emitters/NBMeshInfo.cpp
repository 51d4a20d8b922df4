/*
 * Picks random spots on a mesh in two stages: getRandomTriangleIndex chooses a triangle, and
 * getRandomPositionAndNormal then chooses a point and a normal on it. _distribution steers both,
 * deciding how indices are weighted and whether the point lies on the face, on an edge or at a
 * corner. An empty mesh gives index 0, which the second stage rejects with zero vectors.
 */
#include "nimbus/emitters/NBMeshInfo.h"

#include <algorithm>
#include <cmath>

#include "nimbus/core/NBRandom.h"

namespace tessel {

size_t NBMeshInfo::getRandomTriangleIndex() const {
    const size_t n = _triangles.size();
    if (n == 0) {
        return 0;
    }
    if (_distribution == kHomogeneous || _distribution == kHeterogeneous1) {
        float x = 0.0f;
        float s = 0.0f;
        // Polar draw; a zero s is drawn again too, as its logarithm would make the index not a number.
        do {
            x = nbRandUnitFloat();
            const float y = nbRandUnitFloat();
            s = x * x + y * y;
        } while (s >= 1.0f || s == 0.0f);
        // The size of a normally distributed number, so low indices come most often and the order
        // of _triangles matters. s below 1 keeps the logarithm negative and the root real. With x
        // = y = 0.5, s is 0.5 and g is 0.83; for 101 triangles the index is 100 * 0.25 * 0.83, cut
        // to 20.
        const auto g = static_cast<float>(x * std::sqrt(-2.0 * std::log(static_cast<double>(s)) / s));
        // The cap at 4 cancels the factor 0.25 below, so the largest index is n - 1.
        const float m = std::min(std::fabs(g), 4.0f);
        return static_cast<size_t>(static_cast<float>(n - 1) * 0.25f * m);
    }
    // r times n, capped at the last triangle: with r times (n - 1) the last one would all but never come.
    const auto drawn = static_cast<size_t>(nbRandUnitFloat() * static_cast<float>(n));
    return std::min(drawn, n - 1);
}

void NBMeshInfo::getRandomPositionAndNormal(size_t index, Vec3* outPosition, Vec3* outNormal) const {
    if (index >= _triangles.size()) {
        *outPosition = Vec3();
        *outNormal = Vec3();
        return;
    }
    const NBMeshTriangle triangle = _triangles[index];
    switch (_distribution) {
    case kHomogeneous:
    case kHeterogeneous1:
    case kHeterogeneous2:
        *outPosition = getRandomTrianglePosition(triangle);
        *outNormal = triangle.surfaceNormal;
        break;
    case kVertex:
        getRandomVertexPositionAndNormal(triangle, outPosition, outNormal);
        break;
    case kEdge:
        getRandomEdgePositionAndNormal(triangle, outPosition, outNormal);
        break;
    default:
        *outPosition = Vec3();
        *outNormal = Vec3();
        break;
    }
}

Vec3 NBMeshInfo::getRandomTrianglePosition(const NBMeshTriangle& triangle) {
    float a = nbRandUnitFloat();
    float b = nbRandUnitFloat();
    // Folded back into the triangle when the pair lands in the other half of the parallelogram.
    if (a + b > 1.0f) {
        a = 1.0f - a;
        b = 1.0f - b;
    }
    // The three weights add up to 1, which keeps the point in the triangle's plane. A draw of 0.7
    // and 0.6 folds to 0.3 and 0.4 and leaves 0.3 for the third corner; unfolded, that weight
    // would be -0.3 and the point outside.
    return triangle.vertex1 * a + triangle.vertex2 * b + triangle.vertex3 * (1.0f - a - b);
}

void NBMeshInfo::getRandomEdgePositionAndNormal(const NBMeshTriangle& triangle, Vec3* outPosition,
                                                Vec3* outNormal) {
    // t places the point along the edge and e picks the edge, a third of the range each, whatever
    // the edge lengths. For e = 0.5, 3e is 1.5 and the edge between the second and third corners
    // is taken.
    const float t = nbRandUnitFloat();
    const float e = nbRandUnitFloat();
    if (3.0f * e < 1.0f) {
        *outPosition = triangle.vertex2 + (triangle.vertex1 - triangle.vertex2) * t;
        *outNormal = triangle.edgeNormal1;
    } else if (3.0f * e < 2.0f) {
        *outPosition = triangle.vertex3 + (triangle.vertex2 - triangle.vertex3) * t;
        *outNormal = triangle.edgeNormal2;
    } else {
        *outPosition = triangle.vertex1 + (triangle.vertex3 - triangle.vertex1) * t;
        *outNormal = triangle.edgeNormal3;
    }
}

void NBMeshInfo::getRandomVertexPositionAndNormal(const NBMeshTriangle& triangle, Vec3* outPosition,
                                                  Vec3* outNormal) {
    // One draw picks the corner, with equal thirds, and the normal is the one stored for that same
    // corner.
    const float e = nbRandUnitFloat();
    if (3.0f * e < 1.0f) {
        *outPosition = triangle.vertex1;
        *outNormal = triangle.vertexNormal1;
    } else if (3.0f * e < 2.0f) {
        *outPosition = triangle.vertex2;
        *outNormal = triangle.vertexNormal2;
    } else {
        *outPosition = triangle.vertex3;
        *outNormal = triangle.vertexNormal3;
    }
}

} // namespace tessel
