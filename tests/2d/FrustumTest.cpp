/*
 * Checks how a frustum takes its planes from a camera and culls axis-aligned boxes against them.
 * The fixture makes one perspective camera per test, and a frustum culls nothing until initFrustum
 * has read it. Normals point outwards, so the front of a plane is the outside, and a box is out
 * once it lies wholly in front of a single plane.
 */
#include "2d/Frustum.h"

#include <gtest/gtest.h>

#include "2d/Camera.h"
#include "NodeTestSupport.h"

namespace tessel {
namespace {

// A 60-degree perspective camera at the origin looking down -z, near plane 1, far plane 10.
class FrustumTest : public test::NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        camera = Camera::createPerspective(60.0f, 1.0f, 1.0f, 10.0f);
        // Balanced by the release in TearDown, which comes before the frame ends.
        camera->retain();
    }
    void TearDown() override {
        camera->release();
        endFrame();
        NodeTest::TearDown();
    }
    Camera* camera = nullptr;
};

TEST_F(FrustumTest, PlanesComeFromTheViewProjectionMatrixWithNormalsPointingOut) {
    Frustum frustum;
    EXPECT_TRUE(frustum.isClipZ());
    EXPECT_FALSE(frustum.isInitialized());
    // Uninitialised: nothing is culled.
    EXPECT_FALSE(frustum.isOutOfFrustum(AABB(Vec3(1000, 1000, 1000), Vec3(1001, 1001, 1001))));

    ASSERT_TRUE(frustum.initFrustum(camera));
    EXPECT_TRUE(frustum.isInitialized());
    // A camera at the origin looking down -z: the near plane is z = -1 facing +z, the far z = -10
    // facing -z; the side planes lean out at 30 degrees.
    const Plane& nearPlane = frustum.getPlane(Frustum::kNear);
    EXPECT_NEAR(nearPlane.normal.z, 1.0f, 1e-5f);
    // The distance is the normal times a point on the plane: 1 * -1 = -1 here, and -1 * -10 = 10
    // for the far plane.
    EXPECT_NEAR(nearPlane.dist, -1.0f, 1e-4f);
    const Plane& farPlane = frustum.getPlane(Frustum::kFar);
    EXPECT_NEAR(farPlane.normal.z, -1.0f, 1e-5f);
    EXPECT_NEAR(farPlane.dist, 10.0f, 1e-3f);
    EXPECT_EQ(frustum.getPlane(Frustum::kLeft).getSide(Vec3(0, 0, -5)), PointSide::BehindPlane);
    EXPECT_EQ(frustum.getPlane(Frustum::kLeft).getSide(Vec3(-100, 0, -5)), PointSide::FrontPlane);
}

TEST_F(FrustumTest, ABoxIsOutOnlyWhenWhollyBeyondOnePlane) {
    Frustum frustum;
    frustum.initFrustum(camera);
    // Without z clipping only the side planes count. The box beyond the far plane then passes,
    // while the one behind the camera stays out, because there it lies wholly outside a side
    // plane.
    const struct {
        const char* name;
        AABB box;
        bool out;
        bool outWithoutClipZ;
    } rows[] = {
        {"inside", AABB(Vec3(-0.5f, -0.5f, -5), Vec3(0.5f, 0.5f, -4)), false, false},
        {"right of the volume", AABB(Vec3(20, -0.5f, -5), Vec3(30, 0.5f, -4)), true, true},
        {"straddling the left plane", AABB(Vec3(-20, -0.5f, -5), Vec3(0, 0.5f, -4)), false, false},
        {"above", AABB(Vec3(-0.5f, 20, -5), Vec3(0.5f, 30, -4)), true, true},
        {"beyond the far plane", AABB(Vec3(-0.5f, -0.5f, -30), Vec3(0.5f, 0.5f, -20)), true, false},
        {"behind the camera", AABB(Vec3(-0.1f, -0.1f, 1), Vec3(0.1f, 0.1f, 2)), true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        frustum.setClipZ(true);
        EXPECT_EQ(frustum.isOutOfFrustum(row.box), row.out);
        frustum.setClipZ(false);
        EXPECT_EQ(frustum.isOutOfFrustum(row.box), row.outWithoutClipZ);
    }
}

} // namespace
} // namespace tessel
