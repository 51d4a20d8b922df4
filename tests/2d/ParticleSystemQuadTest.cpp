// The drawn particles: squares on the surface where the three position types put them after the
// emitter moves, corners of turned particles, vertex colours, one quad command for every live particle,
// and growth of the capacity.
#include "2d/ParticleSystemQuad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "2d/Scene.h"
#include "ParticleTestSupport.h"
#include "SpriteTestSupport.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace tessel::test {
namespace {

class ParticleSystemQuadTest : public SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::srand(11);
        white = loadSheetTexture(SheetImage(4, 4, kWhite), "white.png");
        ASSERT_NE(white, nullptr);
    }
    ParticleSystemQuad* whiteSystem(int maxParticles = 1) {
        ParticleSystemQuad* system =
            ParticleSystemQuad::create(quietEmitter({{"maxParticles", Value(maxParticles)}}));
        EXPECT_NE(system, nullptr);
        if (system != nullptr) {
            system->setTexture(white);
        }
        return system;
    }
    Texture2D* white = nullptr;
};

bool lit(int x, int y) {
    return colourNear(pixelAt(x, y), kWhite, 2);
}

TEST_F(ParticleSystemQuadTest, DrawsSquaresWhereEachPositionTypeKeepsThemAfterTheEmitterMoves) {
    struct Row {
        const char* name;
        ParticleSystem::PositionType type;
        int x, y; // where the square's centre ends up on the surface
    };
    // Emitted at (16, 16) inside a parent at the origin; then the parent moves to (8, 0) and the emitter
    // inside it to (24, 24). Free particles stay in the world, relative ones in the parent, grouped ones
    // move with the emitter.
    const Row rows[] = {
        {"free", ParticleSystem::PositionType::Free, 16, 16},
        {"relative", ParticleSystem::PositionType::Relative, 24, 16},
        {"grouped", ParticleSystem::PositionType::Grouped, 32, 24},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Node* parent = Node::create();
        scene()->addChild(parent);
        ParticleSystemQuad* system = whiteSystem();
        ASSERT_NE(system, nullptr);
        system->setPositionType(row.type);
        system->setPositionXY(16, 16);
        parent->addChild(system);
        renderScene(); // the transforms of the first position
        system->addParticles(1);
        parent->setPositionXY(8, 0);
        system->setPositionXY(24, 24);
        renderScene();
        system->update(0.0f);
        EXPECT_EQ(renderScene(), 1u);
        EXPECT_TRUE(lit(row.x - 2, row.y - 2))
            << "bottom left pixel " << std::hex << pixelAt(row.x - 2, row.y - 2);
        EXPECT_TRUE(lit(row.x + 1, row.y + 1)) << "top right pixel";
        EXPECT_FALSE(lit(row.x - 3, row.y)) << "left of the square";
        EXPECT_FALSE(lit(row.x + 2, row.y)) << "right of the square";
        scene()->removeChild(parent);
    }
}

TEST_F(ParticleSystemQuadTest, TurnsCornersClockwiseAndPremultipliesColoursWhenAsked) {
    ParticleSystemQuad* system =
        ParticleSystemQuad::create(quietEmitter({{"startParticleSize", Value(10.0f)},
                                                 {"rotationStart", Value(90.0f)},
                                                 {"rotationEnd", Value(90.0f)},
                                                 {"startColorGreen", Value(0.5f)},
                                                 {"startColorBlue", Value(0.0f)},
                                                 {"startColorAlpha", Value(0.5f)},
                                                 {"finishColorGreen", Value(0.5f)},
                                                 {"finishColorBlue", Value(0.0f)},
                                                 {"finishColorAlpha", Value(0.5f)}}));
    ASSERT_NE(system, nullptr);
    system->setPositionType(ParticleSystem::PositionType::Grouped);
    system->addParticles(1);
    system->setOpacityModifyRGB(true);
    system->update(0.0f);
    const TexturedQuad& quad = system->getQuads()[0];
    EXPECT_NEAR(quad.bl.vertices.x, -5.0f, 1e-5f);
    EXPECT_NEAR(quad.bl.vertices.y, 5.0f, 1e-5f);
    EXPECT_NEAR(quad.tr.vertices.x, 5.0f, 1e-5f);
    EXPECT_NEAR(quad.tr.vertices.y, -5.0f, 1e-5f);
    EXPECT_EQ(quad.tl.colors, ColorRGBA(127, 63, 0, 127));
    system->setOpacityModifyRGB(false);
    system->update(0.0f);
    EXPECT_EQ(quad.br.colors, ColorRGBA(255, 127, 0, 127));
}

TEST_F(ParticleSystemQuadTest, DrawsEveryLiveParticleWithOneQuadCommand) {
    ParticleSystemQuad* system = whiteSystem(50);
    ASSERT_NE(system, nullptr);
    system->setPosVar(Vec2(20, 20));
    system->setPositionXY(32, 32);
    scene()->addChild(system);
    system->addParticles(37);
    system->update(0.0f);
    EXPECT_EQ(renderScene(), 1u);
    EXPECT_EQ(system->getQuadCommand().getQuadCount(), 37);
    EXPECT_EQ(system->getQuadCommand().getTextureID(), white->getName());

    // Without a texture nothing is queued.
    system->setTexture(nullptr);
    EXPECT_EQ(renderScene(), 0u);
    EXPECT_FALSE(lit(32, 32));
}

TEST_F(ParticleSystemQuadTest, GrowingTheCapacityKeepsTheTextureCoordinatesAndRetiresTheLiveParticles) {
    ParticleSystemQuad* system = whiteSystem(100);
    ASSERT_NE(system, nullptr);
    system->setTextureWithRect(white, Rect(1, 2, 2, 2));
    system->addParticles(30);
    system->setTotalParticles(200);
    EXPECT_EQ(system->getTotalParticles(), 200);
    for (int i = 0; i < 200; ++i) {
        // The whole texture again, as growth recomputes them.
        ASSERT_EQ(system->getQuads()[i].br.texCoords, Vec2(1, 1)) << "quad " << i;
    }
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 20.0f);
    system->setEmissionRate(0.0f);
    system->update(0.01f);
    EXPECT_EQ(system->getParticleCount(), 0);
    // Shrinking keeps the arrays.
    system->setTotalParticles(10);
    EXPECT_EQ(system->getTotalParticles(), 10);
    system->addParticles(50);
    EXPECT_EQ(system->getParticleCount(), 10);
}

} // namespace
} // namespace tessel::test
