/*
 * Takes a single GL program through its life: building the shader text, compiling, linking,
 * recording attributes and uniforms, sending values, and rebuilding after a reset. Most tests
 * build from one of two source pairs, a plain one without built-ins and a rich one that uses many
 * of them, and then compare what the program object reports with what GL itself answers. Failures
 * are checked through the captured log as well as the return value. Values are sent with the
 * program in use, because uniform calls act on the current program.
 */
#include "renderer/GLProgram.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RendererTest.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "math/Mat4.h"
#include "renderer/GLStateCache.h"
#include "support/LogCapture.h"

namespace tessel::test {

namespace {

// Returns the text GL was given, with the added header lines in it. GL counts the closing zero
// byte in the length, so that byte is cut off again, and a shader without source gives an empty
// string.
std::string shaderSource(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
    std::string text(static_cast<size_t>(length), '\0');
    glGetShaderSource(shader, length, nullptr, text.data());
    if (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return text;
}

// The -99 stays in place if GL rejects the query, which keeps an unwritten result from looking
// like a real zero.
std::vector<float> uniformFloats(GLuint program, GLint location, size_t count) {
    std::vector<float> values(count, -99.0f);
    glGetUniformfv(program, location, values.data());
    return values;
}

// Uses every predefined attribute, the blend attributes, built-ins of each kind, and an array uniform.
const char* const kRichVertexSource = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
attribute vec2 a_texCoord1;
attribute vec2 a_texCoord2;
attribute vec2 a_texCoord3;
attribute vec3 a_normal;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
uniform vec4 u_offsets[3];
varying vec4 v_color;
void main()
{
    vec3 n = TS_NormalMatrix * a_normal;
    gl_Position = TS_MVPMatrix * a_position + u_offsets[2] + vec4(n, 0.0) + TS_Time + a_blendWeight * a_blendIndex;
    v_color = a_color + vec4(a_texCoord + a_texCoord1 + a_texCoord2 + a_texCoord3, 0.0, 0.0);
}
)";

// Samples TS_Texture1 and leaves TS_Texture0 out, so one sampler slot gets a location and another
// stays at -1.
const char* const kRichFragmentSource = R"(
uniform mediump float u_gain;
varying vec4 v_color;
void main() { gl_FragColor = v_color * u_gain * texture2D(TS_Texture1, vec2(0.5)); }
)";

// Owns a folder for shader files and deletes it with its contents at the end of the scope, also
// when a failed assert returns early. The process id in the folder name keeps test runs that go on
// at the same time apart.
class TempShaderFiles {
public:
    TempShaderFiles()
        : _folder(std::filesystem::temp_directory_path() /
                  (tessel::joinText("tessel-glprogram-", ::getpid()))) {
        std::filesystem::create_directories(_folder);
    }
    ~TempShaderFiles() { std::filesystem::remove_all(_folder); }

    // Writes in binary mode so that line ends stay as given. The stream is a temporary and is
    // closed at the end of its statement, so the file is complete when the path is returned.
    std::string write(const std::string& name, const std::string& text) {
        std::string path = (_folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Gives the path without creating the file, which is how the tests name a file that does not
    // exist.
    std::string pathOf(const std::string& name) const { return (_folder / name).string(); }

private:
    std::filesystem::path _folder;
};

} // namespace

class GLProgramTest : public RendererTest {};

TEST_F(GLProgramTest, CompilesEachShaderBehindThePrecisionLineTheBuiltInHeaderAndTheDefines) {
    GLProgram program;
    // A semicolon separates the defines and a space separates a name from its value, so
    // "USE_FOG;FOG_STEPS 3" becomes the two lines below.
    ASSERT_TRUE(program.initWithByteArrays(kPlainVertexSource, kPlainFragmentSource, "USE_FOG;FOG_STEPS 3"));
    const std::string defines = "#define USE_FOG\n#define FOG_STEPS 3\n";
    // The order matters: the source may use the built-in uniforms and the defines, so both have to
    // stand before it. The vertex and fragment shaders differ in their precision line.
    EXPECT_EQ(shaderSource(program.getVertexShader()), std::string(GLProgram::kVertexPrecisionHeader) +
                                                           GLProgram::kBuiltInUniformHeader + defines +
                                                           kPlainVertexSource);
    EXPECT_EQ(shaderSource(program.getFragmentShader()), std::string(GLProgram::kFragmentPrecisionHeader) +
                                                             GLProgram::kBuiltInUniformHeader + defines +
                                                             kPlainFragmentSource);
    EXPECT_TRUE(program.link());
    EXPECT_EQ(program.getVertexShader(), 0u) << "the shaders are deleted once linked";
    EXPECT_EQ(program.getFragmentShader(), 0u);
}

TEST_F(GLProgramTest, ExtensionLinesThatOpenAShaderGoInFrontOfThePrelude) {
    // Enabling an extension the driver lacks is only a warning, so this compiles everywhere.
    const std::string extensions = "\n#extension GL_OES_standard_derivatives : enable\n"
                                   "#extension GL_EXT_shader_texture_lod : enable\n";
    const std::string body = "varying mediump vec2 v;\n"
                             "void main() { gl_FragColor = vec4(v, 0.0, 1.0); }\n";
    GLProgram program;
    ASSERT_TRUE(program.initWithByteArrays(kPlainVertexSource, (extensions + body).c_str()));
    EXPECT_EQ(shaderSource(program.getFragmentShader()),
              extensions + GLProgram::kFragmentPrecisionHeader + GLProgram::kBuiltInUniformHeader + body);
}

TEST_F(GLProgramTest, TheBuiltInHeaderDeclaresTheTwelveUniformsAndEndsWithItsMarker) {
    const std::string header = GLProgram::kBuiltInUniformHeader;
    // With a start position of 0, rfind can match only at the very beginning, so this checks how
    // the header starts.
    EXPECT_EQ(header.rfind("uniform mat4 TS_PMatrix;\n", 0), 0u);
    EXPECT_NE(header.find("uniform mat3 TS_NormalMatrix;\n"), std::string::npos);
    // Checks the last uniform and the end marker as one piece, so nothing may come between them.
    EXPECT_NE(header.find("uniform sampler2D TS_Texture3;\n//TS INCLUDES END\n\n"), std::string::npos);
    EXPECT_EQ(header.find("TS_AmbientColor"), std::string::npos);
    EXPECT_EQ(std::string(GLProgram::kVertexPrecisionHeader),
              "precision highp float;\n precision highp int;\n");
}

TEST_F(GLProgramTest, LinksWithFixedAttributeLocationsAndRecordsAttributesAndUserUniforms) {
    GLProgram* program = buildProgram(kRichVertexSource, kRichFragmentSource, "rich");
    ASSERT_NE(program, nullptr);

    struct Row {
        const char* name;
        int location; // -1: whatever the linker chose
    };
    // Each attribute in the rich vertex shader. The two blend attributes have no fixed location,
    // so for them only agreement with GL is checked.
    const Row attributes[] = {
        {"a_position", GLProgram::VERTEX_ATTRIB_POSITION},
        {"a_color", GLProgram::VERTEX_ATTRIB_COLOR},
        {"a_texCoord", GLProgram::VERTEX_ATTRIB_TEX_COORD},
        {"a_texCoord1", GLProgram::VERTEX_ATTRIB_TEX_COORD1},
        {"a_texCoord2", GLProgram::VERTEX_ATTRIB_TEX_COORD2},
        {"a_texCoord3", GLProgram::VERTEX_ATTRIB_TEX_COORD3},
        {"a_normal", GLProgram::VERTEX_ATTRIB_NORMAL},
        {"a_blendWeight", -1},
        {"a_blendIndex", -1},
    };
    EXPECT_EQ(program->getVertexAttribs().size(), std::size(attributes));
    for (const Row& row : attributes) {
        SCOPED_TRACE(row.name);
        const VertexAttrib* attribute = program->getVertexAttrib(row.name);
        // Asserted, because the next lines read through the pointer.
        ASSERT_NE(attribute, nullptr);
        EXPECT_EQ(attribute->name, row.name);
        // Compares the recorded index with GL's own answer, which also covers the attributes
        // placed by the linker.
        EXPECT_EQ(GLint(attribute->index), glGetAttribLocation(program->getProgram(), row.name));
        if (row.location >= 0) {
            EXPECT_EQ(attribute->index, GLuint(row.location));
        }
    }

    // Built-ins stay out of the user table; the array is stored under its bare name.
    EXPECT_EQ(program->getUserUniforms().size(), 2u);
    // GL itself reports an active array as "u_offsets[0]", so the suffix has to be removed before
    // the name is stored.
    const Uniform* offsets = program->getUniform("u_offsets");
    ASSERT_NE(offsets, nullptr);
    // The shader reads element 2, which keeps the reported length at the declared 3.
    EXPECT_EQ(offsets->size, 3);
    EXPECT_EQ(offsets->type, GLenum(GL_FLOAT_VEC4));
    EXPECT_EQ(offsets->location, glGetUniformLocation(program->getProgram(), "u_offsets"));
    const Uniform* gain = program->getUniform("u_gain");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->type, GLenum(GL_FLOAT));
    // A built-in is reached through its slot and not through its name.
    EXPECT_EQ(program->getUniform("TS_MVPMatrix"), nullptr);

    // The flags follow what is active after linking. The header declares the other built-ins too,
    // but the shader does not use them.
    GLProgram::BuiltInFlags flags = program->getBuiltInFlags();
    EXPECT_TRUE(flags.usesMVP);
    EXPECT_TRUE(flags.usesNormal);
    EXPECT_TRUE(flags.usesTime);
    EXPECT_FALSE(flags.usesP);
    EXPECT_FALSE(flags.usesMV);
    EXPECT_FALSE(flags.usesRandom);
    EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_P_MATRIX), -1);
    EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_SAMPLER0), -1);
    GLint sampler1 = program->getBuiltInUniformLocation(GLProgram::UNIFORM_SAMPLER1);
    ASSERT_NE(sampler1, -1);
    // Starts at a value that is no valid unit, so a query that writes nothing is noticed.
    GLint unit = -1;
    glGetUniformiv(program->getProgram(), sampler1, &unit);
    // The test sets no sampler itself, so the 1 was put there while the program was being built.
    EXPECT_EQ(unit, 1) << "TS_Texture1 samples unit 1";
    program->release();
}

TEST_F(GLProgramTest, AShaderThatDoesNotCompileFailsWithItsInfoLog) {
    // The semicolon after vec4(1.0) is left out on purpose.
    const char* brokenFragment = "void main() { gl_FragColor = vec4(1.0) }\n";
    LogCapture capture;
    GLProgram* program = new GLProgram();
    // Set before the build because the log line names the program by it.
    program->setDebugName("broken");
    EXPECT_FALSE(program->initWithByteArrays(kPlainVertexSource, brokenFragment));
    std::vector<std::string> lines = capture.takeLines();
    // One failure gives exactly one line. The assert also guards the access to lines[0].
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("shader: compile of the fragment shader of 'broken' failed: "), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("error"), std::string::npos) << "the GL info log is in the line: " << lines[0];

    // The vertex shader compiled but was never attached.
    GLint compiled = 0;
    glGetShaderiv(program->getVertexShader(), GL_COMPILE_STATUS, &compiled);
    EXPECT_EQ(compiled, GL_TRUE);
    GLint attached = -1;
    glGetProgramiv(program->getProgram(), GL_ATTACHED_SHADERS, &attached);
    // Shaders are attached only once both have compiled, so a bad fragment shader leaves the good
    // vertex shader unattached.
    EXPECT_EQ(attached, 0);
    program->release();
}

TEST_F(GLProgramTest, AProgramThatDoesNotLinkFailsWithItsInfoLogAndHasNoUniforms) {
    // The fragment shader reads a varying the vertex shader never declares.
    const char* vertex = "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n";
    const char* fragment = "varying vec4 v_missing;\nvoid main() { gl_FragColor = v_missing; }\n";
    LogCapture capture;
    GLProgram* program = new GLProgram();
    program->setDebugName("unlinkable");
    // Each shader is valid by itself, so this step succeeds and the mismatch shows up only in
    // link. The varying has no precision of its own and relies on the line put in front of the
    // source.
    ASSERT_TRUE(program->initWithByteArrays(vertex, fragment));
    EXPECT_FALSE(program->link());
    EXPECT_TRUE(capture.sawLineContaining("shader: link of 'unlinkable' failed: "));
    EXPECT_TRUE(program->getVertexAttribs().empty());
    program->updateUniforms(); // must not touch GL with an unlinked program
    // Without a successful link the slot reads -1, which GL ignores as a uniform location.
    EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), -1);
    program->release();
}

TEST_F(GLProgramTest, CreatesFromFilesAndTreatsAMissingFileAsAFailure) {
    TempShaderFiles files;
    std::string vertex = files.write("plain.vsh", kPlainVertexSource);
    std::string fragment = files.write("plain.fsh", kPlainFragmentSource);
    std::string empty = files.write("empty.fsh", "");

    GLProgram* program = GLProgram::createWithFilenames(vertex, fragment);
    ASSERT_NE(program, nullptr);
    EXPECT_NE(program->getVertexAttrib("a_position"), nullptr);

    // The last column is a part of the log line that tells the causes apart, with the file name
    // included where the file is missing.
    struct Row {
        const char* name;
        std::string vertex;
        std::string fragment;
        const char* logged;
    };
    const Row rows[] = {
        {"missing fragment file", vertex, files.pathOf("nowhere.fsh"), "nowhere.fsh' not found"},
        {"missing vertex file", files.pathOf("nowhere.vsh"), fragment, "nowhere.vsh' not found"},
        {"empty fragment file", vertex, empty, "cannot be read or is empty"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture capture;
        EXPECT_EQ(GLProgram::createWithFilenames(row.vertex, row.fragment), nullptr);
        std::vector<std::string> lines = capture.takeLines();
        // A single line for each row: the missing or empty file is reported once, and no compile
        // error follows it.
        ASSERT_EQ(lines.size(), 1u);
        // Matches at position 0 only, so the line has to begin with this text.
        EXPECT_EQ(lines[0].rfind("shader: file '", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(row.logged), std::string::npos) << lines[0];
    }
}

// The program remembers the bytes last sent for each location and skips a call that would repeat
// them. The test makes the skipping visible by changing GL directly.
TEST_F(GLProgramTest, SendsAUniformOnlyWhenItsBytesChange) {
    GLProgram* program = buildProgram(kRichVertexSource, kRichFragmentSource, "rich");
    ASSERT_NE(program, nullptr);
    program->use();
    GLuint name = program->getProgram();
    GLint gain = program->getUniform("u_gain")->location;

    program->setUniformLocationWith1f(gain, 0.5f);
    EXPECT_EQ(uniformFloats(name, gain, 1)[0], 0.5f);
    // GL now holds 2.0 while the program still remembers 0.5. If the next call leaves the 2.0
    // alone, it was skipped.
    glUniform1f(gain, 2.0f); // behind the cache's back
    program->setUniformLocationWith1f(gain, 0.5f);
    EXPECT_EQ(uniformFloats(name, gain, 1)[0], 2.0f) << "a repeated value must not be sent";
    program->setUniformLocationWith1f(gain, 0.25f);
    EXPECT_EQ(uniformFloats(name, gain, 1)[0], 0.25f);

    // A longer array at the same location grows the cached bytes and is sent; its first element alone,
    // unchanged, is not.
    GLint offsets = program->getUniform("u_offsets")->location;
    const float one[4] = {1, 2, 3, 4};
    const float two[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    program->setUniformLocationWith4fv(offsets, one, 1);
    // The first array was 16 bytes and this one is 32. The first 16 agree, but the longer length
    // counts as a change.
    EXPECT_TRUE(program->updateUniformLocation(offsets, two, sizeof(two)));
    EXPECT_FALSE(program->updateUniformLocation(offsets, two, sizeof(two)));
    // A shorter value is compared with as many remembered bytes as it has, and those 16 are the
    // same.
    EXPECT_FALSE(program->updateUniformLocation(offsets, one, sizeof(one)));

    const float zero = 0.0f;
    const float negativeZero = -0.0f;
    // The last value sent was 0.25, so zero is a change.
    EXPECT_TRUE(program->updateUniformLocation(gain, &zero, sizeof(zero)));
    // 0.0f == -0.0f is true for floats, but the sign bit differs, so a comparison of bytes reports
    // a change.
    EXPECT_TRUE(program->updateUniformLocation(gain, &negativeZero, sizeof(negativeZero)))
        << "the comparison is on bytes";

    EXPECT_FALSE(program->updateUniformLocation(-1, &zero, sizeof(zero)));
    // Asked twice to show that the answer for -1 is the same the second time, with nothing
    // remembered in between.
    EXPECT_FALSE(program->updateUniformLocation(-1, &zero, sizeof(zero))) << "-1 is never cached";
    program->setUniformLocationWith4f(-1, 1, 2, 3, 4); // never sent: no GL error
    program->release();
}

TEST_F(GLProgramTest, SendsTheBuiltInsTheProgramUses) {
    GLProgram* program = buildProgram(kRichVertexSource, kRichFragmentSource, "rich");
    ASSERT_NE(program, nullptr);
    program->use();
    Mat4 projection;
    Mat4::createOrthographicOffCenter(0, 64, 0, 64, -1, 1, &projection);
    Mat4 modelView;
    Mat4::createScale(2.0f, 2.0f, 2.0f, &modelView);
    // Element 12 is the x translation, as matrices are stored by column. It has to show up in the
    // combined matrix and stay out of the normal matrix.
    modelView.m[12] = 5.0f;
    program->setUniformsForBuiltins(projection, modelView, 4.0f);

    GLuint name = program->getProgram();
    std::vector<float> mvp =
        uniformFloats(name, program->getBuiltInUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), 16);
    // The model-view stands on the right, so it is applied to a vertex first. The reverse order
    // would give other numbers because of the translation.
    Mat4 expected = projection * modelView;
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(mvp[size_t(i)], expected.m[i]) << "element " << i;
    }
    // Inverse transpose of a uniform scale by 2: 0.5 on the diagonal, translation ignored.
    std::vector<float> normal =
        uniformFloats(name, program->getBuiltInUniformLocation(GLProgram::UNIFORM_NORMAL_MATRIX), 9);
    const float expectedNormal[9] = {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f};
    for (int i = 0; i < 9; ++i) {
        EXPECT_FLOAT_EQ(normal[size_t(i)], expectedNormal[i]) << "element " << i;
    }
    std::vector<float> time =
        uniformFloats(name, program->getBuiltInUniformLocation(GLProgram::UNIFORM_TIME), 4);
    // For a time t the four values are t/10, t, 2t and 4t, which for 4 seconds gives 0.4, 4, 8 and
    // 16.
    EXPECT_EQ(time, (std::vector<float>{0.4f, 4.0f, 8.0f, 16.0f}));
    program->release();
}

TEST_F(GLProgramTest, TakesTheProjectionAndModelViewFromTheDirectorsMatrixStacks) {
    GLProgram* program = buildProgram(kRichVertexSource, kRichFragmentSource, "rich");
    ASSERT_NE(program, nullptr);
    program->use();
    Director* director = Director::getInstance();
    Mat4 projection;
    Mat4::createOrthographicOffCenter(0, 64, 0, 64, -1, 1, &projection);
    // The projection comes from this stack in both rows. What differs is whether the model-view is
    // passed in or taken from its own stack.
    director->loadMatrix(MatrixStackType::Projection, projection);
    Mat4 stackModelView;
    Mat4::createTranslation(3.0f, 4.0f, 0.0f, &stackModelView);
    director->loadMatrix(MatrixStackType::ModelView, stackModelView);
    Mat4 givenModelView;
    // A scale, where the stack holds a translation, so using the wrong one of the two changes the
    // result.
    Mat4::createScale(2.0f, 3.0f, 1.0f, &givenModelView);

    struct Row {
        const char* name;
        bool passesModelView;
        Mat4 expected;
    };
    const Row rows[] = {
        {"given model-view", true, projection * givenModelView},
        {"top of the model-view stack", false, projection * stackModelView},
    };
    const GLint location = program->getBuiltInUniformLocation(GLProgram::UNIFORM_MVP_MATRIX);
    // The stack row runs second on the same program, so it also shows that the matrix sent by the
    // first row gets replaced.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.passesModelView) {
            program->setUniformsForBuiltins(givenModelView);
        } else {
            program->setUniformsForBuiltins();
        }
        std::vector<float> mvp = uniformFloats(program->getProgram(), location, 16);
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(mvp[size_t(i)], row.expected.m[i]) << "element " << i;
        }
    }
    // The Director is shared, so the matrices loaded here must not stay for later tests.
    director->resetMatrixStack();
    program->release();
}

// The header declares the built-ins in this program as well, but the plain sources use none of
// them, so the linker drops them.
TEST_F(GLProgramTest, AProgramWithoutBuiltInsHasNoFlags) {
    GLProgram* program = buildProgram(kPlainVertexSource, kPlainFragmentSource, "plain");
    ASSERT_NE(program, nullptr);
    GLProgram::BuiltInFlags flags = program->getBuiltInFlags();
    EXPECT_FALSE(flags.usesTime || flags.usesNormal || flags.usesMVP || flags.usesMV || flags.usesP ||
                 flags.usesRandom);
    // Walks through the slots by number. The same number indexes the table of names, which
    // supplies the failure message.
    for (int slot = 0; slot < GLProgram::UNIFORM_MAX; ++slot) {
        EXPECT_EQ(program->getBuiltInUniformLocation(slot), -1) << GLProgram::kBuiltInUniformNames[slot];
    }
    program->release();
}

TEST_F(GLProgramTest, ResetForgetsTheGlObjectsAndTheSameObjectRebuilds) {
    GLProgram* program = buildProgram(kRichVertexSource, kRichFragmentSource, "rich");
    ASSERT_NE(program, nullptr);
    // Saved because reset drops the name without deleting the GL program, and the test needs it to
    // clean up.
    GLuint oldName = program->getProgram();
    program->use();
    GLint gain = program->getUniform("u_gain")->location;
    program->setUniformLocationWith1f(gain, 0.5f);

    program->reset();
    EXPECT_EQ(program->getProgram(), 0u);
    // After a reset the slots read 0 and not -1, so they say nothing about which built-ins exist
    // until updateUniforms has run again.
    EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), 0);
    // Our context is still alive, unlike after a real loss: delete what reset forgot.
    GLStateCache::deleteProgram(oldName);

    // The same steps as for a new object, in the same order: compile, link, then look up the
    // uniforms.
    ASSERT_TRUE(program->initWithByteArrays(kRichVertexSource, kRichFragmentSource));
    ASSERT_TRUE(program->link());
    program->updateUniforms();
    EXPECT_NE(program->getBuiltInUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), -1);
    program->use();
    // Looked up again because the linker may choose other locations for the new program.
    gain = program->getUniform("u_gain")->location;
    // The same value as before the reset, on purpose. Had the remembered bytes survived, the call
    // would be skipped and the new program would still hold the 0 it got at link time.
    program->setUniformLocationWith1f(gain, 0.5f);
    EXPECT_EQ(uniformFloats(program->getProgram(), gain, 1)[0], 0.5f) << "the value cache was emptied";
    program->release();
}

TEST_F(GLProgramTest, DescribesItselfWithItsGlNames) {
    GLProgram program;
    char expected[128];
    // The address is printed in upper-case hex with at least eight digits. The three names are 0
    // because nothing has been compiled or linked yet.
    std::snprintf(expected, sizeof(expected),
                  "<GLProgram = %08zX | Program = 0, VertexShader = 0, FragmentShader = 0>",
                  reinterpret_cast<size_t>(&program));
    EXPECT_EQ(program.getDescription(), expected);
}

} // namespace tessel::test
