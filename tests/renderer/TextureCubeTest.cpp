// The cube texture over PNG faces the tests write: each face sampled on the headless context through a
// tiny shader that looks along one direction, faces converted to one format, and the faces refused.
#include "renderer/TextureCube.h"

#include <GLES2/gl2.h>
#include <array>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "DrawTestSupport.h"
#include "TextureTestSupport.h"
#include "math/Vec3.h"
#include "platform/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"

namespace tessel::test {

namespace {

// The colour of the face each axis direction looks at, +X first.
constexpr std::array<uint32_t, 6> kFaceColours = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF,
                                                  0xFFFF00FF, 0x00FFFFFF, 0xFF00FFFF};
const Vec3 kFaceDirections[6] = {Vec3(1, 0, 0),  Vec3(-1, 0, 0), Vec3(0, 1, 0),
                                 Vec3(0, -1, 0), Vec3(0, 0, 1),  Vec3(0, 0, -1)};
const char* const kFaceFiles[6] = {"px.png", "nx.png", "py.png", "ny.png", "pz.png", "nz.png"};

const char* const kLookVertexSource = R"(
attribute vec4 a_position;
void main() { gl_Position = a_position; }
)";

const char* const kLookFragmentSource = R"(
precision mediump float;
uniform samplerCube u_cube;
uniform vec3 u_direction;
void main() { gl_FragColor = textureCube(u_cube, u_direction); }
)";

// A size x size face of one colour (0xRRGGBBAA) with the given channels: 1 grey, 3 RGB, 4 RGBA.
bool writeFace(const std::string& path, int size, uint32_t rgba, int channels) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < size * size; ++i) {
        const uint8_t rgbaBytes[4] = {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8),
                                      uint8_t(rgba)};
        pixels.insert(pixels.end(), rgbaBytes, rgbaBytes + (channels == 1 ? 1 : channels));
    }
    return writePngFile(path, size, size, pixels, static_cast<PngChannels>(channels));
}

} // namespace

class TextureCubeTest : public DrawTest {
protected:
    static void SetUpTestSuite() {
        DrawTest::SetUpTestSuite();
        FileUtils::getInstance();
    }
    void SetUp() override {
        DrawTest::SetUp();
        _program = buildProgram(kLookVertexSource, kLookFragmentSource, "look into the cube");
        ASSERT_NE(_program, nullptr);
    }
    void TearDown() override {
        GLStateCache::useProgram(0);
        if (_program != nullptr) {
            _program->release();
        }
        DrawTest::TearDown();
    }

    // Writes the six faces (+X first) of `size` with the given channels per face.
    void writeFaces(int size, const std::array<int, 6>& channels,
                    const std::array<uint32_t, 6>& colours = kFaceColours) {
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(
                writeFace(_folder.file(kFaceFiles[i]), size, colours[size_t(i)], channels[size_t(i)]));
        }
    }
    TextureCube* makeCube() {
        return TextureCube::create(_folder.file(kFaceFiles[0]), _folder.file(kFaceFiles[1]),
                                   _folder.file(kFaceFiles[2]), _folder.file(kFaceFiles[3]),
                                   _folder.file(kFaceFiles[4]), _folder.file(kFaceFiles[5]));
    }
    // The colour seen looking from the cube's centre along `direction`, as 0xRRGGBBAA.
    uint32_t look(const TextureCube* cube, const Vec3& direction) {
        GLStateCache::useProgram(_program->getProgram());
        GLStateCache::bindTextureN(0, cube->getName(), GL_TEXTURE_CUBE_MAP);
        glUniform1i(glGetUniformLocation(_program->getProgram(), "u_cube"), 0);
        glUniform3f(glGetUniformLocation(_program->getProgram(), "u_direction"), direction.x, direction.y,
                    direction.z);
        glDisable(GL_DEPTH_TEST);
        const GLfloat square[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        GLStateCache::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, square);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        GLStateCache::enableVertexAttribs(0);
        GLStateCache::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
        return pixelAt(32, 32);
    }

    ScratchFolder _folder{"texturecube"};
    GLProgram* _program = nullptr;
};

TEST_F(TextureCubeTest, EachDirectionSamplesItsFaceInArgumentOrder) {
    struct Row {
        const char* name;
        int size;
        std::array<int, 6> channels;
        std::array<uint32_t, 6> expected;
    };
    const Row rows[] = {
        {"RGBA faces", 4, {4, 4, 4, 4, 4, 4}, kFaceColours},
        // 3 x 3 RGB rows are 9 bytes: uploaded right only with byte alignment.
        {"RGB faces of an odd size", 3, {3, 3, 3, 3, 3, 3}, kFaceColours},
        {"one face with alpha: all go up as RGBA", 2, {3, 3, 3, 3, 4, 3}, kFaceColours},
        // Grey 0xFF0000FF is written as its red byte, 255: it comes back white.
        {"a grey face converted",
         2,
         {1, 3, 3, 3, 3, 3},
         {0xFFFFFFFF, 0x00FF00FF, 0x0000FFFF, 0xFFFF00FF, 0x00FFFFFF, 0xFF00FFFF}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFaces(row.size, row.channels);
        if (HasFatalFailure()) {
            return;
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
        TextureCube* cube = makeCube();
        ASSERT_NE(cube, nullptr);
        EXPECT_NE(cube->getName(), 0u);
        // Whoever holds it as a plain texture (a render state, a material) binds the same name.
        EXPECT_EQ(static_cast<Texture2D*>(cube)->getName(), cube->getName());
        EXPECT_EQ(glIsTexture(cube->getName()), GLboolean(GL_TRUE));
        EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_CUBE_MAP), 0) << "no cube map left bound on unit 0";
        EXPECT_EQ(cube->getImagePaths()[3], _folder.file("ny.png"));
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(look(cube, kFaceDirections[i]), row.expected[size_t(i)]) << "face " << i;
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        endFrame();
    }
}

TEST_F(TextureCubeTest, SetsItsParametersOnTheCubeAndUnbindsIt) {
    writeFaces(2, {4, 4, 4, 4, 4, 4});
    TextureCube* cube = makeCube();
    ASSERT_NE(cube, nullptr);
    cube->setTexParameters({GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_MIRRORED_REPEAT});
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_CUBE_MAP), 0);
    GLStateCache::bindTextureN(0, cube->getName(), GL_TEXTURE_CUBE_MAP);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_NEAREST);
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_MIRRORED_REPEAT);
    GLStateCache::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);

    // The cube map goes with the cube.
    const GLuint name = cube->getName();
    EXPECT_EQ(glIsTexture(name), GL_TRUE);
    endFrame();
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
}

TEST_F(TextureCubeTest, RefusesFacesThatCannotMakeACompleteCube) {
    struct Row {
        const char* name;
        int faceToSpoil;
        const char* contents; // written over the face when set
        int size;             // else the face is written at this size (square)
        int width;            // and this width when not square
        const char* logged;
    };
    const Row rows[] = {
        {"a missing face", 2, nullptr, 0, 0, "py.png' not found"},
        {"a face that does not decode", 3, "not a picture", 0, 0, "ny.png' does not decode"},
        {"a face of another size", 4, nullptr, 8, 8, "is 8 x 8, face +X is 4 x 4"},
        {"a face that is not square", 0, nullptr, 4, 2, "is 2 x 4; cube faces are square"},
    };
    LogCapture logs;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFaces(4, {4, 4, 4, 4, 4, 4});
        if (HasFatalFailure()) {
            return;
        }
        const std::string spoiled = _folder.file(kFaceFiles[row.faceToSpoil]);
        if (row.contents != nullptr) {
            ASSERT_TRUE(writeFileBytes(spoiled, row.contents));
        } else if (row.size == 0) {
            std::remove(spoiled.c_str());
        } else {
            std::vector<uint8_t> pixels(size_t(row.width) * size_t(row.size) * 4, 0x80);
            ASSERT_TRUE(writePngFile(spoiled, row.width, row.size, pixels, true));
        }
        logs.takeLines();
        EXPECT_EQ(makeCube(), nullptr);
        const std::vector<std::string> lines = logs.takeLines();
        bool logged = false;
        for (const std::string& line : lines) {
            logged = logged ||
                     (line.rfind("texturecube: face ", 0) == 0 && line.find(row.logged) != std::string::npos);
        }
        EXPECT_TRUE(logged) << row.logged;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

} // namespace tessel::test
