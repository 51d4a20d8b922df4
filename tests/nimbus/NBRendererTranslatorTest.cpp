// The renderer translator: which render a block's type word makes, the texture path it derives from the
// technique's material, the billboard properties with their defaults, and what unusable input leaves.
#include <gtest/gtest.h>

#include <string>

#include "NimbusScriptSupport.h"
#include "base/TextJoin.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/core/NBRender.h"
#include "nimbus/renderers/NBParticle3DBoxRender.h"
#include "nimbus/renderers/NBParticle3DQuadRender.h"
#include "nimbus/renderers/NBSphereRender.h"
#include "nimbus/script/NBRendererTranslator.h"
#include "renderer/RenderState.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// The script's file name and its folder give way to "textures" and the texture name, so
// "res/fx/scripts/fire" with "flare.png" becomes "res/fx/textures/flare.png". An extension on the
// script changes nothing, and a script without a folder gives a relative path.
TEST(NBRendererTranslatorPaths, PutsTheTexturesFolderBesideTheScriptsFolder) {
    struct Row {
        const char* script;
        const char* texture;
        const char* expected;
    };
    // What counts is where a name ends up, not how it begins. "sub/../../flare.png" goes one
    // folder down and two up, so it ends outside and is refused, while "..flare.png" is just a
    // file name that starts with two dots and is accepted.
    const Row rows[] = {
        {"scripts/fire", "flare.png", "textures/flare.png"},
        {"res/fx/scripts/fire", "flare.png", "res/fx/textures/flare.png"},
        {"/abs/res/fx/scripts/fire.nimbus", "sub/flare.png", "/abs/res/fx/textures/sub/flare.png"},
        {"fire", "flare.png", "textures/flare.png"},
        {"a/b/scripts/x", "", ""},
        // A material's texture name stays inside the textures folder.
        {"res/fx/scripts/fire", "/etc/passwd", ""},
        {"res/fx/scripts/fire", "../../secret.png", ""},
        {"res/fx/scripts/fire", "sub/../../flare.png", ""},
        {"res/fx/scripts/fire", "..flare.png", "res/fx/textures/..flare.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.script) + " + " + row.texture);
        // Each row has its own capture, so a line logged for an earlier row cannot count for this
        // one.
        LogCapture capture;
        EXPECT_EQ(NBRendererTranslator::texturePathFor(row.script, row.texture), row.expected);
        // A refusal is a texture name that was given but yields no path. The row with an empty
        // texture name also yields no path, but nothing was refused there, so it must not log.
        const bool refused = row.texture[0] != '\0' && row.expected[0] == '\0';
        EXPECT_EQ(capture.sawLineContaining("leaves its textures folder"), refused);
    }
}

// Only what follows the last dot is replaced: "a.b.obj" keeps "a.b", and "ring." has an empty
// ending that is filled in.
TEST(NBRendererTranslatorPaths, GivesAMeshNameTheModelBundleExtension) {
    struct Row {
        const char* mesh;
        const char* expected;
    };
    const Row rows[] = {
        {"ring", "t3b"},
        {"a.b.obj", "a.b.t3b"},
        {"fx/ring.obj", "fx/ring.t3b"},
        {"ring.", "ring.t3b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mesh);
        EXPECT_EQ(NBRendererTranslator::modelFileFor(row.mesh), row.expected);
    }
}

// Each call wraps a renderer block in a script with one technique and loads it as a new system, so
// a test can ask for several renders in turn.
class NBRendererTranslatorTest : public NimbusScriptTest {
protected:
    /// The render of the technique of a one-technique script with `material` (none when empty) and
    /// the renderer block `block`.
    NBRender* renderOf(const std::string& material, const std::string& block) {
        // With an empty material the whole line is left out, so the technique has no material
        // instead of one with an empty name.
        const std::string text = tessel::joinText(
            "system S\n{\n technique T\n {\n",
            (material.empty() ? std::string() : tessel::joinText("  material ", material, "\n")), block,
            "\n }\n}\n");
        NBParticleSystem3D* system = loadText(text);
        // The fatal assertions of GoogleTest need a function returning void, so the failure is
        // added by hand and null returned. Null without a failure means that the script loaded but
        // its technique has no render.
        if (system == nullptr) {
            ADD_FAILURE() << "the script did not load";
            return nullptr;
        }
        NBParticleSystem3D* technique = techniqueOf(system, "T");
        return technique ? technique->getRender() : nullptr;
    }
    // A missing render or one of another type is recorded as a failure here, but null is still
    // returned, so callers have to assert on the result before they use it.
    NBParticle3DQuadRender* quadOf(const std::string& material, const std::string& block) {
        NBRender* render = renderOf(material, block);
        auto* quad = dynamic_cast<NBParticle3DQuadRender*>(render);
        EXPECT_NE(quad, nullptr);
        return quad;
    }
};

TEST_F(NBRendererTranslatorTest, ABillboardBlockMakesAQuadRenderWithItsDefaults) {
    // An empty block shows the values a quad render has when the script sets nothing; the tests
    // with unusable values expect the same ones.
    NBParticle3DQuadRender* quad = quadOf("", "renderer Billboard\n {\n }");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->getType(), NBParticle3DQuadRender::POINT);
    EXPECT_EQ(quad->getOrigin(), NBParticle3DQuadRender::CENTER);
    EXPECT_EQ(quad->getRotateType(), NBParticle3DQuadRender::TEXTURE_COORDS);
    EXPECT_EQ(quad->getCommonDirection(), Vec3(0, 0, 1));
    EXPECT_EQ(quad->getCommonUp(), Vec3(0, 1, 0));
    EXPECT_EQ(quad->getTextureCoordsRows(), 1);
    EXPECT_EQ(quad->getTextureCoordsColumns(), 1);
    EXPECT_FALSE(quad->isIgnoreParentRotation());
    // Without a material: no texture, the render's own drawing state and no type word.
    EXPECT_EQ(quad->getTexturePath(), "");
    EXPECT_EQ(quad->getRenderType(), "");
    EXPECT_TRUE(quad->getEntityStateBlock()->isCullFace());
    EXPECT_TRUE(quad->getEntityStateBlock()->isDepthTest());
    EXPECT_FALSE(quad->getEntityStateBlock()->isDepthWrite());
}

TEST_F(NBRendererTranslatorTest, AppliesTheBillboardProperties) {
    // Each value differs from its default in the test above, so a property that is not read would
    // show.
    NBParticle3DQuadRender* quad = quadOf("", "renderer Billboard\n {\n"
                                              "  billboard_type perpendicular_self\n"
                                              "  billboard_origin bottom_left\n"
                                              "  billboard_rotation_type vertex\n"
                                              "  common_direction 1 0 0\n"
                                              "  common_up_vector 0 0 1\n"
                                              "  texture_coords_rows 2\n"
                                              "  texture_coords_columns 65540\n"
                                              " }");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->getType(), NBParticle3DQuadRender::PERPENDICULAR_SELF);
    EXPECT_FALSE(quad->getEntityStateBlock()->isCullFace()) << "both faces of a perpendicular billboard show";
    EXPECT_EQ(quad->getOrigin(), NBParticle3DQuadRender::BOTTOM_LEFT);
    EXPECT_EQ(quad->getRotateType(), NBParticle3DQuadRender::VERTEX);
    EXPECT_EQ(quad->getCommonDirection(), Vec3(1, 0, 0));
    EXPECT_EQ(quad->getCommonUp(), Vec3(0, 0, 1));
    EXPECT_EQ(quad->getTextureCoordsRows(), 2);
    // 65540 is 65536 + 4, and 16 bits drop the 65536.
    EXPECT_EQ(quad->getTextureCoordsColumns(), 4) << "kept in 16 bits";
}

TEST_F(NBRendererTranslatorTest, UnusableBillboardValuesLeaveTheDefaults) {
    // Every line is unusable in its own way: three unknown words for the enumerations, two numbers
    // where a direction needs three, a negative count and a property that does not exist. None of
    // them may cost the technique its render.
    NBParticle3DQuadRender* quad = quadOf("", "renderer Billboard\n {\n"
                                              "  billboard_type sideways\n"
                                              "  billboard_origin middle\n"
                                              "  billboard_rotation_type spin\n"
                                              "  common_direction 1 0\n"
                                              "  texture_coords_rows -2\n"
                                              "  unknown_word 3\n"
                                              " }");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->getType(), NBParticle3DQuadRender::POINT);
    // Culling is switched off along with an accepted perpendicular type, so a rejected type word
    // must leave it on.
    EXPECT_TRUE(quad->getEntityStateBlock()->isCullFace());
    EXPECT_EQ(quad->getOrigin(), NBParticle3DQuadRender::CENTER);
    EXPECT_EQ(quad->getRotateType(), NBParticle3DQuadRender::TEXTURE_COORDS);
    EXPECT_EQ(quad->getCommonDirection(), Vec3(0, 0, 1));
    EXPECT_EQ(quad->getTextureCoordsRows(), 1);
}

TEST_F(NBRendererTranslatorTest, TheMaterialGivesTextureDepthBlendAndTypeWord) {
    NBParticle3DQuadRender* quad = quadOf("RenderFlareMat", "renderer Billboard\n {\n }");
    ASSERT_NE(quad, nullptr);
    const std::string expected = (folder().path() / "fx/textures/flare.png").string();
    // The whole path is compared, so the texture must be looked for in the textures folder under
    // this test's own fx folder.
    EXPECT_EQ(quad->getTexturePath(), expected);
    // The type word is set only along with a material: the same block without one leaves it empty,
    // as the test of the defaults shows.
    EXPECT_EQ(quad->getRenderType(), "Billboard");
    EXPECT_TRUE(quad->isDepthTest());
    EXPECT_FALSE(quad->isDepthWrite());
    // "alpha_blend" on the basic render's block.
    EXPECT_EQ(quad->getStateBlock()->getBlendSrc(), static_cast<GLenum>(GL_SRC_ALPHA));
    // The GL constants are plain int macros, so they are cast to the unsigned type of the state
    // block's blend factors for the comparison.
    EXPECT_EQ(quad->getStateBlock()->getBlendDst(), static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
}

TEST_F(NBRendererTranslatorTest, AnEscapingTextureNameGivesAnUntexturedRender) {
    // The capture has to exist before the script is loaded, as the line is logged while the render
    // is being made.
    LogCapture capture;
    NBParticle3DQuadRender* quad = quadOf("RenderEscapingTextureMat", "renderer Billboard\n {\n }");
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->getTexturePath(), "");
    // Only the texture is lost: the render is still made and keeps the type word that comes with
    // the material.
    EXPECT_EQ(quad->getRenderType(), "Billboard");
    EXPECT_TRUE(capture.sawLineContaining("'../../secret.png'"));
}

TEST_F(NBRendererTranslatorTest, BoxAndSphereBlocksMakeTheirRenders) {
    NBRender* box = renderOf("RenderFlareMat", "renderer Box\n {\n  billboard_type oriented_self\n }");
    // A dynamic_cast of null gives null, so this check may come before the assertion that protects
    // the calls below.
    EXPECT_NE(dynamic_cast<NBParticle3DBoxRender*>(box), nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getRenderType(), "Box");
    EXPECT_FALSE(box->isIgnoreParentRotation());
    NBRender* sphere = renderOf("", "renderer Sphere\n {\n }");
    auto* sphereRender = dynamic_cast<NBSphereRender*>(sphere);
    ASSERT_NE(sphereRender, nullptr);
    // This block has no material, so the type word stays empty, unlike the box above.
    EXPECT_EQ(sphereRender->getRenderType(), "");
    EXPECT_EQ(sphereRender->getNumberOfRings(), 16);
    EXPECT_EQ(sphereRender->getNumberOfSlices(), 16);
}

// Type words are case-sensitive, so "billboard" is as unknown as "Lightning". renderOf() reports a
// script that fails to load, so a passing row also shows that the script loaded and merely got no
// render.
TEST_F(NBRendererTranslatorTest, UnknownTypeWordsAttachNothing) {
    const char* const blocks[] = {
        "renderer Lightning\n {\n }",
        "renderer billboard\n {\n }",
    };
    for (const char* block : blocks) {
        SCOPED_TRACE(block);
        EXPECT_EQ(renderOf("RenderFlareMat", block), nullptr);
    }
}

TEST_F(NBRendererTranslatorTest, AQuadCloneKeepsItsSettingsAndTexture) {
    // The settings all differ from the defaults, and the rows differ from the columns, so both a
    // lost value and a swapped pair would show in the clone.
    NBParticle3DQuadRender* quad = quadOf("RenderFlareMat", "renderer Billboard\n {\n"
                                                            "  billboard_type oriented_self\n"
                                                            "  billboard_origin top_right\n"
                                                            "  texture_coords_rows 3\n"
                                                            "  texture_coords_columns 2\n"
                                                            " }");
    ASSERT_NE(quad, nullptr);
    auto* copy = dynamic_cast<NBParticle3DQuadRender*>(quad->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, quad);
    EXPECT_EQ(copy->getType(), NBParticle3DQuadRender::ORIENTED_SELF);
    EXPECT_EQ(copy->getOrigin(), NBParticle3DQuadRender::TOP_RIGHT);
    EXPECT_EQ(copy->getTextureCoordsRows(), 3);
    EXPECT_EQ(copy->getTextureCoordsColumns(), 2);
    EXPECT_EQ(copy->getTexturePath(), quad->getTexturePath());
    EXPECT_EQ(copy->getRenderType(), "Billboard");
    // The clone shares the state block with its source and does not get one of its own.
    EXPECT_EQ(copy->getStateBlock(), quad->getStateBlock());
}

} // namespace
} // namespace tessel::test
