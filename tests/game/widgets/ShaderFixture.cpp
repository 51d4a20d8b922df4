/*
 * Gives every shader test its own copy of the bundle's shader files and empties the effect cache
 * afterwards. A test can therefore delete a shader without touching the bundle, and the next test
 * compiles again from fresh copies.
 */
#include "ShaderFixture.h"

#include <filesystem>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "widgets/QxProgramMgr.h"

namespace tessel::test {

void ShaderFixture::SetUp() {
    WidgetSceneTest::SetUp();
    // A fatal assertion in the base SetUp() only returns from that function, so without this check
    // the copying would go on with a half-prepared fixture.
    if (HasFatalFailure()) {
        return;
    }
    const std::filesystem::path bundleShaders = std::filesystem::path(TESSEL_BUNDLE_DIR) / "shader";
    std::filesystem::create_directories(folder.path() / "shader");
    for (const auto& entry : std::filesystem::directory_iterator(bundleShaders)) {
        std::filesystem::copy_file(entry.path(), folder.path() / "shader" / entry.path().filename());
    }
}

void ShaderFixture::TearDown() {
    // The cached effect programs go with the test, as the texture cache does.
    for (const char* name :
         {kShaderBlur, kShaderGradualAlpha, kShaderGradualShow, kShaderGradualDisshow, kShaderGlow}) {
        GLProgramCache::getInstance()->addGLProgram(nullptr, name);
    }
    WidgetSceneTest::TearDown();
}

float ShaderFixture::uniformFloat(GLProgramState* state, const char* name) {
    GLProgram* program = state->getGLProgram();
    const Uniform* uniform = program->getUniform(name);
    EXPECT_NE(uniform, nullptr) << name;
    if (uniform == nullptr) {
        return -1.0f;
    }
    // glGetUniformfv reads what the program holds, so the state's values must be uploaded first,
    // with the program in use.
    GLStateCache::useProgram(program->getProgram());
    state->applyUniforms();
    GLfloat value = -1.0f;
    glGetUniformfv(program->getProgram(), uniform->location, &value);
    return value;
}

} // namespace tessel::test
