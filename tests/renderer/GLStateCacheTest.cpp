// The state cache is checked by changing GL behind its back: a request it skips leaves GL's own value
// showing, a request it passes on overwrites it.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include "RendererTest.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "math/Mat4.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "support/LogCapture.h"

namespace tessel::test {

namespace {

// Reading a unit's binding requires making that unit active, and it stays active afterwards. The
// cache is not told, so a test that goes on to use the cache must first leave GL on the unit the
// cache remembers.
GLint textureOnUnit(GLuint unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    return glInteger(GL_TEXTURE_BINDING_2D);
}

// Array enables belong to the vertex array object bound at the time, so the answer is about that
// object, or about the default arrays when none is bound.
bool attribArrayEnabled(GLuint index) {
    GLint enabled = 0;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    return enabled != 0;
}

} // namespace

class GLStateCacheTest : public RendererTest {};

TEST_F(GLStateCacheTest, UsesAProgramOnceUntilTheCacheIsInvalidated) {
    GLProgram* program = buildProgram(kPlainVertexSource, kPlainFragmentSource, "plain");
    ASSERT_NE(program, nullptr);
    GLuint name = program->getProgram();

    GLStateCache::useProgram(name);
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), GLint(name));
    // Only GL changes here; the cache still holds the program's name. Had the next request been
    // passed on, the query would return that name instead of 0.
    glUseProgram(0);
    GLStateCache::useProgram(name);
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0) << "a repeated request must make no GL call";

    GLStateCache::invalidateStateCache();
    GLStateCache::useProgram(name);
    EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), GLint(name)) << "after invalidation the request reaches GL";

    program->release();
    // Goes through the cache so that neither it nor GL keeps the name of the program just
    // released.
    GLStateCache::useProgram(0);
}

TEST_F(GLStateCacheTest, InvalidationResetsTheDirectorsMatrixStacksToOneIdentityEach) {
    Director* director = Director::getInstance();
    Mat4 translation;
    Mat4::createTranslation(1.0f, 2.0f, 3.0f, &translation);
    const MatrixStackType types[] = {MatrixStackType::ModelView, MatrixStackType::Projection,
                                     MatrixStackType::Texture};
    // Each stack gets a second matrix that is not the identity, so a reset that restored only the
    // top value, or only the depth, would still be noticed below.
    for (MatrixStackType type : types) {
        director->pushMatrix(type);
        director->loadMatrix(type, translation);
    }
    GLStateCache::invalidateStateCache();
    for (MatrixStackType type : types) {
        SCOPED_TRACE(int(type));
        EXPECT_EQ(director->getMatrix(type), Mat4());
        // One matrix left: the director refuses to pop it and says so.
        LogCapture log;
        director->popMatrix(type);
        EXPECT_TRUE(log.sawLineContaining("popMatrix")) << "the pushed matrix is still there";
    }
}

TEST_F(GLStateCacheTest, BindsTexturesPerUnitAndSwitchesTheActiveUnitOnlyWhenItChanges) {
    // In OpenGL ES 2.0, binding a name that was not generated creates the texture, so plain
    // numbers serve as names here.
    GLStateCache::bindTexture2DN(0, 7);
    GLStateCache::bindTexture2DN(1, 7);
    // Checked before the unit queries below, which move the active unit themselves.
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(textureOnUnit(0), 7);
    // Unit 1 is read last so that GL ends on the unit the cache remembers. The direct unbind that
    // follows relies on this to hit unit 1.
    EXPECT_EQ(textureOnUnit(1), 7);

    // GL is on unit 1 with texture 0; the cache believes unit 1 holds 7.
    glBindTexture(GL_TEXTURE_2D, 0);
    GLStateCache::bindTexture2DN(1, 7);
    EXPECT_EQ(textureOnUnit(1), 0) << "binding the same texture again must make no GL call";

    // With GL moved to unit 0 behind its back, the cache does not switch units for unit 1.
    glActiveTexture(GL_TEXTURE0);
    // Texture 8 differs from the 7 recorded for unit 1, so the bind is passed on. The cache also
    // believes unit 1 is already active and makes no switch, so 8 lands on unit 0, while unit 1
    // keeps the 0 bound directly before.
    GLStateCache::bindTexture2DN(1, 8);
    EXPECT_EQ(textureOnUnit(0), 8);
    EXPECT_EQ(textureOnUnit(1), 0);

    // Brings GL back to the unit the cache holds as active before the cache is used again.
    glActiveTexture(GL_TEXTURE1);
    GLStateCache::deleteTexture(7);
    GLStateCache::deleteTexture(8);
}

TEST_F(GLStateCacheTest, DeletingATextureForgetsItOnEveryUnit) {
    GLStateCache::bindTexture2DN(0, 7);
    GLStateCache::bindTexture2DN(3, 7);
    GLStateCache::deleteTexture(7); // GL unbinds it from both units
    ASSERT_EQ(textureOnUnit(0), 0);
    ASSERT_EQ(textureOnUnit(3), 0);
    glActiveTexture(GL_TEXTURE3); // where the cache left GL

    // The name is reused for a new texture: both binds must reach GL.
    GLStateCache::bindTexture2DN(0, 7);
    // Had the cache kept 7 for either unit after the deletion, that unit's bind would be skipped
    // and its query below would return 0.
    GLStateCache::bindTexture2DN(3, 7);
    EXPECT_EQ(textureOnUnit(0), 7);
    EXPECT_EQ(textureOnUnit(3), 7);
    glActiveTexture(GL_TEXTURE3);
    GLStateCache::deleteTexture(7);
}

TEST_F(GLStateCacheTest, BindsCubeMapsWithTheGivenTarget) {
    // The target selects the binding point, so 9 has to show under the cube map query.
    // textureOnUnit would not see it, because it reads the 2D binding.
    GLStateCache::bindTextureN(2, 9, GL_TEXTURE_CUBE_MAP);
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE2);
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_CUBE_MAP), 9);
    GLStateCache::deleteTexture(9);
}

TEST_F(GLStateCacheTest, BlendFuncOneZeroDisablesBlendingAndTheDefaultBlockFollows) {
    RenderState::StateBlock* mirror = RenderState::getDefaultStateBlock();

    // Source times one plus destination times zero is just the source, so blending can be switched
    // off without changing the result.
    GLStateCache::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(glEnabled(GL_BLEND));
    EXPECT_FALSE(mirror->isBlend());

    glEnable(GL_BLEND);
    GLStateCache::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_TRUE(glEnabled(GL_BLEND)) << "the same pair again must make no GL call";

    // Switches blending off again so that the enable seen next can only come from the new pair.
    glDisable(GL_BLEND);
    GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glEnabled(GL_BLEND));
    EXPECT_EQ(glInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(glInteger(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(mirror->isBlend());
    EXPECT_EQ(mirror->getBlendSrc(), GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(mirror->getBlendDst(), GLenum(GL_ONE_MINUS_SRC_ALPHA));
    // Masking leaves out the block's other bits, so the check depends on the blend function alone.
    EXPECT_EQ(mirror->getBits() & RenderState::StateBlock::kBlendFunc, RenderState::StateBlock::kBlendFunc);
}

TEST_F(GLStateCacheTest, BlendFuncWorksWithoutARenderStateSystem) {
    RenderState::finalize();
    // GL's initial destination factor is GL_ZERO, so reading GL_ONE shows that the call got
    // through with no default block to update.
    GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE);
    EXPECT_EQ(glInteger(GL_BLEND_DST_RGB), GL_ONE);
    // Undoes the finalize above. The check before it is an EXPECT, which does not end the test on
    // failure, so this line is still reached.
    RenderState::initialize();
}

TEST_F(GLStateCacheTest, EnablesOnlyTheAttributeArraysThatChange) {
    // Bit n of the mask stands for attribute array n: 0b101 asks for arrays 0 and 2.
    GLStateCache::enableVertexAttribs(0b101);
    EXPECT_TRUE(attribArrayEnabled(0));
    EXPECT_FALSE(attribArrayEnabled(1));
    EXPECT_TRUE(attribArrayEnabled(2));

    glDisableVertexAttribArray(0); // the cache still believes array 0 is on
    // Going from 0b101 to 0b111 changes only bit 1, so only array 1 needs a GL call. Array 0 stays
    // as the direct call left it, which is off.
    GLStateCache::enableVertexAttribs(0b111);
    EXPECT_FALSE(attribArrayEnabled(0)) << "an array already enabled must not be enabled again";
    EXPECT_TRUE(attribArrayEnabled(1));
    EXPECT_TRUE(attribArrayEnabled(2));

    // Array 0 is not checked afterwards: it was already off in GL, so its state would prove
    // nothing.
    GLStateCache::enableVertexAttribs(0);
    EXPECT_FALSE(attribArrayEnabled(1));
    EXPECT_FALSE(attribArrayEnabled(2));
}

TEST_F(GLStateCacheTest, BindsVertexArrayObjectsOnceAndUnbindsThemToEnableArrays) {
    ASSERT_TRUE(GLExtensions::hasVertexArrayObject()) << "Mesa offers GL_OES_vertex_array_object";
    GLuint vao = 0;
    GLExtensions::genVertexArrays(1, &vao);
    ASSERT_NE(vao, 0u);

    GLStateCache::bindVAO(vao);
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING_OES), GLint(vao));
    // Unbinds without going through the cache, which still records vao as bound.
    GLExtensions::bindVertexArray(0);
    GLStateCache::bindVAO(vao);
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING_OES), 0) << "a repeated bind must make no GL call";

    // Brings GL back in line with the cache. Otherwise the binding would already be 0 and the
    // check after enableVertexAttribs would pass without any unbinding.
    GLExtensions::bindVertexArray(vao);
    // The object has to be unbound before the array is enabled, or the enable would be stored in
    // the object rather than in the default arrays.
    GLStateCache::enableVertexAttribs(0b1);
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING_OES), 0);
    EXPECT_TRUE(attribArrayEnabled(0)) << "the array is enabled outside the VAO";

    GLStateCache::enableVertexAttribs(0);
    GLExtensions::deleteVertexArrays(1, &vao);
}

TEST_F(GLStateCacheTest, NeverBindsAVertexArrayObjectWhenTheyAreNotUsable) {
    GLuint vao = 0;
    // The name is generated while the objects still count as usable; generating does not bind it.
    GLExtensions::genVertexArrays(1, &vao);
    ASSERT_NE(vao, 0u);

    // A configuration with no GPU survey says vertex array objects are not usable.
    Configuration::destroyInstance();
    Configuration::getInstance();
    EXPECT_FALSE(GLExtensions::hasVertexArrayObject());
    GLStateCache::bindVAO(vao);
    // Repeats the survey on the new instance, which is shared and would otherwise go on reporting
    // the objects as unusable after this test.
    Configuration::getInstance()->gatherGPUInfo();
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING_OES), 0);

    GLExtensions::deleteVertexArrays(1, &vao);
}

TEST_F(GLStateCacheTest, MapsABufferWhenTheExtensionIsThere) {
    ASSERT_TRUE(GLExtensions::hasMapBuffer()) << "Mesa offers GL_OES_mapbuffer";
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // A null data pointer reserves the 64 bytes without filling them.
    glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_DYNAMIC_DRAW);
    auto* bytes = static_cast<unsigned char*>(GLExtensions::mapBuffer(GL_ARRAY_BUFFER));
    ASSERT_NE(bytes, nullptr);
    bytes[0] = 1;
    // Index 63 is the last of the 64 bytes, so the writes cover both ends of the mapping.
    bytes[63] = 2;
    // GL returns false here if the buffer's contents were lost while mapped. The pointer must not
    // be used after this call.
    EXPECT_TRUE(GLExtensions::unmapBuffer(GL_ARRAY_BUFFER));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
}

} // namespace tessel::test
