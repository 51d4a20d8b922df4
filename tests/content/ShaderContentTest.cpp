// The game's five shader pairs of the bundle: strict GLSL ES 1.00 under the engine's prelude, and each
// look drawn on the headless surface (reveal and hide sweeps at their ends, the glow's halo in the
// transparent margin, the blur that follows its mask).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "BundleContract.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "base/Types.h"
#include "math/Vec3.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace tessel::test {
namespace {

// The engine takes an "#extension" line only at the very top of a source: whatever comes first.
std::pair<std::string, std::string> splitExtensions(const std::string& source) {
    size_t end = 0;
    size_t at = source.find_first_not_of(" \t\r\n");
    while (at != std::string::npos && source.compare(at, 10, "#extension") == 0) {
        end = source.find('\n', at);
        end = end == std::string::npos ? source.size() : end + 1;
        at = source.find_first_not_of(" \t\r\n", end);
    }
    return {source.substr(0, end), source.substr(end)};
}

// Compiles a shader as the engine does, with an explicit "#version 100" in front, so anything beyond
// GLSL ES 1.00 is refused whatever the driver defaults to. Empty when it compiles, else the log.
std::string compileAsEs100(GLenum type, const std::string& source) {
    const auto [extensions, body] = splitExtensions(source);
    const std::string text = tessel::joinText(
        "#version 100\n", extensions,
        (type == GL_VERTEX_SHADER ? GLProgram::kVertexPrecisionHeader : GLProgram::kFragmentPrecisionHeader),
        GLProgram::kBuiltInUniformHeader, body);
    const GLuint shader = glCreateShader(type);
    const char* strings[] = {text.c_str()};
    glShaderSource(shader, 1, strings, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    std::string log;
    if (!ok) {
        char buffer[2048] = {};
        glGetShaderInfoLog(shader, sizeof(buffer), nullptr, buffer);
        log = buffer[0] != '\0' ? buffer : "compile failed";
    }
    glDeleteShader(shader);
    return log;
}

struct Pair {
    const char* effect;
    const char* stem;
};
constexpr Pair kPairs[] = {{"shader_blur", "shader/lowhp"},
                           {"shader_gradual_alpha", "shader/groundmix2"},
                           {"shader_gradual_show", "shader/gradual_show"},
                           {"shader_gradual_disshow", "shader/gradual_disappear"},
                           {"shader_glow", "shader/glowfade"}};

using ShaderContent = SpriteSceneTest;

TEST_F(ShaderContent, EachPairIsGlslEs100WithNoVersionLineOfItsOwn) {
    for (const Pair& pair : kPairs) {
        for (const char* suffix : {".vsh", ".fsh"}) {
            const std::string file = std::string(pair.stem) + suffix;
            SCOPED_TRACE(file);
            ASSERT_TRUE(inBundle(file));
            const std::string source = readFileText(bundleRoot() / file);
            // The engine's prelude goes first: a "#version" line of the file's own would come after it.
            EXPECT_EQ(source.find("#version"), std::string::npos);
            EXPECT_EQ(compileAsEs100(suffix[1] == 'v' ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, source), "");
        }
    }
}

class ShaderLooks : public SpriteSceneTest {
protected:
    // A 48 x 48 picture: opaque white where `inside` says, clear elsewhere; drawn at the surface's centre.
    Sprite* picture(bool (*inside)(int x, int y)) {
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
    GLProgramState* stateOf(const char* stem, const char* mask) {
        GLProgram* program =
            GLProgram::createWithFilenames((bundleRoot() / (std::string(stem) + ".vsh")).string(),
                                           (bundleRoot() / (std::string(stem) + ".fsh")).string());
        EXPECT_NE(program, nullptr) << stem;
        if (program == nullptr) {
            return nullptr;
        }
        GLProgramState* state = GLProgramState::create(program);
        if (mask != nullptr) {
            Texture2D* texture =
                Director::getInstance()->getTextureCache()->addImage((bundleRoot() / mask).string());
            EXPECT_NE(texture, nullptr) << mask;
            if (texture != nullptr) {
                state->setUniformTexture("u_texture1", texture->getName());
            }
        }
        return state;
    }
    static uint32_t alphaOf(uint32_t rgba) { return rgba & 0xFF; }
};

bool square(int x, int y) {
    return x >= 12 && x < 36 && y >= 12 && y < 36;
}
bool whole(int, int) {
    return true;
}
bool leftHalf(int x, int) {
    return x < 24;
}

TEST_F(ShaderLooks, SweepsShowNothingAtZeroAndAllAtOneAndHideTheOtherWay) {
    struct Row {
        const char* stem;
        const char* mask;
        bool shownAtZero;
    };
    const Row rows[] = {{"shader/gradual_show", "shader/cooldown3.png", false},
                        {"shader/gradual_disappear", "shader/cooldown3.png", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stem);
        Sprite* sprite = picture(whole);
        GLProgramState* state = stateOf(row.stem, row.mask);
        ASSERT_NE(state, nullptr);
        sprite->setGLProgramState(state);
        for (float time : {0.0f, 1.0f}) {
            state->setUniformFloat("time", time);
            renderScene();
            const bool shown = (time == 0.0f) == row.shownAtZero;
            int lit = 0;
            for (int y = 10; y < 54; y += 4) {
                for (int x = 10; x < 54; x += 4) {
                    lit += alphaOf(pixelAt(x, y)) > 200 ? 1 : 0;
                }
            }
            EXPECT_EQ(lit, shown ? 121 : 0) << "time " << time;
        }
        // Half way, a part of the picture shows and a part does not.
        state->setUniformFloat("time", 0.5f);
        renderScene();
        int lit = 0;
        for (int y = 10; y < 54; y += 4) {
            for (int x = 10; x < 54; x += 4) {
                lit += alphaOf(pixelAt(x, y)) > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(lit, 121 / 5);
        EXPECT_LT(lit, 121 * 4 / 5);
        sprite->removeFromParent();
    }
}

// The battle map's landscape under the main menu: at 0 its ground end shows and its sky end does not;
// the front rises with the time until the whole picture shows at 1.
TEST_F(ShaderLooks, TheGroundMixShowsOneEndAtZeroAndRisesToTheWholePictureAtOne) {
    Sprite* sprite = picture(whole);
    GLProgramState* state = stateOf("shader/groundmix2", "shader/groudnmix2.jpg");
    ASSERT_NE(state, nullptr);
    sprite->setGLProgramState(state);
    std::vector<int> litRows;
    for (float time : {0.0f, 0.5f, 1.0f}) {
        state->setUniformFloat("time", time);
        renderScene();
        int lit = 0;
        for (int y = 10; y < 54; y += 4) {
            for (int x = 10; x < 54; x += 4) {
                lit += alphaOf(pixelAt(x, y)) > 200 ? 1 : 0;
            }
        }
        litRows.push_back(lit);
    }
    SCOPED_TRACE(::testing::PrintToString(litRows));
    EXPECT_GT(litRows[0], 121 / 5) << "the ground end shows at 0";
    EXPECT_LT(litRows[0], 121 * 3 / 4) << "the sky end does not";
    EXPECT_GT(litRows[1], litRows[0]);
    EXPECT_EQ(litRows[2], 121);
    // At 0 the shown part is one end: its first and last rows differ.
    state->setUniformFloat("time", 0.0f);
    renderScene();
    EXPECT_NE(alphaOf(pixelAt(32, 12)) > 200, alphaOf(pixelAt(32, 52)) > 200);
}

TEST_F(ShaderLooks, TheGlowLaysItsColourInTheTransparentMarginOnly) {
    Sprite* sprite = picture(square);
    GLProgramState* state = stateOf("shader/glowfade", nullptr);
    ASSERT_NE(state, nullptr);
    state->setUniformVec3("colorglow", Vec3(1, 1, 0));
    sprite->setGLProgramState(state);
    sprite->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
    renderScene();
    // The square covers 20..43 on the surface; 3 pixels off its right edge is the margin.
    EXPECT_TRUE(colourNear(pixelAt(32, 32), kWhite, 8)) << std::hex << pixelAt(32, 32);
    const uint32_t margin = pixelAt(46, 32);
    EXPECT_GT(margin >> 24, 0x60u) << std::hex << margin;          // red
    EXPECT_GT((margin >> 16) & 0xFF, 0x60u) << std::hex << margin; // green
    EXPECT_LT((margin >> 8) & 0xFF, 0x20u) << std::hex << margin;  // no blue: yellow
    EXPECT_EQ(alphaOf(pixelAt(2, 2)), 0u);                         // far off the sprite nothing glows
}

TEST_F(ShaderLooks, TheBlurSoftensAnEdgeWhereItsMaskIsBrightAndNotWhereItIsDark) {
    Sprite* sprite = picture(leftHalf);
    GLProgramState* state = stateOf("shader/lowhp", "shader/mask0.png");
    ASSERT_NE(state, nullptr);
    sprite->setGLProgramState(state);
    renderScene();
    // The edge runs down the middle (surface x 32); the mask is dark at the centre and bright near the
    // picture's top and bottom.
    const uint32_t centreRow = alphaOf(pixelAt(33, 32));
    const uint32_t brightRow = alphaOf(pixelAt(33, 10));
    EXPECT_LT(centreRow, 0x10u);
    EXPECT_GT(brightRow, 0x30u);
    EXPECT_GT(alphaOf(pixelAt(30, 32)), 0xF0u); // the inside stays whole where the mask is dark
}

} // namespace
} // namespace tessel::test
