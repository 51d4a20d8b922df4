// The box and sphere renders: their geometry per particle, the area they cover on the headless surface,
// and what happens when a quota needs more vertices than 16-bit indices reach.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "NimbusRenderSupport.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/renderers/NBParticle3DBoxRender.h"
#include "nimbus/renderers/NBSphereRender.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// Loads small particle scripts, advances them two frames, draws them headlessly and checks both
// the geometry the render holds and the pixels that come out. A test writes its texture first
// where it needs one, shows the system, fetches the render from the first child, steps and then
// draws; the geometry is read after the drawing. The clone test builds its renders directly and
// draws nothing. Pixel positions come from world points through screenOf, and lit areas are held
// between two bounds because edges do not fall on whole pixels.
constexpr uint32_t kFlare = 0xFF8000FFu;

class NBParticle3DBoxRenderPixelTest : public NimbusRenderTest {
protected:
    // The render belongs to the system's first child, not to the system itself, so one level is
    // stepped down. A null system, a system without children and a render of another kind all give
    // null, which callers must assert against before use.
    template <typename RenderType> static RenderType* renderOf(NBParticleSystem3D* system) {
        if (system == nullptr || system->getChildren().empty()) {
            return nullptr;
        }
        return dynamic_cast<RenderType*>(
            static_cast<NBParticleSystem3D*>(system->getChildren().at(0))->getRender());
    }
};

TEST_F(NBParticle3DBoxRenderPixelTest, ABoxCoversItsSquareAroundTheParticle) {
    writeSolidTexture("flare.png", kFlare);
    NBParticleSystem3D* system = showInScene(copyFixture("render_box.nimbus"));
    auto* box = renderOf<NBParticle3DBoxRender>(system);
    ASSERT_NE(box, nullptr);
    stepFrames(2);
    const RgbaPixels pixels = drawScene();

    // Eight corners at half the sizes, twelve triangles over them.
    ASSERT_EQ(box->getVertices().size(), 8u);
    ASSERT_EQ(box->getIndices().size(), 36u);
    for (const VertexInfo& vertex : box->getVertices()) {
        EXPECT_EQ(std::abs(vertex.position.x), 10.0f);
        EXPECT_EQ(std::abs(vertex.position.y), 10.0f);
        EXPECT_EQ(std::abs(vertex.position.z), 10.0f);
    }
    // Eight distinct values with 7 as the highest can only be 0 to 7, so every corner is used by
    // some triangle and no index points past the vertices.
    std::set<uint16_t> used(box->getIndices().begin(), box->getIndices().end());
    EXPECT_EQ(used.size(), 8u);
    EXPECT_EQ(*used.rbegin(), 7);

    // The front face, 10 nearer the camera than the particle, spans about 12 pixels.
    EXPECT_EQ(pixels.at(32, 32), kFlare);
    int x = 0;
    int y = 0;
    // At about 0.55 pixels a unit, 8 lands some 4.4 pixels from the centre, inside the front
    // face's half width of about 6; 14 lands about 7.8 away, outside it.
    screenOf(8, 8, &x, &y);
    EXPECT_EQ(pixels.at(x, y), kFlare) << "inside a corner of the front face";
    screenOf(14, 14, &x, &y);
    EXPECT_EQ(pixels.at(x, y), kBlack) << "outside the box";
    EXPECT_GT(litPixels(pixels), 11 * 11);
    EXPECT_LT(litPixels(pixels), 15 * 15);
}

TEST_F(NBParticle3DBoxRenderPixelTest, ASphereCoversItsDiscAroundTheParticle) {
    writeSolidTexture("flare.png", kFlare);
    NBParticleSystem3D* system = showInScene(copyFixture("render_sphere.nimbus"));
    auto* sphere = renderOf<NBSphereRender>(system);
    ASSERT_NE(sphere, nullptr);
    // With 16 rings and 16 slices the vertices are 17 * 17 = 289, and the indices 16 * 17 * 6 =
    // 1632.
    EXPECT_EQ(sphere->verticesPerSphere(), 289u);
    EXPECT_EQ(sphere->indicesPerSphere(), 1632u);
    stepFrames(2);
    const RgbaPixels pixels = drawScene();
    ASSERT_EQ(sphere->getIndices().size(), 1632u);
    for (const VertexInfo& vertex : sphere->getVertices()) {
        EXPECT_NEAR(vertex.position.length(), 15.0f, 1e-3f);
    }

    // A radius of 15 at distance 100: about 8.3 pixels. The centre and the ends of its axes are lit,
    // the corners of the square around it are not.
    EXPECT_EQ(pixels.at(32, 32), kFlare);
    int x = 0;
    int y = 0;
    screenOf(12, 0, &x, &y);
    EXPECT_EQ(pixels.at(x, y), kFlare);
    screenOf(0, -12, &x, &y);
    EXPECT_EQ(pixels.at(x, y), kFlare);
    // The point (12, 12) is 12 * 1.414, about 17 units, from the centre and so beyond the radius
    // of 15, though each coordinate alone is within it.
    screenOf(12, 12, &x, &y);
    EXPECT_EQ(pixels.at(x, y), kBlack) << "a disc, not a square";
    screenOf(-12, -12, &x, &y);
    EXPECT_EQ(pixels.at(x, y), kBlack);
    EXPECT_GT(litPixels(pixels), 180);
    EXPECT_LT(litPixels(pixels), 260);
}

TEST_F(NBParticle3DBoxRenderPixelTest, ParticlesPastTheIndexRangeAreLeftOutWithOneLogLine) {
    // 230 spheres of 289 vertices need more than 65,536 vertex numbers: 226 are drawn.
    const std::string name =
        writeScript("many_spheres.nimbus", "system Many\n{\n technique T\n {\n  visual_particle_quota 230\n"
                                           "  default_particle_width 1\n  renderer Sphere\n  {\n  }\n"
                                           "  emitter Point\n  {\n   emission_rate 100000\n"
                                           "   time_to_live 1000\n   velocity 0\n  }\n }\n}\n");
    // The capture has to exist before the system is shown, so that a line logged during loading or
    // drawing is caught.
    LogCapture capture;
    NBParticleSystem3D* system = showInScene(name);
    auto* sphere = renderOf<NBSphereRender>(system);
    ASSERT_NE(sphere, nullptr);
    stepFrames(2);
    ASSERT_EQ(static_cast<NBParticleSystem3D*>(system->getChildren().at(0))->getAliveParticleCount(), 230u);
    drawScene();
    // 226 * 289 = 65,314 still fits 65,536 vertex numbers, while 227 * 289 = 65,603 does not. Only
    // whole spheres are kept.
    EXPECT_EQ(sphere->getVertices().size(), 226u * 289u);
    for (uint16_t index : sphere->getIndices()) {
        ASSERT_LT(index, 226u * 289u);
    }
    EXPECT_TRUE(capture.sawLineContaining("draws 226 of 230 particles"));
    // The second drawing leaves out the same four particles but must not log again. The check
    // after it relies on the earlier one having used up the first line.
    drawScene();
    EXPECT_FALSE(capture.sawLineContaining("draws 226")) << "one line per render";
}

TEST_F(NBParticle3DBoxRenderPixelTest, ClonesKeepTheTextureAndTheirKind) {
    // No texture file is written here: the test compares only the path strings, the render type
    // and the sphere's counts. The casts show that each clone has its source's own class.
    NBParticle3DBoxRender* box = NBParticle3DBoxRender::create("fx/textures/flare.png");
    NBSphereRender* sphere = NBSphereRender::create("fx/textures/flare.png");
    box->setRenderType("Box");
    auto* boxCopy = dynamic_cast<NBParticle3DBoxRender*>(box->clone());
    auto* sphereCopy = dynamic_cast<NBSphereRender*>(sphere->clone());
    ASSERT_NE(boxCopy, nullptr);
    ASSERT_NE(sphereCopy, nullptr);
    EXPECT_EQ(boxCopy->getTexturePath(), "fx/textures/flare.png");
    EXPECT_EQ(boxCopy->getRenderType(), "Box");
    EXPECT_EQ(sphereCopy->getTexturePath(), "fx/textures/flare.png");
    EXPECT_EQ(sphereCopy->getNumberOfRings(), 16);
    EXPECT_EQ(sphereCopy->getNumberOfSlices(), 16);
}

} // namespace
} // namespace tessel::test
