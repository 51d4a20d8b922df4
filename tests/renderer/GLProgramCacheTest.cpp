/*
 * Compares the built-in programs held by the shared program cache with a hand-written table of the
 * attributes, user uniforms and matrices each one should end up with. The table drives the main
 * test, and its row count is also the expected cache size wherever the built-ins are loaded. Two
 * fixtures split the work by lifetime. Tests of the first share one cache for the suite and must
 * leave its programs in place, while tests of the second may replace, rebuild or destroy programs
 * because the cache is thrown away after each of them.
 */
#include "renderer/GLProgramCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "RendererTest.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "math/Mat4.h"
#include "renderer/BuiltinShaders.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "support/LogCapture.h"

namespace tessel::test {

namespace {

// Collects the keys into a sorted set, so the comparison with the table does not depend on the
// order in which the program lists its attributes.
std::set<std::string> attributeNames(const GLProgram* program) {
    std::set<std::string> names;
    for (const auto& entry : program->getVertexAttribs()) {
        names.insert(entry.first);
    }
    return names;
}

// Reads the user uniforms, where built-ins such as the matrices do not appear. That is why the
// table gives the matrices in a separate column.
std::set<std::string> uniformNames(const GLProgram* program) {
    std::set<std::string> names;
    for (const auto& entry : program->getUserUniforms()) {
        names.insert(entry.first);
    }
    return names;
}

// Puts a space after each name, the last one included. A set of a_color and a_position becomes
// "a_color a_position ", which is good enough for a failure message.
std::string joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += name + " ";
    }
    return text;
}

using Names = std::set<std::string>;

// The user uniforms the three lit programs have in common. The list holds while the configuration
// allows at least one light of each kind, because a limit of zero removes that kind's colour
// uniform, as the test of other light limits shows.
const Names kLightUniforms = {
    "u_AmbientLightSourceColor",
    "u_DirLightSourceColor",
    "u_DirLightSourceDirection",
    "u_PointLightSourceColor",
    "u_PointLightSourcePosition",
    "u_PointLightSourceRangeInverse",
    "u_SpotLightSourceColor",
    "u_SpotLightSourceDirection",
    "u_SpotLightSourceInnerAngleCos",
    "u_SpotLightSourceOuterAngleCos",
    "u_SpotLightSourcePosition",
    "u_SpotLightSourceRangeInverse",
    "u_color",
};

// The set is taken by value, so the names are added to the caller's temporary and the shared list
// stays as it is. Passing u_matrixPalette gives 14 names: that one and the 13 lit ones.
Names withLights(Names names) {
    names.insert(kLightUniforms.begin(), kLightUniforms.end());
    return names;
}

// Which matrix a vertex shader transforms by.
enum class Transform { MVP, P, MVAndP, None };

// One expected program. The sets are compared for equality, so a name that goes missing and a name
// that newly appears both fail.
struct BuiltinRow {
    // Written out as text and not taken from the GLProgram constants, so a change to the text of a
    // key is noticed here.
    const char* key;
    Names attributes;
    Names uniforms;
    // Decides three flag checks at once: MVAndP expects the separate model-view and projection
    // matrices and no combined one, and None expects none of the three.
    Transform transform;
};

// Active attributes and user uniforms: inputs that do not reach the output are not active.
const std::vector<BuiltinRow>& builtinRows() {
    // Built on the first call and not at program start, so kLightUniforms is already constructed
    // when withLights copies from it. A new built-in program needs a row here, or the size checks
    // fail.
    static const std::vector<BuiltinRow> rows = {
        {"ShaderPositionTextureColor", {"a_position", "a_color", "a_texCoord"}, {}, Transform::MVP},
        {"ShaderPositionTextureColor_noMVP", {"a_position", "a_color", "a_texCoord"}, {}, Transform::P},
        {"ShaderPositionTextureColorAlphaTest", {"a_position", "a_color", "a_texCoord"}, {}, Transform::MVP},
        {"ShaderPositionTextureColorAlphaTest_NoMV",
         {"a_position", "a_color", "a_texCoord"},
         {},
         Transform::P},
        {"ShaderPositionColor", {"a_position", "a_color"}, {}, Transform::MVP},
        {"ShaderPositionColorTexAsPointsize", {"a_position", "a_color", "a_texCoord"}, {}, Transform::MVP},
        {"ShaderPositionColor_noMVP", {"a_position", "a_color"}, {}, Transform::P},
        {"ShaderPositionTexture", {"a_position", "a_texCoord"}, {}, Transform::MVP},
        {"ShaderPositionTexture_uColor", {"a_position", "a_texCoord"}, {"u_color"}, Transform::MVP},
        {"ShaderPositionTextureA8Color", {"a_position", "a_color", "a_texCoord"}, {}, Transform::MVP},
        {"ShaderPosition_uColor", {"a_position"}, {"u_color", "u_pointSize"}, Transform::MVP},
        {"ShaderPositionLengthTextureColor", {"a_position", "a_texCoord", "a_color"}, {}, Transform::MVP},
        {"ShaderLabelDFNormal", {"a_position", "a_color", "a_texCoord"}, {"u_textColor"}, Transform::MVP},
        {"ShaderLabelDFGlow",
         {"a_position", "a_color", "a_texCoord"},
         {"u_effectColor", "u_textColor"},
         Transform::MVP},
        {"ShaderUIGrayScale", {"a_position", "a_texCoord"}, {}, Transform::P},
        {"ShaderLabelNormal", {"a_position", "a_color", "a_texCoord"}, {"u_textColor"}, Transform::MVP},
        {"ShaderLabelOutline",
         {"a_position", "a_color", "a_texCoord"},
         {"u_effectColor", "u_textColor"},
         Transform::MVP},
        {"ShaderLabelNormal_noMVP", {"a_position", "a_color", "a_texCoord"}, {"u_textColor"}, Transform::P},
        {"ShaderLabelDFNormal_noMVP", {"a_position", "a_color", "a_texCoord"}, {"u_textColor"}, Transform::P},
        {"ShaderLabelDFGlow_noMVP",
         {"a_position", "a_color", "a_texCoord"},
         {"u_effectColor", "u_textColor"},
         Transform::P},
        {"Shader3DPosition", {"a_position"}, {"u_color"}, Transform::MVP},
        {"Shader3DPositionTexture", {"a_position", "a_texCoord"}, {"u_color"}, Transform::MVP},
        {"Shader3DSkinPositionTexture",
         {"a_position", "a_blendWeight", "a_blendIndex", "a_texCoord"},
         {"u_matrixPalette", "u_color"},
         Transform::MVP},
        {"Shader3DPositionNormal", {"a_position", "a_normal"}, withLights({}), Transform::MVAndP},
        {"Shader3DPositionNormalTexture",
         {"a_position", "a_normal", "a_texCoord"},
         withLights({}),
         Transform::MVAndP},
        {"Shader3DSkinPositionNormalTexture",
         {"a_position", "a_normal", "a_blendWeight", "a_blendIndex", "a_texCoord"},
         withLights({"u_matrixPalette"}),
         Transform::MVAndP},
        {"Shader3DParticleColor", {"a_position", "a_color"}, {"u_color"}, Transform::P},
        {"Shader3DParticleTexture", {"a_position", "a_color", "a_texCoord"}, {"u_color"}, Transform::P},
        {"Shader3DSkybox", {"a_position"}, {"u_cameraRot", "u_Env", "u_color"}, Transform::None},
        {"Shader3DTerrain",
         {"a_position", "a_texCoord", "a_normal"},
         {"u_lightDir", "u_has_alpha", "u_has_light_map", "u_alphaMap", "u_texture0", "u_texture1",
          "u_texture2", "u_texture3", "u_lightMap", "u_detailSize"},
         Transform::MVP},
        {"ShaderCameraClear", {"a_position", "a_color"}, {"depth"}, Transform::None},
    };
    return rows;
}

} // namespace

// One cache for the whole suite: building the 28 programs is the slow part.
class GLProgramCacheTest : public RendererTest {
protected:
    // GoogleTest runs this once, before the first test of the fixture. It hides the base version,
    // which therefore has to be called by name, and first, so that the base setup is in place when
    // getInstance builds the programs.
    static void SetUpTestSuite() {
        RendererTest::SetUpTestSuite();
        GLProgramCache::getInstance();
    }
    // The reverse of the setup order: the cache lets go of its programs while the base fixture's
    // suite setup still stands.
    static void TearDownTestSuite() {
        GLProgramCache::destroyInstance();
        RendererTest::TearDownTestSuite();
    }
};

TEST_F(GLProgramCacheTest, BuildsEveryBuiltInProgramWithItsAttributesAndUniforms) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    // Equal counts, together with a successful lookup of each distinct key below, mean the cache
    // holds exactly the keys of the table. A program without a row shows up here and nowhere else.
    EXPECT_EQ(cache->getPrograms().size(), builtinRows().size());
    for (const BuiltinRow& row : builtinRows()) {
        // Adds the key to each failure message in this pass, since the checks below do not name
        // the program themselves.
        SCOPED_TRACE(row.key);
        GLProgram* program = cache->getGLProgram(row.key);
        // An assert and not an expect, because the lines below dereference the pointer.
        ASSERT_NE(program, nullptr);
        // Starts as "not linked", so a query that fails and writes nothing cannot pass.
        GLint linked = 0;
        glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        EXPECT_EQ(attributeNames(program), row.attributes) << "active: " << joined(attributeNames(program));
        EXPECT_EQ(uniformNames(program), row.uniforms) << "active: " << joined(uniformNames(program));
        // Vertex arrays are set up by these fixed indices without asking the program, so an
        // attribute at another location would read the wrong array. Names outside the four, such
        // as a_blendWeight, pass through unchecked.
        for (const auto& entry : program->getVertexAttribs()) {
            if (entry.first == GLProgram::kAttributeNamePosition) {
                EXPECT_EQ(entry.second.index, GLuint(GLProgram::VERTEX_ATTRIB_POSITION));
            } else if (entry.first == GLProgram::kAttributeNameColor) {
                EXPECT_EQ(entry.second.index, GLuint(GLProgram::VERTEX_ATTRIB_COLOR));
            } else if (entry.first == GLProgram::kAttributeNameTexCoord) {
                EXPECT_EQ(entry.second.index, GLuint(GLProgram::VERTEX_ATTRIB_TEX_COORD));
            } else if (entry.first == GLProgram::kAttributeNameNormal) {
                EXPECT_EQ(entry.second.index, GLuint(GLProgram::VERTEX_ATTRIB_NORMAL));
            }
        }
        GLProgram::BuiltInFlags flags = program->getBuiltInFlags();
        // For Shader3DPositionNormal, whose row says MVAndP, the three lines expect false, true
        // and true. For the skybox, whose row says None, they expect false three times.
        EXPECT_EQ(bool(flags.usesMVP), row.transform == Transform::MVP);
        EXPECT_EQ(bool(flags.usesP), row.transform == Transform::P || row.transform == Transform::MVAndP);
        EXPECT_EQ(bool(flags.usesMV), row.transform == Transform::MVAndP);
    }
    EXPECT_EQ(cache->getGLProgram("NoSuchShader"), nullptr);
}

// The table lists no user uniforms for these two programs, so the threshold is looked up by
// location instead. GL gives -1 for a name that is not active in the program.
TEST_F(GLProgramCacheTest, AlphaTestProgramsExposeTheirThreshold) {
    for (const char* key : {GLProgram::kShaderNamePositionTextureColorAlphaTest,
                            GLProgram::kShaderNamePositionTextureColorAlphaTestNoMV}) {
        SCOPED_TRACE(key);
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(key);
        ASSERT_NE(program, nullptr);
        EXPECT_NE(program->getUniformLocation(GLProgram::kUniformNameAlphaTestValue), -1);
    }
}

// A shader without a version directive is GLSL ES 1.00. The directive would also have to come
// before any other code, and GLProgram puts its own lines in front of the source, so one inside a
// source could not stand first.
TEST_F(GLProgramCacheTest, NoShaderNamesAVersionOtherThanGlslEs100) {
    using namespace BuiltinShaders;
    // Kept by hand: a new shader constant is checked only after it has been added here.
    const char* const sources[] = {
        kPositionTextureColorVert,
        kPositionTextureColorNoMVPVert,
        kPositionColorVert,
        kPositionColorTexAsPointsizeVert,
        kPositionTextureVert,
        kPositionUColorVert,
        kPositionLengthTextureColorVert,
        kPositionTextureColorFrag,
        kPositionTextureColorAlphaTestFrag,
        kPositionColorFrag,
        kPositionTextureFrag,
        kPositionTextureUColorFrag,
        kPositionTextureA8ColorFrag,
        kPositionLengthTextureColorFrag,
        kLabelDistanceFieldNormalFrag,
        kLabelDistanceFieldGlowFrag,
        kUIGrayScaleFrag,
        kLabelNormalFrag,
        kLabelOutlineFrag,
        k3DPositionTextureVert,
        k3DSkinPositionTextureVert,
        k3DColorFrag,
        k3DColorTextureFrag,
        k3DPositionNormalTextureVert,
        k3DSkinPositionNormalTextureVert,
        k3DColorNormalFrag,
        k3DColorNormalTextureFrag,
        k3DParticleVert,
        k3DParticleColorFrag,
        k3DParticleTextureFrag,
        k3DSkyboxVert,
        k3DSkyboxFrag,
        k3DTerrainVert,
        k3DTerrainFrag,
        kCameraClearVert,
        kCameraClearFrag,
    };
    for (const char* source : sources) {
        // Searches the whole text, so the word in a shader comment fails too.
        EXPECT_EQ(std::string(source).find("#version"), std::string::npos) << source;
    }
}

// The cached lit programs exist for one set of limits only. This builds the same sources with
// other limits, zero included, and checks that the uniforms of a light kind come and go with its
// limit.
TEST_F(GLProgramCacheTest, LitShadersBuildForAnyNumberOfLights) {
    struct Row {
        int directional, point, spot;
    };
    // Between them the rows give each kind a limit of zero and a limit above zero, with one row
    // that has no lights at all.
    const Row rows[] = {{2, 1, 0}, {0, 0, 0}, {0, 3, 2}};
    using namespace BuiltinShaders;
    // Untextured, textured and skinned. The first two share a vertex shader and differ in the
    // fragment shader.
    const std::pair<const char*, const char*> sources[] = {
        {k3DPositionNormalTextureVert, k3DColorNormalFrag},
        {k3DPositionNormalTextureVert, k3DColorNormalTextureFrag},
        {k3DSkinPositionNormalTextureVert, k3DColorNormalTextureFrag},
    };
    for (const Row& row : rows) {
        std::string macros = GLProgramCache::formatShaderMacrosForLight(row.directional, row.point, row.spot);
        SCOPED_TRACE(macros);
        for (const auto& [vertex, fragment] : sources) {
            // Both stages get the same macros, in front of the source that uses them. The joined
            // strings are temporaries that live until the call returns, so their c_str pointers
            // are good for the length of the call.
            GLProgram* program =
                buildProgram((macros + vertex).c_str(), (macros + fragment).c_str(), "lit with other limits");
            ASSERT_NE(program, nullptr);
            // With limits 2, 1 and 0 the directional and point colours must be found and the spot
            // colour must not.
            EXPECT_EQ(program->getUniform("u_DirLightSourceColor") != nullptr, row.directional > 0);
            EXPECT_EQ(program->getUniform("u_PointLightSourceColor") != nullptr, row.point > 0);
            const Uniform* spot = program->getUniform("u_SpotLightSourceColor");
            EXPECT_EQ(spot != nullptr, row.spot > 0);
            if (spot != nullptr) {
                // The size is the array length GL reports, so limits of 0, 3 and 2 must give 2
                // here. This shows that the macro value reaches the array declaration and not just
                // an on-off switch.
                EXPECT_EQ(spot->size, row.spot);
            }
            // These programs are not handed to the cache, so the reference from buildProgram has
            // to be given back here.
            program->release();
        }
    }
}

TEST_F(GLProgramCacheTest, LightMacrosFollowTheConfiguration) {
    // Compares the text to the character, with the space after each number, the blank lines
    // between the defines and the order directional, point, spot.
    EXPECT_EQ(GLProgramCache::getInstance()->getShaderMacrosForLight(),
              "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define MAX_POINT_LIGHT_NUM 1 \n\n#define "
              "MAX_SPOT_LIGHT_NUM 1 \n");
}

// Draws one quad over the whole view and reads back a corner of it, which shows that the attribute
// locations, the matrix uniform and the colour path work together.
TEST_F(GLProgramCacheTest, ThePositionColorProgramDrawsItsVertexColour) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionColor);
    ASSERT_NE(program, nullptr);
    // Depth values left from earlier drawing could otherwise reject the quad.
    glDisable(GL_DEPTH_TEST);
    // Opaque black, so green can only come from the draw below.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Must come before the uniforms are set, because glUniform calls act on the current program.
    program->use();
    // With identity matrices the positions below are already clip coordinates, from -1 to 1 across
    // the view.
    program->setUniformsForBuiltins(Mat4::IDENTITY, Mat4::IDENTITY, 0.0f);
    // Lower left, lower right, upper left, upper right: the strip order that makes two triangles
    // covering the whole view.
    const GLfloat positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const GLfloat colors[] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    GLStateCache::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION |
                                      1u << GLProgram::VERTEX_ATTRIB_COLOR);
    // The pointers refer to local arrays, not to a buffer, so no array buffer may be bound here
    // and the arrays must live until glDrawArrays has read them. A stride of 0 means tightly
    // packed.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, colors);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Switches the arrays off again, since their pointers are dangling once this test returns.
    GLStateCache::enableVertexAttribs(0);
    // The colour is written as red, green, blue, alpha from the high byte down, so 0x00FF00FF is
    // the opaque green of the vertices.
    EXPECT_TRUE(pixelsMatch(readPixels(0, 0, 4, 4), RgbaPixels::filled(4, 4, 0x00FF00FF), 0));
}

// Code elsewhere may hold a program pointer from the cache, so a second load must return the same
// object for a key and must not add entries.
TEST_F(GLProgramCacheTest, ALoadOfTheBuiltInsKeepsTheProgramsAlreadyCached) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* before = cache->getGLProgram(GLProgram::kShaderNamePositionTexture);
    cache->loadDefaultGLPrograms();
    EXPECT_EQ(cache->getGLProgram(GLProgram::kShaderNamePositionTexture), before);
    EXPECT_EQ(cache->getPrograms().size(), builtinRows().size());
}

TEST_F(GLProgramCacheTest, AnUnknownKindFailsWithALogLine) {
    LogCapture capture;
    GLProgram* program = new GLProgram();
    // The count is one more than the last valid kind if kinds start at 0. It is 31, the number of
    // rows in the table, and the log line below spells it out, so a new program changes that text
    // as well.
    EXPECT_FALSE(
        GLProgramCache::getInstance()->loadDefaultGLProgram(program, GLProgramCache::kBuiltinKindCount));
    EXPECT_TRUE(capture.sawLineContaining("glprogramcache: no built-in program of kind 31"));
    // The failed load leaves the object without a GL program.
    EXPECT_EQ(program->getProgram(), 0u);
    program->release();
}

// Tests that change the cache make their own.
class GLProgramCacheChangeTest : public RendererTest {
protected:
    // Runs even when a test has destroyed the cache itself, so destroyInstance has to cope with
    // being called twice in a row.
    void TearDown() override {
        GLProgramCache::destroyInstance();
        RendererTest::TearDown();
    }
};

TEST_F(GLProgramCacheChangeTest, AddingUnderATakenKeyReleasesTheOldProgram) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* builtin = cache->getGLProgram(GLProgram::kShaderNamePositionTextureColor);
    ASSERT_NE(builtin, nullptr);
    // Keeps the program alive after the cache lets go of it. Without this its count could not be
    // read below.
    builtin->retain();
    // One reference belongs to the cache and one to this test.
    ASSERT_EQ(builtin->getReferenceCount(), 2u);

    GLProgram* replacement = buildProgram(kPlainVertexSource, kPlainFragmentSource, "replacement");
    ASSERT_NE(replacement, nullptr);
    cache->addGLProgram(replacement, GLProgram::kShaderNamePositionTextureColor);
    EXPECT_EQ(builtin->getReferenceCount(), 1u);
    // One from buildProgram and one from the cache.
    EXPECT_EQ(replacement->getReferenceCount(), 2u);
    cache->addGLProgram(replacement, GLProgram::kShaderNamePositionTextureColor);
    EXPECT_EQ(replacement->getReferenceCount(), 2u) << "adding the same program again changes nothing";
    EXPECT_EQ(cache->getGLProgram(GLProgram::kShaderNamePositionTextureColor), replacement);

    // A null program is stored like any other entry, so a null result from getGLProgram does not
    // prove that the key is free.
    cache->addGLProgram(nullptr, "Empty");
    EXPECT_EQ(cache->getPrograms().count("Empty"), 1u);
    EXPECT_EQ(cache->getGLProgram("Empty"), nullptr);
    // Drops the last reference to the old program. The replacement lives on in the cache until
    // TearDown.
    builtin->release();
    replacement->release();
}

TEST_F(GLProgramCacheChangeTest, ALoadedConfigFileRebuildsTheLitProgramsAndTheCacheForgetsItsListener) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* lit = cache->getGLProgram(GLProgram::kShaderName3DPositionNormal);
    GLProgram* plain = cache->getGLProgram(GLProgram::kShaderNamePositionTextureColor);
    ASSERT_NE(lit, nullptr);
    ASSERT_NE(plain, nullptr);
    // The GL names are compared and not the object pointers, because a rebuild keeps the object
    // and gives it a new GL program.
    const GLuint litBefore = lit->getProgram();
    const GLuint plainBefore = plain->getProgram();

    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // The dispatcher belongs to the shared Director, so its state is saved here and put back at
    // the end. It is enabled in between so that the event gets delivered.
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
    dispatcher->dispatchCustomEvent("config_file_loaded");
    EXPECT_NE(lit->getProgram(), litBefore);
    EXPECT_EQ(plain->getProgram(), plainBefore);

    // A destroyed cache leaves no listener behind to call into it.
    GLProgramCache::destroyInstance();
    // Nothing is asserted after this. A listener left behind would call into a destroyed cache,
    // and the test passes by getting through the call.
    dispatcher->dispatchCustomEvent("config_file_loaded");
    dispatcher->setEnabled(wasEnabled);
}

TEST_F(GLProgramCacheChangeTest, ReloadingLightProgramsRebuildsExactlyThoseInPlace) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    const char* const litKeys[] = {GLProgram::kShaderName3DPositionNormal,
                                   GLProgram::kShaderName3DPositionNormalTexture,
                                   GLProgram::kShaderName3DSkinPositionNormalTexture};
    // For each key, the object and its GL name before the reload. The object must stay and the GL
    // name may change for the lit programs alone.
    std::map<std::string, std::pair<GLProgram*, GLuint>> before;
    for (const auto& entry : cache->getPrograms()) {
        before[entry.first] = {entry.second, entry.second->getProgram()};
    }

    cache->reloadLightDependentPrograms();
    EXPECT_EQ(cache->getPrograms().size(), before.size());
    for (const auto& [key, old] : before) {
        SCOPED_TRACE(key);
        GLProgram* program = cache->getGLProgram(key);
        EXPECT_EQ(program, old.first) << "holders of the pointer keep a working program";
        const std::string& name = key; // clang 14 cannot capture a structured binding
        // Compares text: name is a std::string, so == looks at the characters and not at the
        // address of the key.
        bool isLit = std::find_if(std::begin(litKeys), std::end(litKeys),
                                  [&name](const char* lit) { return name == lit; }) != std::end(litKeys);
        if (isLit) {
            EXPECT_NE(program->getProgram(), old.second);
            // GL puts off deleting a program that is in use, so this also relies on the old
            // program not being current.
            EXPECT_EQ(glIsProgram(old.second), GL_FALSE) << "the old GL program is deleted";
            // The table of uniforms was filled again after the rebuild, not just the GL program.
            EXPECT_NE(program->getUniform("u_DirLightSourceColor"), nullptr);
        } else {
            EXPECT_EQ(program->getProgram(), old.second);
        }
    }
}

} // namespace tessel::test
