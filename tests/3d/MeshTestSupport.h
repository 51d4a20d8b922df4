// The fixture of the mesh drawing tests: the drawing fixture with a scene running in the director (whose
// light list the meshes read), mesh records the tests build, and projection of points to pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "3d/MeshData.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "renderer/DrawTestSupport.h"
#include "renderer/Renderer.h"

namespace tessel {
class Camera;
class Scene;
class Texture2D;
} // namespace tessel

namespace tessel::test {

/// A world point and the colour (0xRRGGBBAA) its pixel must have.
struct PointColour {
    const char* name;
    Vec3 point;
    uint32_t rgba;
};

class MeshDrawTest : public DrawTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    /// The scene the director runs for the whole program; its children are removed after each test.
    static Scene* scene();

    /// A perspective camera (60 degrees, square) at `eye` looking at the origin; its view-projection goes
    /// onto the director's projection stack, so meshes draw with their world transform as model-view.
    Camera* lookFrom(const Vec3& eye);
    /// The pixel (from the bottom left) that the camera of lookFrom puts the world point on.
    void pixelOf(const Vec3& world, int* outX, int* outY) const;
    /// The surface's pixel (0xRRGGBBAA) where the camera of lookFrom puts the world point.
    uint32_t pixelAtPoint(const Vec3& world) const;
    /// Checks the pixel of every row's point, naming the row and the pixel on a mismatch.
    void expectColoursAt(const std::vector<PointColour>& rows) const;

    /// A width x height RGBA texture of the texels (0xRRGGBBAA, first row first) with nearest filtering,
    /// held by the director's texture cache until the test ends.
    static Texture2D* makeTexture2D(int width, int height, const uint32_t* texels);

    Renderer _renderer;
    Mat4 _viewProjection;
};

/// The square (-1, -1, 0) to (1, 1, 0) facing +z: position, then (when asked) the normal, then the
/// texture coordinate, (0, 0) at the bottom left. One part, id "quad".
MeshData quadRecord(bool withNormals);
/// The cube of half size 1 at the origin, 4 vertices a face with its outward normal, faces counter-
/// clockwise seen from outside: position then normal. One part, id "cube".
MeshData cubeRecord();

} // namespace tessel::test
