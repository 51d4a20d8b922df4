// The game's shader programs through QxProgramMgr, drawn on the headless surface: each effect compiles
// from the bundle's files and draws its look, states are fresh per call, the renderer's re-creation
// rebuilds the cached programs in place, and a missing shader leaves the sprite's look as it was.
#include "widgets/QxProgramMgr.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "ShaderFixture.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "ground/GameSingleton.h"
#include "math/Vec3.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

namespace tessel::test {
namespace {

// Gives each test a sprite with a known alpha pattern and a way to count how much of it is drawn.
// Effects are judged by sampled pixels from the rendered surface, so a test must call
// renderScene() after changing a state or uniform and before reading.
class Programs : public ShaderFixture {
protected:
    // A 48 x 48 picture at the surface's centre: opaque white where `inside` says, clear elsewhere.
    Sprite* picture(bool (*inside)(int x, int y)) {
        // Centred on (32, 32), the 48-pixel picture covers 8 to 55 of the surface in both
        // directions, which leaves an 8-pixel border around it.
        SheetImage image(48, 48);
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 48; ++x) {
                image.at(x, y) = inside(x, y) ? kWhite : kClear;
            }
        }
        Sprite* sprite = Sprite::createWithTexture(loadSheetTexture(image, "picture.png"));
        sprite->setPositionXY(32, 32);
        scene()->addChild(sprite);
        return sprite;
    }
    // Of the 11 x 11 samples over the picture, how many have alpha above the threshold.
    static int litSamples(uint32_t alphaAbove) {
        // Each axis is sampled at 10, 14 and so on up to 50, which is 11 positions, so a fully lit
        // picture counts 121. All samples lie within the picture's 8 to 55. The low byte of a
        // pixel is its alpha.
        int lit = 0;
        for (int y = 10; y < 54; y += 4) {
            for (int x = 10; x < 54; x += 4) {
                lit += (pixelAt(x, y) & 0xFF) > alphaAbove ? 1 : 0;
            }
        }
        return lit;
    }
    static QxProgramMgr* programs() { return QxProgramMgr::getInstance(); }
};

bool whole(int, int) {
    return true;
}
// Opaque from 12 to 35, so a 12-pixel clear margin remains inside the texture on each side for the
// glow to draw in.
bool square(int x, int y) {
    return x >= 12 && x < 36 && y >= 12 && y < 36;
}
// The hard edge lies between columns 23 and 24 of the picture, which are columns 31 and 32 of the
// surface.
bool leftHalf(int x, int) {
    return x < 24;
}

// The ground mix starts from its ground end: part of the picture shows at 0 already.
TEST_F(Programs, TheSweepsShowNothingAtZeroAllAtOneAndPartOfItHalfWay) {
    enum class AtZero { Nothing, All, Part };
    struct Row {
        const char* effect;
        AtZero atZero;
    };
    const Row rows[] = {{kShaderGradualShow, AtZero::Nothing},
                        {kShaderGradualAlpha, AtZero::Part},
                        {kShaderGradualDisshow, AtZero::All}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.effect);
        Sprite* sprite = picture(whole);
        GLProgramState* state = programs()->getProgramState(row.effect);
        ASSERT_NE(state, nullptr);
        sprite->setGLProgramState(state);
        state->setUniformFloat("time", 0.0f);
        renderScene();
        const int atZero = litSamples(200);
        if (row.atZero == AtZero::Part) {
            // In integer arithmetic the bounds are 24 and 90, so a count from 25 to 89 passes.
            // That rules out both an empty and a full picture without fixing the exact shape of
            // the front.
            EXPECT_GT(atZero, 121 / 5);
            EXPECT_LT(atZero, 121 * 3 / 4);
        } else {
            EXPECT_EQ(atZero, row.atZero == AtZero::All ? 121 : 0);
        }
        state->setUniformFloat("time", 1.0f);
        renderScene();
        EXPECT_EQ(litSamples(200), row.atZero == AtZero::All ? 0 : 121) << "time 1";
        state->setUniformFloat("time", 0.5f);
        renderScene();
        const int half = litSamples(128);
        if (row.atZero == AtZero::Part) {
            EXPECT_GT(half, atZero) << "the front rises";
            EXPECT_LT(half, 121);
        } else {
            // The bounds come to 36 and 84 lit samples of 121, a tolerance around half that allows
            // for an uneven front.
            EXPECT_GE(half, 121 * 3 / 10);
            EXPECT_LE(half, 121 * 7 / 10);
        }
        // The next row puts its picture at the same place, so a sprite left behind would add its
        // own lit samples to that row's counts.
        sprite->removeFromParent();
    }
}

// Mode 1 changes both the program and the blend function, so mode 0 has to restore both. The
// margin pixel is read before and after to show that the glow really goes.
TEST_F(Programs, TheGlowLaysYellowInTheTransparentMarginAndModeZeroTakesItAway) {
    Sprite* sprite = picture(square);
    setNodeShaderMode(sprite, 1);
    EXPECT_EQ(sprite->getBlendFunc(), (BlendFunc{0x0302, 0x0303}));
    // Programs are compared here because each getProgramState() call returns a new state. The
    // default state checked after mode 0 is a shared one, so there the state pointers themselves
    // can be compared.
    EXPECT_EQ(sprite->getGLProgramState()->getGLProgram(), programs()->getProgram(kShaderGlow));
    renderScene();
    // The square covers 20..43 of the surface; 3 pixels off its right edge is the margin.
    EXPECT_TRUE(colourNear(pixelAt(32, 32), kWhite, 8)) << std::hex << pixelAt(32, 32);
    // Column 46 lies past the square's last column, 43, but still inside the picture, which ends
    // at 55. Yellow shows as high red and green bytes with a low blue one, read from the top of
    // the pixel down.
    const uint32_t margin = pixelAt(46, 32);
    EXPECT_GT(margin >> 24, 0x60u) << std::hex << margin;
    EXPECT_GT((margin >> 16) & 0xFF, 0x60u) << std::hex << margin;
    EXPECT_LT((margin >> 8) & 0xFF, 0x20u) << std::hex << margin;
    setNodeShaderMode(sprite, 0);
    EXPECT_EQ(sprite->getBlendFunc(), (BlendFunc{1, 0x0303}));
    EXPECT_EQ(sprite->getGLProgramState(), programs()->getDefaultProgramState());
    renderScene();
    EXPECT_EQ(pixelAt(46, 32) & 0xFF, 0u);
}

// Column 33 is just on the clear side of the edge and column 30 on the opaque side. Where the mask
// is dark, column 33 must stay nearly clear; near the top, at row 10, opaque pixels must bleed
// into it.
TEST_F(Programs, TheBlurRampsAHardEdgeWhereItsMaskIsBrightOnly) {
    Sprite* sprite = picture(leftHalf);
    GLProgramState* blur = programs()->getProgramState(kShaderBlur);
    ASSERT_NE(blur, nullptr);
    sprite->setGLProgramState(blur);
    renderScene();
    // The edge runs down the surface's x 32; the mask is dark at the centre, bright at top and bottom.
    EXPECT_LT(pixelAt(33, 32) & 0xFF, 0x10u);
    EXPECT_GT(pixelAt(33, 10) & 0xFF, 0x30u);
    EXPECT_GT(pixelAt(30, 32) & 0xFF, 0xF0u);
}

// Sprites sharing an effect share its compiled program but not its uniform values: 0.7 and 0.2 set
// on two states must both read back unchanged. The second half checks which modes alter a sprite
// and which leave it alone.
TEST_F(Programs, EveryCallGivesAFreshStateOverTheOneCachedProgram) {
    GLProgramState* a = programs()->getProgramState(kShaderGlow);
    GLProgramState* b = programs()->getProgramState(kShaderGlow);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getGLProgram(), b->getGLProgram());
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(kShaderGlow), a->getGLProgram());
    GLProgramState* show = programs()->getProgramState(kShaderGradualShow);
    GLProgramState* other = programs()->getProgramState(kShaderGradualShow);
    show->setUniformFloat("time", 0.7f);
    other->setUniformFloat("time", 0.2f);
    EXPECT_FLOAT_EQ(uniformFloat(show, "time"), 0.7f);
    EXPECT_FLOAT_EQ(uniformFloat(other, "time"), 0.2f);

    Sprite* sprite = picture(whole);
    const BlendFunc blend = sprite->getBlendFunc();
    setNodeShaderMode(sprite, 2);
    EXPECT_EQ(sprite->getGLProgramState()->getGLProgram(), programs()->getProgram(kShaderGradualAlpha));
    EXPECT_FLOAT_EQ(uniformFloat(sprite->getGLProgramState(), "time"), 0.0f);
    EXPECT_EQ(sprite->getBlendFunc(), blend);
    GLProgramState* before = sprite->getGLProgramState();
    // An unknown mode must leave the installed state in place, and a null sprite must produce a
    // log line instead of a crash.
    setNodeShaderMode(sprite, 7);
    EXPECT_EQ(sprite->getGLProgramState(), before);
    setNodeShaderMode(nullptr, 1);
    EXPECT_TRUE(log.sawLineContaining("no sprite to set shader mode 1 on"));
}

TEST_F(Programs, TheRenderersReCreationRebuildsEachCachedProgramInPlace) {
    const auto& table = programs()->getProgramTable();
    ASSERT_EQ(table.size(), 5u);
    // The GLProgram pointers and the GL names are recorded separately, because a rebuild must keep
    // the former and replace the latter. States hold the pointer, so they stay usable across the
    // rebuild.
    std::map<std::string, GLProgram*> objects;
    std::map<std::string, GLuint> names;
    for (const auto& [effect, prefix] : table) {
        // Asking for every program first fills the cache, so the event below has all five to
        // rebuild.
        objects[effect] = programs()->getProgram(effect);
        ASSERT_NE(objects[effect], nullptr) << effect;
        names[effect] = objects[effect]->getProgram();
    }
    Sprite* sprite = picture(whole);
    GLProgramState* show = programs()->getProgramState(kShaderGradualShow);
    sprite->setGLProgramState(show);
    show->setUniformFloat("time", 1.0f);

    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("event_renderer_recreated");
    for (const auto& [effect, prefix] : table) {
        SCOPED_TRACE(effect);
        EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(effect), objects[effect]);
        EXPECT_NE(objects[effect]->getProgram(), names[effect]); // a new GL program, linked
        EXPECT_NE(objects[effect]->getProgram(), 0u);
    }
    // The state made before draws through the rebuilt program.
    show->setUniformFloat("time", 1.0f);
    // Fully lit at 1 and empty at 0 shows that the old state's uniform still reaches the rebuilt
    // program, not merely that something is drawn.
    renderScene();
    EXPECT_EQ(litSamples(200), 121);
    show->setUniformFloat("time", 0.0f);
    renderScene();
    EXPECT_EQ(litSamples(200), 0);
}

TEST_F(Programs, AMissingShaderIsLoggedAndTheSpriteKeepsItsLook) {
    // The file must go before the glow is first requested, since an already cached program would
    // not need it. Only the test's own copy is deleted.
    std::filesystem::remove(folder.path() / "shader" / "glowfade.fsh");
    Sprite* sprite = picture(square);
    GLProgramState* look = sprite->getGLProgramState();
    const BlendFunc blend = sprite->getBlendFunc();
    setNodeShaderMode(sprite, 1);
    EXPECT_EQ(sprite->getGLProgramState(), look);
    EXPECT_EQ(sprite->getBlendFunc(), blend);
    EXPECT_TRUE(log.sawLineContaining("effect 'shader_glow' has no program"));
    EXPECT_EQ(programs()->getProgram("shader_none"), nullptr);
    EXPECT_TRUE(log.sawLineContaining("'shader_none' is not one of the game's effects"));
    // A rebuild skips what it cannot build.
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("event_renderer_recreated");
    renderScene();
    EXPECT_TRUE(colourNear(pixelAt(32, 32), kWhite, 8));
}

} // namespace
} // namespace tessel::test
