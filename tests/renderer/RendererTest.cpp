#include "RendererTest.h"

#include "base/Configuration.h"
#include "base/Director.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"

namespace tessel::test {

const char* const kPlainVertexSource = R"(
attribute vec4 a_position;
void main() { gl_Position = a_position; }
)";

const char* const kPlainFragmentSource = R"(
void main() { gl_FragColor = vec4(1.0); }
)";

void RendererTest::SetUpTestSuite() {
    // Made before any test starts, so the tests' leak checks do not count the singletons. The director
    // holds the matrix stacks that the state cache resets and the programs read; it lives on.
    Director::getInstance();
    // Each test makes and drops its own default state block (the director made one at its init).
    RenderState::finalize();
    if (GlTestContext::get() != nullptr) {
        Configuration::getInstance()->gatherGPUInfo();
    }
}

void RendererTest::TearDownTestSuite() {
    Configuration::destroyInstance();
}

void RendererTest::SetUp() {
    GlTest::SetUp();
    if (HasFatalFailure()) {
        return;
    }
    // GL as the default state block describes it (the director sets these up at start-up).
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LESS);
    GLExtensions::bindVertexArray(0);
    for (GLuint i = 0; i < GLuint(GLStateCache::kMaxVertexAttribs); ++i) {
        glDisableVertexAttribArray(i);
    }
    glUseProgram(0);

    // The cache keeps the active unit through an invalidation: bring it and GL to unit 0 together.
    GLStateCache::invalidateStateCache();
    glActiveTexture(GL_TEXTURE0);
    GLStateCache::bindTexture2DN(0, 0);
    RenderState::initialize();
}

void RendererTest::TearDown() {
    RenderState::finalize();
    GlTest::TearDown();
}

GLint glInteger(GLenum name) {
    GLint value = -12345;
    glGetIntegerv(name, &value);
    return value;
}

bool glEnabled(GLenum capability) {
    return glIsEnabled(capability) == GL_TRUE;
}

GLProgram* buildProgram(const char* vertexSource, const char* fragmentSource, const char* debugName) {
    auto* program = new GLProgram();
    program->setDebugName(debugName);
    if (!program->initWithByteArrays(vertexSource, fragmentSource) || !program->link()) {
        program->release();
        return nullptr;
    }
    program->updateUniforms();
    return program;
}

} // namespace tessel::test
