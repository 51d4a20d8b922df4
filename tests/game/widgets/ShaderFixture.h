// The widget fixture with the bundle's game shaders and their textures copied under the resource
// folder, and a reading of a program state's float uniform back from GL.
#pragma once

#include <string>

#include "WidgetSceneTest.h"

namespace tessel {
class GLProgramState;
}

namespace tessel::test {

class ShaderFixture : public WidgetSceneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// The value GL holds for the state's float uniform once the state is applied.
    static float uniformFloat(GLProgramState* state, const char* name);
};

} // namespace tessel::test
