// Shared pieces of the drawing tests: a fixture with the built-in programs, an orthographic projection of
// the 64 x 64 surface in the director, camera hooks the test controls, and small makers of textures and
// quads.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "RendererTest.h"
#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "renderer/RendererCameraHooks.h"
#include "renderer/TexturedVertex.h"

namespace tessel {
class GLProgramState;
class IndexBuffer;
class MeshIndexData;
class MeshVertexData;
class VertexBuffer;
} // namespace tessel

namespace tessel::test {

/// The built-in programs for the whole suite; every test starts from a cleared surface with the
/// projection of the surface in points (one point per pixel, origin bottom left) on the director's
/// projection stack, and ends with the shared program states dropped.
class DrawTest : public RendererTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;
};

/// A width x height RGBA texture with nearest filtering; `texels` are 0xRRGGBBAA, the first row is
/// texture row 0 (v = 0). Delete it with GLStateCache::deleteTexture.
GLuint makeTexture(int width, int height, const uint32_t* texels);
/// A 1 x 1 texture of one colour.
GLuint makeTexture(uint32_t rgba);

/// The quad covering (x, y) to (x + width, y + height) in points, texture coordinates (0, 0) at the
/// bottom left to (1, 1) at the top right.
TexturedQuad makeQuad(float x, float y, float width, float height, const ColorRGBA& color);

/// The surface's pixel at (x, y) from the bottom left, as 0xRRGGBBAA.
uint32_t pixelAt(int x, int y);

/// The shared program states of the built-in textured and untextured 2D programs.
GLProgramState* texturedState();
GLProgramState* colouredState();

/// A program for meshes: position by TS_MVPMatrix, the colour (u, v, 0, 1) of its texture coordinate.
extern const char* const kMeshVertexSource;
extern const char* const kMeshFragmentSource;

/// One square mesh part (autoreleased objects): corners (x, y) to (x + size, y + size) at depth z,
/// counter-clockwise, every vertex with the texture coordinate `uv`. The layout is position (3 floats),
/// then, when asked, a normal (3 floats, (0, 1, 0)) and one float of an unknown semantic, then the
/// texture coordinate (2 floats).
struct SquareMesh {
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    MeshVertexData* vertexData = nullptr;
    MeshIndexData* indexData = nullptr;
};
SquareMesh makeSquareMesh(float x, float y, float size, float z, const Vec2& uv, bool withUnusedAttributes);

/// Camera hooks whose answers the test sets: a depth of -(translation z) for every transform while a
/// camera visits, and a projection that keeps x and y.
class FakeCameraHooks : public RendererCameraHooks {
public:
    // Stands in for the scene graph's hooks while it lives, and gives them back after.
    FakeCameraHooks() : _previous(RendererCameraHooks::get()) { RendererCameraHooks::install(this); }
    ~FakeCameraHooks() override { RendererCameraHooks::install(_previous); }

    bool getVisitingCameraDepth(const Mat4& transform, float* outDepth) const override {
        if (!cameraVisiting) {
            return false;
        }
        *outDepth = -transform.m[14];
        return true;
    }
    bool isVisitingDefaultCamera() const override { return cameraVisiting && visitingIsDefault; }
    Vec2 projectWithVisitingCamera(const Vec3& worldPoint) const override {
        return Vec2(worldPoint.x, worldPoint.y);
    }
    Rect getVisibleRect() const override { return visibleRect; }

    bool cameraVisiting = true;
    bool visitingIsDefault = true;
    Rect visibleRect{0.0f, 0.0f, 64.0f, 64.0f};

private:
    RendererCameraHooks* _previous;
};

} // namespace tessel::test
