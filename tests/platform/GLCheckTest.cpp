/*
 * Runs TS_GL_CHECK against a live GL context, then looks at two things: the captured log lines and
 * the error still pending in GL. A failed call is expected to log one line and clear the error, or
 * to do neither when TESSEL_NO_ASSERTS is defined. The table of names needs no context and so runs
 * without the fixture.
 */
#include "platform/GLCheck.h"

#include "support/GlTestContext.h"
#include "support/LogCapture.h"

namespace tessel::test {

class GLCheckTest : public GlTest {};

TEST_F(GLCheckTest, NamesTheCallAndTheErrorOfAFailedCall) {
    LogCapture capture;
    // A negative width is GL_INVALID_VALUE in every ES 2.0 implementation.
    TS_GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, -1, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
    auto lines = capture.takeLines();
#if defined(TESSEL_NO_ASSERTS)
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE))
        << "the check must leave the error alone when compiled out";
#else
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix and leaves the source line number open.
    EXPECT_EQ(lines[0].rfind("glTexImage2D: GL_INVALID_VALUE (GLCheckTest.cpp:", 0), 0u) << lines[0];
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the check must consume the errors it reports";
#endif
}

TEST_F(GLCheckTest, StaysQuietAfterACallThatSucceeds) {
    LogCapture capture;
    TS_GL_CHECK(glClearColor(0.0f, 0.0f, 0.0f, 1.0f));
    TS_GL_CHECK(glClear(GL_COLOR_BUFFER_BIT));
    EXPECT_TRUE(capture.takeLines().empty());
}

TEST(GLCheck, NamesEveryEs2Error) {
    const struct {
        GLenum error;
        const char* name;
    } rows[] = {
        {GL_NO_ERROR, "GL_NO_ERROR"},
        {GL_INVALID_ENUM, "GL_INVALID_ENUM"},
        {GL_INVALID_VALUE, "GL_INVALID_VALUE"},
        {GL_INVALID_OPERATION, "GL_INVALID_OPERATION"},
        {GL_OUT_OF_MEMORY, "GL_OUT_OF_MEMORY"},
        {GL_INVALID_FRAMEBUFFER_OPERATION, "GL_INVALID_FRAMEBUFFER_OPERATION"},
        {0x0503, "unknown GL error"}, // GL_STACK_OVERFLOW exists in desktop GL only
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(glErrorName(row.error), row.name);
    }
}

} // namespace tessel::test
