/*
 * Checks the host factory and the headless EGL host: lookup by name, drawing into an off-screen
 * surface with real GL calls, and refusal of an empty size. The refusal tests also look for the
 * logged reason, which they catch with a LogCapture made before the refused call.
 */
#include "platform/linux/EglHeadlessHost.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace tessel {
namespace {

TEST(GLSurfaceHostFactory, MakesEachHostByItsNameAndRefusesUnknownNames) {
    for (HostKind kind : {HostKind::SdlWindow, HostKind::EglHeadless}) {
        const char* name = getGLSurfaceHostName(kind);
        SCOPED_TRACE(name);
        auto host = createGLSurfaceHost(name);
        ASSERT_NE(host, nullptr);
        EXPECT_STREQ(host->getName(), name);
    }
    test::LogCapture capture;
    EXPECT_EQ(createGLSurfaceHost("x11-magic"), nullptr);
    EXPECT_TRUE(capture.sawLineContaining("host: no GL surface host named 'x11-magic'"));
}

TEST(EglHeadlessHost, DrawsIntoASurfaceOfTheGivenSizeAndReadsItBack) {
    auto host = createGLSurfaceHost("egl-headless");
    GLSurfaceConfig config;
    config.widthInPoints = 16;
    config.heightInPoints = 8;
    ASSERT_TRUE(host->create(config));
    EXPECT_EQ(host->getWidthInPixels(), 16);
    EXPECT_EQ(host->getHeightInPixels(), 8);
    EXPECT_EQ(host->getContentScaleFactor(), 1.0f);

    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(host->swapBuffers());
    unsigned char pixel[4] = {};
    // (15, 7) is the last pixel of a 16 x 8 surface, so a surface made too small would not give
    // the clear colour here.
    glReadPixels(15, 7, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[3], 255);
    EXPECT_TRUE(host->pollEvents(nullptr));
    // GL keeps an error flag until it is read, so this one check covers the calls above too.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(EglHeadlessHost, RefusesAnEmptySurface) {
    test::LogCapture capture;
    auto host = createGLSurfaceHost("egl-headless");
    GLSurfaceConfig config;
    // Only the width is changed; the 960 in the expected message is the config's default height.
    config.widthInPoints = 0;
    EXPECT_FALSE(host->create(config));
    EXPECT_TRUE(capture.sawLineContaining("host: egl-headless surface of 0x960 points refused"));
}

} // namespace
} // namespace tessel
