// The billboard render: atlas cells, face culling by type, and quads drawn on the headless surface
// where their particles are, in their texture's colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NimbusRenderSupport.h"
#include "NimbusTestSupport.h"
#include "base/TextJoin.h"
#include "math/Vec2.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/renderers/NBParticle3DQuadRender.h"
#include "renderer/RenderState.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// Checks the billboard render in two ways: directly on a render object, for atlas coordinates and
// culling state, and through whole scripts drawn headlessly, for position, origin, later emission,
// atlas colours and a missing texture. The drawing tests write any texture they need before
// showing the system, step it so that particles exist, draw, and then compare pixels found through
// screenOf. Solid colours and sample points well away from quad edges allow exact comparisons.
// Areas are only held between bounds.
constexpr uint32_t kFlare = 0xFF8000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0x00FF00FFu;
// Colours are written as red, green, blue and alpha from the highest byte down, so 0x0000FFFF is
// blue at full alpha.
constexpr uint32_t kBlue = 0x0000FFFFu;
constexpr uint32_t kYellow = 0xFFFF00FFu;

using NBParticle3DQuadRenderTest = TesselTest;

TEST_F(NBParticle3DQuadRenderTest, PicksAtlasCellsAlongUFirstFromTheTop) {
    NBParticle3DQuadRender* quad = NBParticle3DQuadRender::create();
    ASSERT_NE(quad, nullptr);
    struct Row {
        uint16_t rows;
        uint16_t columns;
        uint16_t frame;
        Vec2 leftBottom;
        Vec2 rightTop;
    };
    // The column is the frame modulo the columns and the row is the frame divided by them. Frame 3
    // of 2 x 2 is column 1, row 1: u runs from 0.5 to 1, and v, counted down from 1, from 1 - 2/2
    // = 0 to 1 - 1/2 = 0.5.
    const Row rows[] = {
        {2, 2, 0, {0.0f, 0.5f}, {0.5f, 1.0f}},
        {2, 2, 1, {0.5f, 0.5f}, {1.0f, 1.0f}},
        {2, 2, 2, {0.0f, 0.0f}, {0.5f, 0.5f}},
        {2, 2, 3, {0.5f, 0.0f}, {1.0f, 0.5f}},
        {1, 4, 2, {0.5f, 0.0f}, {0.75f, 1.0f}},
        {4, 1, 1, {0.0f, 0.5f}, {1.0f, 0.75f}},
        // No columns: the frame is the column and the row is the first.
        {2, 0, 0, {0.0f, 0.5f}, {1.0f, 1.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.rows << " x " << row.columns << " frame " << row.frame);
        // One render serves all rows, so both counts are set anew before each lookup; a count left
        // from the previous row would shift the cell.
        quad->setTextureCoordsRows(row.rows);
        quad->setTextureCoordsColumns(row.columns);
        Vec2 leftBottom;
        Vec2 rightTop;
        quad->atlasCell(row.frame, &leftBottom, &rightTop);
        EXPECT_NEAR(leftBottom.x, row.leftBottom.x, 1e-6f);
        EXPECT_NEAR(leftBottom.y, row.leftBottom.y, 1e-6f);
        EXPECT_NEAR(rightTop.x, row.rightTop.x, 1e-6f);
        EXPECT_NEAR(rightTop.y, row.rightTop.y, 1e-6f);
    }
    // No rows would divide by zero: the atlas is read as one row, never an infinite coordinate.
    quad->setTextureCoordsRows(0);
    quad->setTextureCoordsColumns(2);
    Vec2 leftBottom;
    Vec2 rightTop;
    quad->atlasCell(1, &leftBottom, &rightTop);
    EXPECT_EQ(leftBottom, Vec2(0.5f, 0.0f));
    EXPECT_EQ(rightTop, Vec2(1.0f, 1.0f));
}

TEST_F(NBParticle3DQuadRenderTest, CullsBackFacesExceptForPerpendicularTypes) {
    NBParticle3DQuadRender* quad = NBParticle3DQuadRender::create();
    ASSERT_NE(quad, nullptr);
    // Types 0 to 3 cull and types 4 and 5 do not. The state block is read straight after setType,
    // so the type must take effect there without a drawing. The culled side stays the back even
    // where culling is off.
    for (int type = 0; type <= 5; ++type) {
        SCOPED_TRACE(type);
        quad->setType(type);
        EXPECT_EQ(quad->getEntityStateBlock()->isCullFace(), type < 4);
        EXPECT_EQ(quad->getEntityStateBlock()->getCullFaceSide(), static_cast<GLenum>(GL_BACK));
    }
}

// The tests above need no scene and use the plain fixture; those from here on draw, and so need
// the render fixture's texture, script and surface helpers.
class NBParticle3DQuadRenderPixelTest : public NimbusRenderTest {};

TEST_F(NBParticle3DQuadRenderPixelTest, DrawsEachBillboardWhereItsParticleIsInItsTextureColour) {
    writeSolidTexture("flare.png", kFlare);
    NBParticleSystem3D* system = showInScene(copyFixture("render_billboard.nimbus"));
    ASSERT_NE(system, nullptr);
    stepFrames(2);
    const RgbaPixels pixels = drawScene();
    int x = 0;
    int y = 0;
    // At about 0.55 pixels a unit, 25 units is some 14 pixels from the centre. Each quad reaches
    // about 5.5 pixels to either side of its particle, which leaves a dark gap around the middle.
    screenOf(-25, 0, &x, &y);
    EXPECT_EQ(pixels.at(x, y), kFlare) << "the left flare at " << x << ", " << y;
    screenOf(25, 0, &x, &y);
    EXPECT_EQ(pixels.at(x, y), kFlare) << "the right flare at " << x << ", " << y;
    EXPECT_EQ(pixels.at(32, 32), kBlack) << "nothing between them";
    // Two quads of 20 x 20 at distance 100: about 11 x 11 pixels each.
    EXPECT_GT(litPixels(pixels), 2 * 9 * 9);
    EXPECT_LT(litPixels(pixels), 2 * 13 * 13);
}

TEST_F(NBParticle3DQuadRenderPixelTest, TheOriginPlacesTheParticleOnTheQuad) {
    writeSolidTexture("flare.png", kFlare);
    struct Row {
        const char* origin;
        float litX; // a world point inside the quad
        float litY;
        float darkX; // a world point outside it
        float darkY;
    };
    // The origin names the point of the quad that lies on the particle at (0, 0). With
    // "bottom_left" the quad covers 0 to 20 on both axes, so 15 is lit and -5 is dark. Were it
    // centred instead, it would cover -10 to 10 and both checks would fail.
    const Row rows[] = {
        {"center", 0, 0, 15, 15},
        {"bottom_left", 15, 15, -5, -5},
        {"top_right", -15, -15, 5, 5},
        {"center_left", 15, 0, -5, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.origin);
        const std::string name =
            writeScript(tessel::joinText("origin_", row.origin, ".nimbus"),
                        tessel::joinText("system O\n{\n technique T\n {\n  visual_particle_quota 1\n"
                                         "  material RenderFlareMat\n  default_particle_width 20\n"
                                         "  default_particle_height 20\n  renderer Billboard\n  {\n"
                                         "   billboard_origin ",
                                         std::string(row.origin),
                                         "\n  }\n  emitter Point\n  {\n   emission_rate 100\n"
                                         "   time_to_live 1000\n   velocity 0\n  }\n }\n}\n"));
        // Each row needs a scene without the system of the row before: the centred quad covers
        // (-5, -5), which has to be dark for "bottom_left".
        ASSERT_NE(showInScene(name), nullptr);
        stepFrames(2);
        const RgbaPixels pixels = drawScene();
        int x = 0;
        int y = 0;
        screenOf(row.litX, row.litY, &x, &y);
        EXPECT_EQ(pixels.at(x, y), kFlare) << x << ", " << y;
        screenOf(row.darkX, row.darkY, &x, &y);
        EXPECT_EQ(pixels.at(x, y), kBlack) << x << ", " << y;
    }
}

TEST_F(NBParticle3DQuadRenderPixelTest, BillboardsEmittedLaterAreDrawnBesideTheEarlierOnes) {
    writeSolidTexture("flare.png", kFlare);
    // One particle a frame, at -30, 0 and 30 in turn, drawn after every frame.
    const std::string name =
        writeScript("later.nimbus", "system L\n{\n technique T\n {\n  visual_particle_quota 3\n"
                                    "  material RenderFlareMat\n  default_particle_width 10\n"
                                    "  default_particle_height 10\n  renderer Billboard\n  {\n  }\n"
                                    "  emitter Position\n  {\n   emission_rate 60\n   time_to_live 1000\n"
                                    "   velocity 0\n   add_position -30 0 0\n   add_position 0 0 0\n"
                                    "   add_position 30 0 0\n  }\n }\n}\n");
    NBParticleSystem3D* system = showInScene(name);
    ASSERT_NE(system, nullptr);
    // The technique is found by the name the script gives it, because the alive count wanted here
    // is that of the technique and not of the system around it.
    auto* technique = dynamic_cast<NBParticleSystem3D*>(system->getChildByName("T"));
    ASSERT_NE(technique, nullptr);
    stepFrames(1);
    RgbaPixels pixels = drawScene();
    ASSERT_LT(technique->getAliveParticleCount(), 3u) << "the first drawing holds fewer quads";
    // Drawing inside the loop is the point of the test: the render has already drawn fewer quads
    // when new ones arrive, so whatever it keeps from the earlier drawing has to grow. Drawing
    // once at the end would not show this.
    for (int frame = 0; frame < 5; ++frame) {
        stepFrames(1);
        pixels = drawScene();
    }
    ASSERT_EQ(technique->getAliveParticleCount(), 3u);
    for (float place : {-30.0f, 0.0f, 30.0f}) {
        int x = 0;
        int y = 0;
        screenOf(place, 0, &x, &y);
        EXPECT_EQ(pixels.at(x, y), kFlare) << "the flare at " << place;
    }
}

TEST_F(NBParticle3DQuadRenderPixelTest, AtlasCellsShowTheirColours) {
    // An 8 x 8 atlas, top row first: red and green above, blue and yellow below; 4 x 4 texels a cell
    // keeps the linear filter's blending at the cell edges.
    std::vector<uint32_t> texels;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The texel at x = 6, y = 5 is in the lower right cell and so yellow. Rows are pushed
            // from y = 0 down, which makes red and green the upper half.
            texels.push_back(y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kYellow));
        }
    }
    writeTexture("atlas.png", 8, 8, texels);
    ASSERT_NE(showInScene(copyFixture("render_atlas.nimbus")), nullptr);
    stepFrames(2);
    const RgbaPixels pixels = drawScene();
    const float places[] = {-45, -15, 15, 45};
    // From left to right the colours follow the frame order of atlasCell: top left, top right,
    // bottom left, bottom right. A flipped v would swap the first pair with the second.
    const uint32_t colours[] = {kRed, kGreen, kBlue, kYellow};
    for (int cell = 0; cell < 4; ++cell) {
        SCOPED_TRACE(cell);
        int x = 0;
        int y = 0;
        screenOf(places[cell], 0, &x, &y);
        EXPECT_EQ(pixels.at(x, y), colours[cell]) << x << ", " << y;
    }
}

TEST_F(NBParticle3DQuadRenderPixelTest, AMissingTextureDrawsTheParticleColourUntextured) {
    // The capture is set up before the script is shown, so the line naming the missing file is
    // caught whether loading or drawing logs it.
    LogCapture capture;
    const std::string name =
        writeScript("missing.nimbus", "system M\n{\n technique T\n {\n  visual_particle_quota 1\n"
                                      "  material RenderMissingTextureMat\n  default_particle_width 20\n"
                                      "  default_particle_height 20\n  renderer Billboard\n  {\n  }\n"
                                      "  emitter Point\n  {\n   emission_rate 100\n   time_to_live 1000\n"
                                      "   velocity 0\n  }\n }\n}\n");
    NBParticleSystem3D* system = showInScene(name);
    ASSERT_NE(system, nullptr);
    stepFrames(2);
    const RgbaPixels pixels = drawScene();
    // The script sets no colour, so white is the particle's default. The quad is still drawn, not
    // skipped, when its texture cannot be loaded.
    EXPECT_EQ(pixels.at(32, 32), kWhite);
    EXPECT_TRUE(capture.sawLineContaining("missing.png"));
    auto* quad = dynamic_cast<NBParticle3DQuadRender*>(
        static_cast<NBParticleSystem3D*>(system->getChildren().at(0))->getRender());
    ASSERT_NE(quad, nullptr);
    // After the failed load the render holds neither a texture nor the name of the file it could
    // not load.
    EXPECT_EQ(quad->getTexture(), nullptr);
    EXPECT_EQ(quad->getTextureFile(), "");
}

} // namespace
} // namespace tessel::test
