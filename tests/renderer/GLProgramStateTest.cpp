// Program states: values and texture units per program, what they send to GL, and the shared states of
// the state cache, per program and per program and fixed values.
#include "renderer/GLProgramState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawTestSupport.h"
#include "base/Macros.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"

namespace tessel::test {

namespace {

// Uses each of its attributes and uniforms in the output so that the linker keeps them. Reading
// u_weights[2], the last element, keeps the array at its full length of 3.
const char* const kValuesVertexSource = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat3 u_turn;
uniform float u_weights[3];
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(u_turn * a_position.xyz, 1.0) * u_weights[0] * u_weights[2];
    v_texCoord = a_texCoord;
}
)";
// Multiplies both textures into the colour, so both samplers stay active and each needs a unit.
const char* const kValuesFragmentSource = R"(
precision mediump float;
uniform vec4 u_tint;
uniform sampler2D u_base;
uniform sampler2D u_detail;
varying vec2 v_texCoord;
void main() { gl_FragColor = u_tint * texture2D(u_base, v_texCoord) * texture2D(u_detail, v_texCoord); }
)";

// Filled with -99 first: if GL rejects the query, for instance because the name has no location,
// it writes nothing and the odd value shows in the failure. The count must cover the whole
// uniform, which is 9 floats for a mat3.
std::vector<float> uniformFloats(GLuint program, const char* name, size_t count) {
    std::vector<float> values(count, -99.0f);
    glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
    return values;
}

// GL reads an array uniform one element per location.
std::vector<float> arrayElements(GLuint program, const char* name, int count) {
    std::vector<float> values;
    for (int i = 0; i < count; ++i) {
        // Builds names such as "u_weights[2]", each of which has its own location.
        const std::string element = std::string(name) + "[" + std::to_string(i) + "]";
        values.push_back(uniformFloats(program, element.c_str(), 1)[0]);
    }
    return values;
}

// Reads samplers too, whose value is a texture unit and not a texture name.
GLint uniformInt(GLuint program, const char* name) {
    GLint value = -99;
    glGetUniformiv(program, glGetUniformLocation(program, name), &value);
    return value;
}

bool arrayEnabled(GLuint index) {
    GLint enabled = 0;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    return enabled != 0;
}

} // namespace

class GLProgramStateTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        _program = buildProgram(kValuesVertexSource, kValuesFragmentSource, "values");
        // A failed assert in SetUp keeps the test body from running, so the tests can use _program
        // without checking it.
        ASSERT_NE(_program, nullptr);
    }
    void TearDown() override {
        TS_SAFE_RELEASE(_program);
        // Leaves no program current for the next test.
        GLStateCache::useProgram(0);
        DrawTest::TearDown();
    }
    GLProgram* _program = nullptr;
};

// Units are handed out in the order in which samplers are first set, starting at 4, above those of
// the TS_Texture samplers. Setting u_base again changes its texture and keeps unit 4.
TEST_F(GLProgramStateTest, SamplersGetUnitsFromFourUpAndKeepTheirUnit) {
    GLProgramState* state = GLProgramState::create(_program);
    ASSERT_NE(state, nullptr);
    // The numbers 11 to 14 are never bound: nothing is applied until real textures have replaced
    // them.
    state->setUniformTexture("u_base", 11);
    state->setUniformTexture("u_detail", 12);
    state->setUniformTexture("u_base", 13);
    EXPECT_EQ(state->getTextureUnit("u_base"), 4);
    EXPECT_EQ(state->getTextureUnit("u_detail"), 5);
    state->setUniformTexture("u_nothing", 14);
    EXPECT_EQ(state->getTextureUnit("u_nothing"), -1) << "a name the program lacks gets nothing";

    GLuint base = makeTexture(0xFF0000FF);
    GLuint detail = makeTexture(0x00FF00FF);
    state->setUniformTexture("u_base", base);
    state->setUniformTexture("u_detail", detail);
    state->apply(Mat4());
    const GLuint name = _program->getProgram();
    // The sampler uniform holds the unit, while the texture itself is bound to that unit, so both
    // halves are checked.
    EXPECT_EQ(uniformInt(name, "u_base"), 4);
    EXPECT_EQ(uniformInt(name, "u_detail"), 5);
    glActiveTexture(GL_TEXTURE4);
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), GLint(base));
    glActiveTexture(GL_TEXTURE5);
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), GLint(detail));
    GLStateCache::deleteTexture(base);
    GLStateCache::deleteTexture(detail);
    // Back to unit 0 in GL and in the cache alike.
    GLStateCache::bindTexture2DN(0, 1);
    GLStateCache::bindTexture2DN(0, 0);
}

TEST_F(GLProgramStateTest, SendsValuesByTheUniformsTypeAndReadsPointersAtApplyTime) {
    GLProgramState* state = GLProgramState::create(_program);
    ASSERT_NE(state, nullptr);
    // u_turn, u_weights, u_tint, u_base and u_detail. An array counts once, whatever its length.
    EXPECT_EQ(state->getUniformCount(), 5u);
    float weights[3] = {1.0f, 2.0f, 3.0f};
    state->setUniformVec4("u_tint", Vec4(0.25f, 0.5f, 0.75f, 1.0f));
    // The state keeps the pointer and not the numbers, so the array must outlive each later apply.
    state->setUniformFloatv("u_weights", 3, weights);
    Mat4 turn;
    Mat4::createScale(2.0f, 2.0f, 2.0f, &turn);
    state->setUniformMat4("u_turn", turn); // a mat3 given a value: that type is not sent
    // A name the program lacks is dropped without creating a value.
    state->setUniformFloat("u_missing", 1.0f);
    EXPECT_EQ(state->getUniformValue("u_missing"), nullptr);
    state->apply(Mat4());

    const GLuint name = _program->getProgram();
    EXPECT_EQ(uniformFloats(name, "u_tint", 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(arrayElements(name, "u_weights", 3), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    // Nine zeros are what GL gives a uniform at link time, so nothing was sent to the mat3.
    EXPECT_EQ(uniformFloats(name, "u_turn", 9), std::vector<float>(9, 0.0f));

    // Changed without calling a setter. Only a fresh read of the array can bring the 7 to GL.
    weights[2] = 7.0f;
    state->applyUniforms();
    EXPECT_EQ(arrayElements(name, "u_weights", 3), (std::vector<float>{1.0f, 2.0f, 7.0f}))
        << "the caller's array is read again";
}

TEST_F(GLProgramStateTest, AppliesOnlyTheAttributesThatWereGivenAPointer) {
    GLProgramState* state = GLProgramState::create(_program);
    ASSERT_NE(state, nullptr);
    // Attribute 3 serves as a marker: it must survive an apply without attributes and be switched
    // off by the first apply that has one.
    GLStateCache::enableVertexAttribs(1u << 3);
    state->applyAttributes();
    EXPECT_TRUE(arrayEnabled(3)) << "no attribute set: nothing enabled or disabled";
    EXPECT_EQ(state->getVertexAttribsFlags(), 0u);

    // With a buffer bound, the 16 is a byte offset into it and not an address.
    state->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(16));
    state->setVertexAttribPointer("a_missing", 2, GL_FLOAT, GL_FALSE, 24, nullptr);
    // One bit for each attribute that was given a pointer. The unknown a_missing adds none.
    EXPECT_EQ(state->getVertexAttribsFlags(), 1u << GLProgram::VERTEX_ATTRIB_TEX_COORD);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // Makes GL take the pointer as an offset. The buffer needs no storage because nothing is
    // drawn.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    state->applyAttributes();
    EXPECT_TRUE(arrayEnabled(GLProgram::VERTEX_ATTRIB_TEX_COORD));
    // The flags are the complete set of arrays to enable, so any other array is turned off.
    EXPECT_FALSE(arrayEnabled(3));
    void* pointer = nullptr;
    glGetVertexAttribPointerv(GLProgram::VERTEX_ATTRIB_TEX_COORD, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, reinterpret_cast<void*>(16));

    // A clone has the same setup and values but is its own object.
    GLProgramState* copy = state->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, state);
    EXPECT_EQ(copy->getGLProgram(), _program);
    EXPECT_EQ(copy->getVertexAttribsFlags(), state->getVertexAttribsFlags());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    GLStateCache::enableVertexAttribs(0);
}

TEST_F(GLProgramStateTest, TheCacheSharesOneStatePerProgramUntilItIsDestroyed) {
    // Looking up by name and looking up by program lead to the same shared state, because the name
    // only serves to find the program.
    GLProgramState* shared =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionUColor);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionUColor), shared);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(shared->getGLProgram()), shared);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("NoSuchShader"), nullptr);
    GLProgramState* clone = shared->clone();
    EXPECT_NE(clone, shared);
    // The clone is not registered with the cache, so the count stays at 1.
    EXPECT_EQ(GLProgramStateCache::getInstance()->getGLProgramStateCount(), 1u);

    // Set on the old state but never applied, so a 9 in GL below could only have been carried over
    // to the new state.
    shared->setUniformFloat("u_pointSize", 9.0f);
    // Fetched before the cache is destroyed, because the shared state may not be used afterwards.
    GLProgram* program = shared->getGLProgram();
    GLProgramStateCache::destroyInstance();
    GLProgramState* fresh = GLProgramState::getOrCreateWithGLProgram(program);
    ASSERT_NE(fresh, nullptr);
    fresh->apply(Mat4());
    EXPECT_EQ(uniformFloats(program->getProgram(), "u_pointSize", 1), std::vector<float>{0.0f})
        << "a new cache makes a new state with its own (zero) values";
}

TEST_F(GLProgramStateTest, TheCacheSharesOneStatePerProgramAndFixedValuesWhileItIsHeld) {
    GLProgramStateCache* cache = GLProgramStateCache::getInstance();
    GLProgram* program =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionUColor)->getGLProgram();
    const Vec4 red(1, 0, 0, 1);
    // The program and the full list of values together pick the state: the same red gives the same
    // object, while another alpha or one more value gives a different one.
    GLProgramState* redState = cache->getFixedGLProgramState(program, {{"u_color", red}});
    ASSERT_NE(redState, nullptr);
    // Holds the state past the end of the frame. The cache does not keep it alive by itself.
    redState->retain();
    EXPECT_TRUE(redState->hasFixedValues());
    EXPECT_FALSE(GLProgramState::getOrCreateWithGLProgram(program)->hasFixedValues());
    EXPECT_NE(redState, GLProgramState::getOrCreateWithGLProgram(program)) << "not the program's shared one";
    EXPECT_EQ(cache->getFixedGLProgramState(program, {{"u_color", red}}), redState);
    EXPECT_NE(cache->getFixedGLProgramState(program, {{"u_color", Vec4(1, 0, 0, 0.5f)}}), redState);
    EXPECT_NE(cache->getFixedGLProgramState(program, {{"u_color", red}, {"u_pointSize", Vec4(2, 0, 0, 0)}}),
              redState);
    EXPECT_EQ(cache->getFixedGLProgramState(nullptr, {{"u_color", red}}), nullptr);
    redState->apply(Mat4());
    EXPECT_EQ(uniformFloats(program->getProgram(), "u_color", 4), (std::vector<float>{1, 0, 0, 1}));

    // The two nobody retained go with the frame; the held one stays shared until it is let go.
    endFrame();
    EXPECT_EQ(cache->getFixedGLProgramStateCount(), 1u);
    EXPECT_EQ(cache->getFixedGLProgramState(program, {{"u_color", red}}), redState);
    redState->release();
    // The count falls as soon as the last holder lets go, without waiting for the end of a frame.
    EXPECT_EQ(cache->getFixedGLProgramStateCount(), 0u);

    // One held across the cache's end outlives it, and is handed out by no later cache.
    GLProgramState* kept = cache->getFixedGLProgramState(program, {{"u_color", red}});
    kept->retain();
    GLProgramStateCache::destroyInstance();
    GLProgramStateCache* fresh = GLProgramStateCache::getInstance();
    EXPECT_NE(fresh->getFixedGLProgramState(program, {{"u_color", red}}), kept);
    // Releases a state whose cache is already gone. This must neither reach for the old cache nor
    // disturb the entries of the new one.
    kept->release();
    // The new cache's state was never retained, so it goes with this frame and the count returns
    // to 0.
    endFrame();
    EXPECT_EQ(fresh->getFixedGLProgramStateCount(), 0u);
}

} // namespace tessel::test
