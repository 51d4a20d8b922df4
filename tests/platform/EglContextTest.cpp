/*
 * Opens headless EGL contexts and checks them by clearing their surfaces to known colours and
 * reading the pixels back. GL calls act on whichever context is current, so the results depend on
 * the order of calls: initHeadless leaves its context current, and makeCurrent switches between
 * contexts. The tests also cover swapping, buffer depths, destroying a context that is bound, and
 * a refused surface size.
 */
#include "platform/linux/EglContext.h"

#include <memory>

#include "support/GlTestContext.h"
#include "support/LogCapture.h"

namespace tessel::test {

namespace {

constexpr int kSize = 8;

// Clears the current surface to the colour and reads it all back.
RgbaPixels clearAndRead(uint32_t rgba) {
    glViewport(0, 0, kSize, kSize);
    // The colour is packed as 0xRRGGBBAA: 0x336699FF gives 51, 102, 153 and 255, or 0.2, 0.4, 0.6
    // and 1.
    glClearColor(float(rgba >> 24) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
                 float((rgba >> 8) & 0xFF) / 255.0f, float(rgba & 0xFF) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    return readPixels(0, 0, kSize, kSize);
}

} // namespace

class EglContextTest : public TesselTest {};

TEST_F(EglContextTest, ClearsTheHeadlessSurfaceToAColourAndReadsItBack) {
    EglContext context;
    ASSERT_TRUE(context.initHeadless(kSize, kSize));
    EXPECT_TRUE(context.isCurrent());
    EXPECT_EQ(context.getWidthInPixels(), kSize);
    EXPECT_EQ(context.getHeightInPixels(), kSize);

    // Channel values that survive float conversion exactly on an 8-bit surface.
    EXPECT_TRUE(pixelsMatch(clearAndRead(0x336699FF), RgbaPixels::filled(kSize, kSize, 0x336699FF), 0));
    // An alpha below 255 shows that the surface really stores alpha and does not read back as
    // opaque.
    EXPECT_TRUE(pixelsMatch(clearAndRead(0xFF000080), RgbaPixels::filled(kSize, kSize, 0xFF000080), 0));
    EXPECT_TRUE(context.swapBuffers());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(EglContextTest, ASwapLeavesOneFrameAtMostInFlightAndTheDrawingGoesOnBehindIt) {
    EglContext context;
    ASSERT_TRUE(context.initHeadless(kSize, kSize));
    EXPECT_EQ(context.getFramesInFlight(), 0);
    const uint32_t colours[] = {0x336699FF, 0xFF000080, 0x00FF00FF, 0x0000FFFF};
    for (uint32_t colour : colours) {
        // The clear is written out here because clearAndRead would wait for the drawing at each
        // step, and the swap's own limit on frames would go untested.
        glViewport(0, 0, kSize, kSize);
        glClearColor(float(colour >> 24) / 255.0f, float((colour >> 16) & 0xFF) / 255.0f,
                     float((colour >> 8) & 0xFF) / 255.0f, float(colour & 0xFF) / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(context.swapBuffers());
        EXPECT_LE(context.getFramesInFlight(), 1);
    }
    // The frame still in flight is the last one, and a read waits for it.
    EXPECT_TRUE(pixelsMatch(readPixels(0, 0, kSize, kSize), RgbaPixels::filled(kSize, kSize, 0x0000FFFF), 0));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(EglContextTest, TheSurfaceHasDepthAndStencil) {
    EglContext context;
    ASSERT_TRUE(context.initHeadless(kSize, kSize));
    GLint depthBits = 0;
    GLint stencilBits = 0;
    GLint alphaBits = 0;
    // These queries answer for the current context, so they must follow initHeadless.
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    EXPECT_EQ(depthBits, 24);
    EXPECT_EQ(stencilBits, 8);
    EXPECT_EQ(alphaBits, 8);
}

TEST_F(EglContextTest, TwoContextsInOneProcessKeepTheirOwnSurfaces) {
    auto first = std::make_unique<EglContext>();
    auto second = std::make_unique<EglContext>();
    ASSERT_TRUE(first->initHeadless(kSize, kSize));
    ASSERT_TRUE(second->initHeadless(kSize, kSize));
    EXPECT_TRUE(second->isCurrent());
    EXPECT_FALSE(first->isCurrent());

    // Blue goes to the second surface, then red to the first. Reading blue again after switching
    // back proves that the red clear did not reach it.
    clearAndRead(0x0000FFFF);
    ASSERT_TRUE(first->makeCurrent());
    clearAndRead(0xFF0000FF);
    ASSERT_TRUE(second->makeCurrent());
    EXPECT_TRUE(pixelsMatch(readPixels(0, 0, kSize, kSize), RgbaPixels::filled(kSize, kSize, 0x0000FFFF), 0));

    // Destroying one, while current, must leave the other and the shared EGL display working.
    ASSERT_TRUE(first->makeCurrent());
    first.reset();
    EXPECT_FALSE(second->isCurrent());
    // glGetString returns null when no context is current, so destroying the first must have
    // unbound it without binding the second.
    EXPECT_EQ(glGetString(GL_VERSION), nullptr) << "the destroyed context is still bound";
    ASSERT_TRUE(second->makeCurrent());
    EXPECT_TRUE(pixelsMatch(readPixels(0, 0, kSize, kSize), RgbaPixels::filled(kSize, kSize, 0x0000FFFF), 0));
    EXPECT_TRUE(pixelsMatch(clearAndRead(0x00FF00FF), RgbaPixels::filled(kSize, kSize, 0x00FF00FF), 0));
    // Released before the third context is opened, so that no other context of this test still
    // uses the display.
    second.reset();

    // When those were the display's last users it was terminated; a new context opens it again.
    EglContext third;
    ASSERT_TRUE(third.initHeadless(kSize, kSize));
    EXPECT_TRUE(pixelsMatch(clearAndRead(0xFFFFFFFF), RgbaPixels::filled(kSize, kSize, 0xFFFFFFFF), 0));
}

TEST_F(EglContextTest, RefusesAnEmptySurfaceWithALogLine) {
    LogCapture capture;
    EglContext context;
    EXPECT_FALSE(context.initHeadless(0, 16));
    EXPECT_FALSE(context.isValid());
    EXPECT_FALSE(context.makeCurrent());
    auto lines = capture.takeLines();
    // One line from initHeadless and one from makeCurrent, in that order; isValid answers without
    // logging.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("egl: headless surface of 0x16 pixels"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("egl: makeCurrent"), std::string::npos) << lines[1];
}

TEST_F(EglContextTest, FindsTheVertexArrayObjectFunctions) {
    // The lookup is static and no context is opened in this test.
    EXPECT_NE(EglContext::getProcAddress("glBindVertexArrayOES"), nullptr);
    EXPECT_NE(EglContext::getProcAddress("glGenVertexArraysOES"), nullptr);
    EXPECT_NE(EglContext::getProcAddress("glDeleteVertexArraysOES"), nullptr);
}

} // namespace tessel::test
