// The navigation debug view: the collector's primitives and colours, its 32-bit vertex ranges, and on
// the headless surface the plane's mesh, an obstacle and a long run of vertices drawn by one command.
#include "navmesh/NavMeshDebugDraw.h"

#include <gtest/gtest.h>

#include "2d/Node.h"
#include "2d/SpriteTestSupport.h"
#include "NavMeshTestSupport.h"
#include "base/Director.h"
#include "base/Macros.h"
#include "math/Mat4.h"
#include "navmesh/NavMesh.h"
#include "navmesh/NavMeshObstacle.h"
#include "renderer/RenderQueue.h"
#include "renderer/Renderer.h"

namespace tessel::test {
namespace {

// Looking straight down at the plane from 10 units up; +x to the right, +z down the picture.
Mat4 topDownViewProjection() {
    Mat4 projection;
    Mat4::createPerspective(60, 1, 0.5f, 50, &projection);
    Mat4 view;
    Mat4::createLookAt(Vec3(0, 10, 0), Vec3(0, 0, 0), Vec3(0, 0, -1), &view);
    return projection * view;
}

class NavMeshDebugDrawTest : public SpriteSceneTest {
protected:
    /// Runs `queue` with the top-down projection loaded, then draws what it queued on a cleared surface.
    /// Returns the number of commands it queued.
    template <class Queue> size_t drawTopDown(Queue queue) {
        Director* director = Director::getInstance();
        renderer()->clear();
        renderer()->clearDrawStats();
        director->pushMatrix(MatrixStackType::Projection);
        director->loadMatrix(MatrixStackType::Projection, topDownViewProjection());
        queue();
        const size_t queued = renderer()->getRenderQueue(0).size();
        renderer()->render();
        director->popMatrix(MatrixStackType::Projection);
        return queued;
    }
};

uint8_t channel(uint32_t rgba, int index) {
    return uint8_t(rgba >> (24 - 8 * index));
}

TEST_F(NavMeshDebugDrawTest, CollectsPrimitivesWithTheirKindDepthMaskSizeAndColoursInUnits) {
    NavMeshDebugDraw collector;
    collector.begin(DU_DRAW_LINES, 2.0f);
    collector.vertex(1, 2, 3, duRGBA(255, 128, 0, 64));
    const float position[3] = {4, 5, 6};
    collector.vertex(position, duRGBA(0, 0, 255, 255));
    collector.end();
    collector.depthMask(false);
    collector.begin(DU_DRAW_TRIS);
    for (int i = 0; i < 3; ++i) {
        const float uv[2] = {0, 0};
        collector.vertex(position, duRGBA(10, 20, 30, 40), uv);
    }
    collector.end();
    collector.begin(DU_DRAW_QUADS, 5.0f);
    collector.vertex(0, 0, 0, 0, 0.5f, 0.5f);
    collector.end();

    ASSERT_EQ(collector.getVertices().size(), 6u);
    const NavMeshDebugDraw::Vertex& first = collector.getVertices()[0];
    EXPECT_EQ(first.position.z, 3.0f);
    EXPECT_FLOAT_EQ(first.colour.x, 1.0f);
    EXPECT_FLOAT_EQ(first.colour.y, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(first.colour.z, 0.0f);
    EXPECT_FLOAT_EQ(first.colour.w, 64.0f / 255.0f);
    EXPECT_EQ(collector.getVertices()[1].position.x, 4.0f);

    const struct {
        GLenum type;
        bool depthMask;
        uint32_t start, end;
        float size;
    } expected[] = {
        {GL_LINES, true, 0, 2, 2.0f},
        {GL_TRIANGLES, false, 2, 5, 1.0f},
        {GL_POINTS, false, 5, 6, 5.0f}, // quads are not drawn as such
    };
    ASSERT_EQ(collector.getPrimitives().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const NavMeshDebugDraw::Primitive& primitive = collector.getPrimitives()[i];
        EXPECT_EQ(primitive.type, expected[i].type);
        EXPECT_EQ(primitive.depthMask, expected[i].depthMask);
        EXPECT_EQ(primitive.start, expected[i].start);
        EXPECT_EQ(primitive.end, expected[i].end);
        EXPECT_EQ(primitive.size, expected[i].size);
    }
}

TEST_F(NavMeshDebugDrawTest, IgnoresVerticesOutsideAPrimitiveAndABeginWhileOneIsOpen) {
    NavMeshDebugDraw collector;
    collector.vertex(0, 0, 0, 0xFFFFFFFF);
    collector.end();
    collector.begin(DU_DRAW_LINES, 3.0f);
    collector.begin(DU_DRAW_TRIS, 1.0f);
    collector.vertex(0, 0, 0, 0xFFFFFFFF);
    collector.vertex(1, 0, 0, 0xFFFFFFFF);
    collector.end();
    collector.vertex(2, 0, 0, 0xFFFFFFFF);
    ASSERT_EQ(collector.getPrimitives().size(), 1u);
    EXPECT_EQ(collector.getPrimitives()[0].type, GLenum(GL_LINES)) << "the first begin holds";
    EXPECT_EQ(collector.getPrimitives()[0].size, 3.0f);
    EXPECT_EQ(collector.getVertices().size(), 2u);
    collector.clear();
    EXPECT_TRUE(collector.getVertices().empty());
    EXPECT_TRUE(collector.getPrimitives().empty());
}

TEST_F(NavMeshDebugDrawTest, ATriangleAfterSeventyThousandVerticesIsDrawnFromItsOwnVertices) {
    NavMeshDebugDraw collector;
    // Past 65,535 a 16-bit start would wrap and draw the triangle from the invisible points' vertices.
    collector.begin(DU_DRAW_POINTS);
    for (int i = 0; i < 70000; ++i) {
        collector.vertex(100, 100, 100, duRGBA(0, 0, 0, 0));
    }
    collector.end();
    collector.begin(DU_DRAW_TRIS);
    collector.vertex(-3, 0, -3, duRGBA(255, 0, 0, 255));
    collector.vertex(-3, 0, 3, duRGBA(255, 0, 0, 255));
    collector.vertex(3, 0, 0, duRGBA(255, 0, 0, 255));
    collector.end();
    ASSERT_EQ(collector.getPrimitives()[1].start, 70000u);
    EXPECT_EQ(drawTopDown([&] { collector.draw(renderer()); }), 1u) << "one command";
    EXPECT_EQ(renderer()->getDrawnBatches(), 2u) << "a draw call per primitive";
    EXPECT_EQ(renderer()->getDrawnVertices(), 70003u);
    EXPECT_EQ(pixelAt(32, 32), kRed);
    EXPECT_EQ(pixelAt(2, 60), kClear);
}

TEST_F(NavMeshDebugDrawTest, TheMeshDebugViewQueuesOneCommandWhosePixelsShowThePlane) {
    NavMesh* mesh = createPlaneMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(drawTopDown([&] { mesh->debugDraw(renderer()); }), 0u) << "nothing while disabled";
    mesh->setDebugDrawEnable(true);
    EXPECT_EQ(drawTopDown([&] { mesh->debugDraw(renderer()); }), 1u);
    EXPECT_GT(renderer()->getDrawnBatches(), 1u);
    // The floor's polygons in the ground colour (0, 192, 255) at alpha 64, inside the rim.
    const uint32_t centre = pixelAt(32, 32);
    EXPECT_LT(channel(centre, 0), 40);
    EXPECT_GT(channel(centre, 1), 30);
    EXPECT_GT(channel(centre, 2), 45);
    EXPECT_GT(channel(centre, 2), channel(centre, 1));
    // Outside the plane nothing is drawn.
    EXPECT_EQ(pixelAt(1, 1), kClear);
    EXPECT_EQ(pixelAt(62, 62), kClear);
}

TEST_F(NavMeshDebugDrawTest, AProcessedObstacleShowsInItsStateColour) {
    NavMesh* mesh = createPlaneMesh();
    ASSERT_NE(mesh, nullptr);
    Node* rock = Node::create();
    NavMeshObstacle* obstacle = NavMeshObstacle::create(1.5f, 1.0f);
    rock->addComponent(obstacle);
    ASSERT_TRUE(mesh->addNavMeshObstacle(obstacle));
    stepFrames(mesh, 4);
    mesh->setDebugDrawEnable(true);
    drawTopDown([&] { mesh->debugDraw(renderer()); });
    // (255, 192, 0) at alpha 192 over the cylinder's top, the floor beside it blue-green.
    const uint32_t top = pixelAt(32, 32);
    EXPECT_GT(channel(top, 0), 150);
    EXPECT_GT(channel(top, 1), 100);
    EXPECT_LT(channel(top, 2), 60);
    const uint32_t floor = pixelAt(32, 12);
    EXPECT_LT(channel(floor, 0), 40);
    EXPECT_GT(channel(floor, 2), 45);
}

} // namespace
} // namespace tessel::test
