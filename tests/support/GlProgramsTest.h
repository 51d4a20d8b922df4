// Fixture for tests that draw through the engine's built-in programs on the shared headless context.
#pragma once

#include "support/GlTestContext.h"

namespace tessel::test {

/// The director, the GPU survey and the built-in programs made once for the suite, before any test's
/// leak count starts; every test starts with no program, no vertex array and the state cache in step
/// with GL.
class GlProgramsTest : public GlTest {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
};

} // namespace tessel::test
