/*
 * Checks how a mesh record picks a triangle and then a point with a normal on it. Hand-made
 * triangles stand far apart and carry a different normal for each edge and corner, so a result can
 * be traced back to the part it came from. The choice of triangle is tested by counting many draws
 * in each mode, and the placement by testing each point against the triangle's geometry. The
 * random generator is seeded at the start of each test.
 */
#include "nimbus/emitters/NBMeshInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace tessel::test {
namespace {

// A right triangle with legs of length 1 and its right angle at (x, 0, 0). The normals are labels
// more than geometry: they differ within each group, so a returned normal names its edge or
// corner.
NBMeshTriangle triangleAt(float x) {
    NBMeshTriangle triangle;
    triangle.vertex1 = Vec3(x, 0, 0);
    triangle.vertex2 = Vec3(x + 1, 0, 0);
    triangle.vertex3 = Vec3(x, 1, 0);
    triangle.surfaceNormal = Vec3(0, 0, 1);
    triangle.vertexNormal1 = Vec3(-1, 0, 0);
    triangle.vertexNormal2 = Vec3(1, 0, 0);
    triangle.vertexNormal3 = Vec3(0, 1, 0);
    triangle.edgeNormal1 = Vec3(0, -1, 0);
    triangle.edgeNormal2 = Vec3(0.7f, 0.7f, 0);
    triangle.edgeNormal3 = Vec3(-1, 0, 0);
    return triangle;
}

// The triangles start 10 apart and are 1 wide, so the x of a point tells its triangle: index 1
// covers x 10 to 11.
NBMeshInfo infoOf(uint32_t mode, int triangles) {
    NBMeshInfo info(mode);
    for (int i = 0; i < triangles; ++i) {
        info.getTriangles().push_back(triangleAt(10.0f * i));
    }
    return info;
}

constexpr uint32_t kModes[] = {NBMeshInfo::kHomogeneous, NBMeshInfo::kHeterogeneous1,
                               NBMeshInfo::kHeterogeneous2, NBMeshInfo::kVertex, NBMeshInfo::kEdge};

TEST(NBMeshInfo, PicksTheOnlyTriangleInEveryMode) {
    std::srand(3);
    for (uint32_t mode : kModes) {
        SCOPED_TRACE(mode);
        const NBMeshInfo info = infoOf(mode, 1);
        for (int i = 0; i < 50; ++i) {
            ASSERT_EQ(info.getRandomTriangleIndex(), 0u);
        }
    }
}

TEST(NBMeshInfo, ReachesEveryTriangleAndFavoursTheFrontInTheWeightedModes) {
    std::srand(5);
    for (uint32_t mode : kModes) {
        SCOPED_TRACE(mode);
        const NBMeshInfo info = infoOf(mode, 10);
        std::vector<int> counts(10, 0);
        for (int i = 0; i < 20000; ++i) {
            const size_t index = info.getRandomTriangleIndex();
            // Has to be an ASSERT: it leaves the test before an index past the end could write
            // outside counts.
            ASSERT_LT(index, 10u);
            ++counts[index];
        }
        // In these two modes the draw leans towards low indices. Only pairs far enough apart are
        // compared, since neighbouring counts could swap by chance.
        if (mode == NBMeshInfo::kHomogeneous || mode == NBMeshInfo::kHeterogeneous1) {
            EXPECT_GT(counts[0], counts[5]);
            EXPECT_GT(counts[1], counts[8]);
        } else {
            // Each triangle alike, the last one too.
            for (int count : counts) {
                // 20000 draws over 10 triangles give 2000 each with a standard deviation of about
                // 42, so the bounds lie nearly 12 deviations away and chance will not cross them.
                EXPECT_GT(count, 1500);
                EXPECT_LT(count, 2500);
            }
        }
    }
}

TEST(NBMeshInfo, PlacesPointsOnTheTriangleItsEdgesOrItsCornersWithTheirNormals) {
    std::srand(9);
    const NBMeshTriangle t = triangleAt(0);
    for (int i = 0; i < 500; ++i) {
        const Vec3 inside = NBMeshInfo::getRandomTrianglePosition(t);
        ASSERT_GE(inside.x, 0.0f);
        ASSERT_GE(inside.y, 0.0f);
        // The long side is the line x + y = 1, so a larger sum lies outside the triangle. The
        // slack is for rounding.
        ASSERT_LE(inside.x + inside.y, 1.0f + 1e-5f);
        ASSERT_FLOAT_EQ(inside.z, 0);

        Vec3 onEdge;
        Vec3 edgeNormal;
        NBMeshInfo::getRandomEdgePositionAndNormal(t, &onEdge, &edgeNormal);
        // The normal tells which side was drawn, and the point must then lie on that side: vertex
        // 1 to 2 has y 0, vertex 2 to 3 has x + y = 1, and vertex 3 to 1 has x 0.
        if (edgeNormal == t.edgeNormal1) {
            ASSERT_FLOAT_EQ(onEdge.y, 0);
        } else if (edgeNormal == t.edgeNormal2) {
            ASSERT_NEAR(onEdge.x + onEdge.y, 1.0f, 1e-5f);
        } else {
            ASSERT_EQ(edgeNormal, t.edgeNormal3);
            ASSERT_FLOAT_EQ(onEdge.x, 0);
        }

        Vec3 corner;
        Vec3 cornerNormal;
        NBMeshInfo::getRandomVertexPositionAndNormal(t, &corner, &cornerNormal);
        ASSERT_TRUE((corner == t.vertex1 && cornerNormal == t.vertexNormal1) ||
                    (corner == t.vertex2 && cornerNormal == t.vertexNormal2) ||
                    (corner == t.vertex3 && cornerNormal == t.vertexNormal3));
    }
}

TEST(NBMeshInfo, GivesTheSurfaceNormalOnTrianglesAndZeroInAnUnknownMode) {
    std::srand(11);
    Vec3 position;
    Vec3 normal;
    infoOf(NBMeshInfo::kHeterogeneous2, 2).getRandomPositionAndNormal(1, &position, &normal);
    EXPECT_EQ(normal, Vec3(0, 0, 1));
    EXPECT_GE(position.x, 10.0f);

    // 7 is none of the five modes. Both outputs still hold the values of the call before, so
    // finding zeros shows that the call writes them even when it has no point to give.
    infoOf(7, 2).getRandomPositionAndNormal(0, &position, &normal);
    EXPECT_EQ(position, Vec3());
    EXPECT_EQ(normal, Vec3());
}

} // namespace
} // namespace tessel::test
