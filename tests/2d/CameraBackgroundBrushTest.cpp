/*
 * Checks the depth and sky box brushes on a real GL context, by reading back pixels and asking GL
 * for its state. OpenGL ES 2.0 cannot read depth values back, so the depth test draws a quad
 * before and after the brush and judges the buffer by whether the quad shows. The sky box test
 * draws nothing: it follows the names of the vertex and index buffers from creation through a
 * rebuild to the last release. GL state carries over from one step to the next, so the order of
 * the calls matters in both.
 */
#include "2d/CameraBackgroundBrush.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "base/Director.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "support/GlProgramsTest.h"
#include "support/GlTestContext.h"

namespace tessel {
namespace {

using test::GlTestContext;
using test::RgbaPixels;

// Packed with red in the highest byte and alpha in the lowest.
constexpr uint32_t kFillRed = 0xFF0000FFu;
constexpr uint32_t kFillGreen = 0x00FF00FFu;

// The brushes on the shared headless context, with the built-in programs in place.
class CameraBackgroundBrushTest : public test::GlProgramsTest {
protected:
    // A green full-window quad at clip depth 0.5 (window depth 0.75), depth-tested with GL_LESS and
    // not writing depth: it shows only where the depth buffer holds more than 0.75.
    void drawGreenProbe() {
        static const char* const kVertex =
            "attribute vec4 a_position; void main() { gl_Position = a_position; }";
        static const char* const kFragment = "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }";
        // Built on the first call and reused by later ones in the same test.
        if (!_probe) {
            _probe = new GLProgram();
            ASSERT_TRUE(_probe->initWithByteArrays(kVertex, kFragment));
            ASSERT_TRUE(_probe->link());
            _probe->updateUniforms();
        }
        static const float kQuad[] = {-1, -1, 0.5f, 1, -1, 0.5f, -1, 1, 0.5f, 1, 1, 0.5f};
        _probe->use();
        // These settings stay in force after the call, so a test that needs other depth state must
        // set it after the probe. Depth writes are off so that probing does not alter the buffer
        // under test.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_FALSE);
        GLStateCache::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
        // Passes the address of the array itself, which GL accepts as vertex data only while no
        // buffer is bound to GL_ARRAY_BUFFER. Three floats feed a vec4; GL fills in w as 1, so the
        // depth of 0.5 is not changed by the perspective divide.
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, kQuad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    void TearDown() override {
        // Null if the test never drew the probe. It is released before the base teardown takes
        // down its own part.
        if (_probe) {
            _probe->release();
        }
        GlProgramsTest::TearDown();
    }
    static RgbaPixels window() {
        return test::readPixels(0, 0, GlTestContext::kWidthInPixels, GlTestContext::kHeightInPixels);
    }
    static RgbaPixels filled(uint32_t rgba) {
        return RgbaPixels::filled(GlTestContext::kWidthInPixels, GlTestContext::kHeightInPixels, rgba);
    }

private:
    GLProgram* _probe = nullptr;
};

TEST_F(CameraBackgroundBrushTest, TheDepthBrushResetsDepthOnlyAndRestoresTheDepthStateItFound) {
    // The rows differ in all three settings, so a brush that left behind fixed values instead of
    // the ones it found would fail at least one row.
    const struct {
        const char* name;
        bool depthTest;
        GLenum depthFunction;
        bool depthWrite;
    } rows[] = {
        {"depth test on, writes off", true, GL_LEQUAL, false},
        {"depth test off, writes on", false, GL_GREATER, true},
    };
    CameraBackgroundDepthBrush* brush = CameraBackgroundBrush::createDepthBrush(1.0f);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Red everywhere and a depth buffer at 0: the probe cannot pass.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // glClear obeys the write masks, and the probe of the previous row left depth writes off.
        // Without this line the second row would keep its old depth values.
        glDepthMask(GL_TRUE);
        glClearColor(1, 0, 0, 1);
        glClearDepthf(0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawGreenProbe();
        // Shows that the probe is hidden beforehand, as 0.75 is not less than 0. Only then does a
        // green window later on prove that the brush changed the depth.
        ASSERT_TRUE(test::pixelsMatch(window(), filled(kFillRed), 0));

        if (row.depthTest) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthFunc(row.depthFunction);
        glDepthMask(row.depthWrite ? GL_TRUE : GL_FALSE);

        brush->drawBackground(nullptr);

        // Colour untouched, the state as it was.
        EXPECT_TRUE(test::pixelsMatch(window(), filled(kFillRed), 0));
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, row.depthTest);
        GLint function = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &function);
        EXPECT_EQ(static_cast<GLenum>(function), row.depthFunction);
        GLboolean writeMask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &writeMask);
        EXPECT_EQ(writeMask == GL_TRUE, row.depthWrite);
        GLboolean colorMask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        // All channels were opened at the start of the row. The brush may close them while it
        // draws, but has to open them again, or the next probe could not turn the window green.
        EXPECT_TRUE(colorMask[0] && colorMask[1] && colorMask[2] && colorMask[3]);

        // The depth buffer now holds 1 everywhere: the probe passes.
        drawGreenProbe();
        EXPECT_TRUE(test::pixelsMatch(window(), filled(kFillGreen), 0));
    }
}

TEST_F(CameraBackgroundBrushTest, TheSkyBoxBrushOwnsItsCubeBuffers) {
    CameraBackgroundSkyBoxBrush* brush = CameraBackgroundSkyBoxBrush::create();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->getBrushType(), CameraBackgroundBrush::BrushType::SKYBOX);
    // This reference carries the brush past endFrame and makes the release at the end the last
    // one.
    brush->retain();
    endFrame();
    const GLuint vertexBuffer = brush->getVertexBuffer();
    const GLuint indexBuffer = brush->getIndexBuffer();
    ASSERT_NE(vertexBuffer, 0u);
    ASSERT_NE(indexBuffer, 0u);
    // glIsBuffer is true only for a name that has been bound at least once, so this asks for more
    // than a generated name.
    EXPECT_TRUE(glIsBuffer(vertexBuffer));

    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, static_cast<GLint>(sizeof(CameraBackgroundSkyBoxBrush::kCubeVertices)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // 6 faces of 2 triangles with 3 corners are 36 indices. The size is in bytes, so each index
    // takes one byte.
    EXPECT_EQ(size, 36);
    // Unbound again so that later draws from client memory do not read their pointers as offsets
    // into these buffers.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // A vertex array is expected exactly where the extension exists, so the check holds on drivers
    // with and without it.
    EXPECT_EQ(brush->getVertexArray() != 0, GLExtensions::hasVertexArrayObject());

    // Building again replaces the buffers; destruction deletes them.
    brush->initBuffer();
    // The name is read again after the rebuild and kept in a local, because the brush can no
    // longer be asked once it is released.
    const GLuint rebuilt = brush->getVertexBuffer();
    EXPECT_TRUE(glIsBuffer(rebuilt));
    brush->release();
    EXPECT_FALSE(glIsBuffer(rebuilt));
}

} // namespace
} // namespace tessel
