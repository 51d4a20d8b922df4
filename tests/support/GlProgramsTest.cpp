#include "support/GlProgramsTest.h"

#include <GLES2/gl2.h>

#include "base/Configuration.h"
#include "base/Director.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"

namespace tessel::test {

void GlProgramsTest::SetUpTestSuite() {
    // The director (which the state cache's reset reaches) lives for the process; the programs for the
    // suite.
    Director::getInstance();
    if (GlTestContext::get() != nullptr) {
        Configuration::getInstance()->gatherGPUInfo();
        GLProgramCache::getInstance();
    }
}

void GlProgramsTest::TearDownTestSuite() {
    if (GlTestContext::get() != nullptr) {
        GLProgramCache::destroyInstance();
    }
}

void GlProgramsTest::SetUp() {
    GlTest::SetUp();
    if (HasFatalFailure()) {
        return;
    }
    GLExtensions::bindVertexArray(0);
    glUseProgram(0);
    GLStateCache::invalidateStateCache();
}

} // namespace tessel::test
