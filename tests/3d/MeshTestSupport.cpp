/*
 * Sets up the surroundings a mesh needs to be drawn and turns world points into pixels to check.
 * One scene is shared by all the tests through a file-level pointer; its children, the built-in
 * materials and the cached textures are dropped after each test. A test calls lookFrom first,
 * because that loads the projection used by the draw and keeps the same matrix for pixelOf, on
 * which the pixel checks rest. The record builders are independent of the fixture and return plain
 * data for MeshVertexData::create.
 */
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "3d/Sprite3DMaterial.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/GlTestContext.h"

namespace tessel::test {

namespace {

// Stays null when there is no GL context, so TearDown checks it before use. The pointer holds no
// reference of its own; the director keeps the scene alive by running it.
Scene* s_scene = nullptr;

// Appends 5 floats, or 8 with a normal. The order must match the attributes that quadRecord
// declares, since nothing in the float list marks where a value begins.
void pushVertex(MeshData* record, const Vec3& position, const Vec3* normal, float u, float v) {
    record->vertexFloats.insert(record->vertexFloats.end(), {position.x, position.y, position.z});
    if (normal != nullptr) {
        record->vertexFloats.insert(record->vertexFloats.end(), {normal->x, normal->y, normal->z});
    }
    record->vertexFloats.insert(record->vertexFloats.end(), {u, v});
}

} // namespace

void MeshDrawTest::SetUpTestSuite() {
    DrawTest::SetUpTestSuite();
    // Made once, before any leak count starts: the meshes read the running scene's lights.
    if (s_scene == nullptr && GlTestContext::get() != nullptr) {
        Director* director = Director::getInstance();
        s_scene = Scene::create();
        director->runWithScene(s_scene);
        // Makes the scene the running one at once, without waiting for a main loop to do it.
        director->setNextScene();
        // Drops the autoreleased references left by the set-up now, so that they are not released
        // in the middle of the first test.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

void MeshDrawTest::SetUp() {
    DrawTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function. Without this check the
    // renderer would be initialised without what the base failed to provide.
    if (HasFatalFailure()) {
        return;
    }
    _renderer.initGLView();
}

void MeshDrawTest::TearDown() {
    if (s_scene != nullptr) {
        s_scene->removeAllChildren();
    }
    Sprite3DMaterial::releaseBuiltInMaterial();
    endFrame();
    if (TextureCache* cache = Director::getInstance()->getTextureCache()) {
        // Also removes the dummy texture that meshes without a texture share, so the next test
        // starts with a cache that does not hold it.
        cache->removeAllTextures();
    }
    DrawTest::TearDown();
}

Scene* MeshDrawTest::scene() {
    return s_scene;
}

Camera* MeshDrawTest::lookFrom(const Vec3& eye) {
    Camera* camera = Camera::createPerspective(60.0f, 1.0f, 0.1f, 100.0f);
    camera->setPosition3D(eye);
    // Must follow setPosition3D, as the direction to the origin depends on where the camera
    // stands.
    camera->lookAt(Vec3(0, 0, 0));
    _viewProjection = camera->getViewProjectionMatrix();
    Director::getInstance()->loadMatrix(MatrixStackType::Projection, _viewProjection);
    return camera;
}

void MeshDrawTest::pixelOf(const Vec3& world, int* outX, int* outY) const {
    // The point must lie in front of the camera, since the division by w below gives no useful
    // pixel otherwise. The range -1 to 1 is mapped to 0 to the surface size and cut to a whole
    // number: the origin, at the centre of the view, gives half the width and half the height.
    Vec4 clip(world.x, world.y, world.z, 1.0f);
    _viewProjection.transformVector(&clip);
    *outX = int((clip.x / clip.w + 1.0f) * 0.5f * float(GlTestContext::kWidthInPixels));
    *outY = int((clip.y / clip.w + 1.0f) * 0.5f * float(GlTestContext::kHeightInPixels));
}

uint32_t MeshDrawTest::pixelAtPoint(const Vec3& world) const {
    int x = 0;
    int y = 0;
    pixelOf(world, &x, &y);
    return pixelAt(x, y);
}

void MeshDrawTest::expectColoursAt(const std::vector<PointColour>& rows) const {
    for (const PointColour& row : rows) {
        SCOPED_TRACE(row.name);
        int x = 0;
        int y = 0;
        pixelOf(row.point, &x, &y);
        // The comparison is exact, so the points should lie well inside an area of one colour and
        // away from edges.
        EXPECT_EQ(pixelAt(x, y), row.rgba) << "at " << x << ", " << y;
    }
}

Texture2D* MeshDrawTest::makeTexture2D(int width, int height, const uint32_t* texels) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < width * height; ++i) {
        // Shifting from the top byte down writes R, G, B, A whatever the byte order of the
        // machine: 0xFF0000FF becomes FF 00 00 FF.
        for (int shift : {24, 16, 8, 0}) {
            bytes.push_back((unsigned char)(texels[i] >> shift));
        }
    }
    auto* image = new Image();
    image->initWithRawData(bytes.data(), int64_t(bytes.size()), width, height, 8, false);
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image, "test/texels");
    image->release();
    if (texture != nullptr) {
        // With linear filtering, samples away from a texel's centre would mix neighbouring colours
        // and fail exact comparisons.
        texture->setAliasTexParameters();
    }
    return texture;
}

MeshData quadRecord(bool withNormals) {
    MeshData record;
    record.attributes.push_back({3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_POSITION, 12});
    if (withNormals) {
        record.attributes.push_back({3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_NORMAL, 12});
    }
    record.attributes.push_back({2, GL_FLOAT, GLProgram::VERTEX_ATTRIB_TEX_COORD, 8});
    const Vec3 normal(0, 0, 1);
    const Vec3* n = withNormals ? &normal : nullptr;
    pushVertex(&record, Vec3(-1, -1, 0), n, 0, 0);
    pushVertex(&record, Vec3(1, -1, 0), n, 1, 0);
    pushVertex(&record, Vec3(1, 1, 0), n, 1, 1);
    pushVertex(&record, Vec3(-1, 1, 0), n, 0, 1);
    // Both triangles share the diagonal from vertex 0 to vertex 2 and run counter-clockwise seen
    // from +z, so the quad survives face culling for a camera on that side.
    record.partIndices = {{0, 1, 2, 0, 2, 3}};
    record.partIds = {"quad"};
    return record;
}

MeshData cubeRecord() {
    MeshData record;
    record.attributes = {{3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_POSITION, 12},
                         {3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_NORMAL, 12}};
    // Each face: its normal n and two axes a, b with a x b = n, so corners n - a - b, n + a - b, n + a + b,
    // n - a + b run counter-clockwise seen from outside.
    const Vec3 faces[6][3] = {
        {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)}, {Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)},
        {Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)}, {Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)},
        {Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0)}, {Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(1, 0, 0)},
    };
    std::vector<uint16_t> indices;
    for (const auto& face : faces) {
        const Vec3& n = face[0];
        const Vec3& a = face[1];
        const Vec3& b = face[2];
        // Taken before the face's own corners are added, at 6 floats a vertex. For the third face
        // the list holds 48 floats, so first is 8 and its indices are 8, 9, 10, 8, 10, 11.
        const auto first = uint16_t(record.vertexFloats.size() / 6);
        // For the +x face this gives (1, -1, -1), (1, 1, -1), (1, 1, 1), (1, -1, 1). Corners are
        // not shared between faces, because each face needs its own normal there: 24 vertices and
        // 36 indices in all.
        for (const Vec3& corner : {n - a - b, n + a - b, n + a + b, n - a + b}) {
            record.vertexFloats.insert(record.vertexFloats.end(),
                                       {corner.x, corner.y, corner.z, n.x, n.y, n.z});
        }
        for (uint16_t offset : {0, 1, 2, 0, 2, 3}) {
            indices.push_back(uint16_t(first + offset));
        }
    }
    record.partIndices = {indices};
    record.partIds = {"cube"};
    return record;
}

} // namespace tessel::test
