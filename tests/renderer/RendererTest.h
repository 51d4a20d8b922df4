// Fixture for the renderer tests: the shared GL context with the configuration surveyed, GL put in the
// state the engine assumes at start-up, and the state cache in step with it.
#pragma once

#include <GLES2/gl2.h>

#include "support/GlTestContext.h"

namespace tessel {
class GLProgram;
} // namespace tessel

namespace tessel::test {

class RendererTest : public GlTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;
};

GLint glInteger(GLenum name);
bool glEnabled(GLenum capability);

/// A program built from the two sources, linked and with its uniforms looked up; one reference, which
/// the caller releases. Null when a step fails.
GLProgram* buildProgram(const char* vertexSource, const char* fragmentSource, const char* debugName);

/// A vertex and a fragment shader that compile and link, using no built-in uniform.
extern const char* const kPlainVertexSource;
extern const char* const kPlainFragmentSource;

} // namespace tessel::test
