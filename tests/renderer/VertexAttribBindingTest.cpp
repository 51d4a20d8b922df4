// Vertex attribute bindings of mesh parts to program states: the shared cache, the attribute offsets
// of a mesh layout, and a draw through the binding.
#include "renderer/VertexAttribBinding.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "3d/MeshIndexData.h"
#include "3d/MeshVertexData.h"
#include "DrawTestSupport.h"
#include "base/Macros.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

namespace tessel::test {

namespace {

bool isCached(const VertexAttribBinding* binding) {
    const auto& cache = VertexAttribBinding::getBindingCache();
    return std::find(cache.begin(), cache.end(), binding) != cache.end();
}

} // namespace

class VertexAttribBindingTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        _program = buildProgram(kMeshVertexSource, kMeshFragmentSource, "mesh");
        ASSERT_NE(_program, nullptr);
    }
    void TearDown() override {
        TS_SAFE_RELEASE(_program);
        GLStateCache::useProgram(0);
        DrawTest::TearDown();
    }
    GLProgram* _program = nullptr;
};

TEST_F(VertexAttribBindingTest, SharesOneBindingPerMeshPartAndProgramStateWhileItLives) {
    SquareMesh mesh = makeSquareMesh(0, 0, 8, 0, Vec2(1, 0), false);
    GLProgramState* state = GLProgramState::create(_program);
    GLProgramState* otherState = GLProgramState::create(_program);

    VertexAttribBinding* binding = VertexAttribBinding::create(mesh.indexData, state);
    ASSERT_NE(binding, nullptr);
    // The same pair gives the same pointer, so the three successful create calls make two
    // bindings, one for each program state. That is where the 2 in the cache size check comes
    // from.
    EXPECT_EQ(VertexAttribBinding::create(mesh.indexData, state), binding);
    VertexAttribBinding* other = VertexAttribBinding::create(mesh.indexData, otherState);
    EXPECT_NE(other, binding);
    EXPECT_TRUE(isCached(binding));
    EXPECT_TRUE(isCached(other));
    EXPECT_EQ(VertexAttribBinding::create(nullptr, state), nullptr);
    EXPECT_EQ(VertexAttribBinding::create(mesh.indexData, nullptr), nullptr);

    // The size is read while both bindings live, and the check compares against it rather than
    // against 0, so entries that other code put in the cache do not matter.
    const size_t cachedBefore = VertexAttribBinding::getBindingCache().size();
    endFrame();
    EXPECT_EQ(VertexAttribBinding::getBindingCache().size(), cachedBefore - 2) << "released bindings leave";
}

TEST_F(VertexAttribBindingTest, PointsEachAttributePastTheOnesTheProgramDoesNotRead) {
    // Position, then a normal and a float of unknown semantic the program lacks, then the texture
    // coordinate (1, 0): red when read at its offset, green if read from the normal's bytes.
    SquareMesh mesh = makeSquareMesh(0, 0, 32, 0, Vec2(1, 0), true);
    GLProgramState* state = GLProgramState::create(_program);
    VertexAttribBinding* binding = VertexAttribBinding::create(mesh.indexData, state);
    ASSERT_NE(binding, nullptr);
    // One bit per attribute location. The normal and the unknown float are in the mesh but not in
    // the program, so they must set no bit.
    EXPECT_EQ(binding->getVertexAttribsFlags(),
              (1u << GLProgram::VERTEX_ATTRIB_POSITION) | (1u << GLProgram::VERTEX_ATTRIB_TEX_COORD));
    const VertexAttribValue* texCoord = binding->getVertexAttribValue(GLProgram::kAttributeNameTexCoord);
    ASSERT_NE(texCoord, nullptr);
    // Position 12 bytes, normal 12 and the float 4 put the texture coordinate at 28; its own 8
    // bytes make the stride 36. Skipping the unread attributes without counting their bytes would
    // give 12.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(texCoord->getPointer()), 28u);
    EXPECT_EQ(texCoord->getStride(), 36);
    EXPECT_EQ(binding->getVertexAttribValue(GLProgram::kAttributeNameNormal), nullptr);

    // Depth test and culling are off so that the pixels depend on the attributes and not on the
    // square's depth or winding.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    binding->bind();
    state->applyGLProgram(Mat4());
    // The null pointer means offset 0 in the bound index buffer, so the draw has to stand between
    // bind() and unbind().
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    binding->unbind();
    // The first pixel lies inside the 32 pixel square and the second outside it, where the target
    // keeps its clear value.
    EXPECT_EQ(pixelAt(16, 16), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(48, 48), 0x00000000u);
    glEnable(GL_DEPTH_TEST);
}

TEST_F(VertexAttribBindingTest, APartOutlivingItsMeshDataReadsNoFreedVertexData) {
    SquareMesh mesh = makeSquareMesh(0, 0, 8, 0, Vec2(1, 0), false);
    // This extra reference keeps the part alive through endFrame(), so that the calls after it are
    // made on a live object. The release at the end of the test balances it.
    mesh.indexData->retain();
    // Checked while the vertex data lives, so that the null after endFrame() is known to be a
    // change.
    EXPECT_EQ(mesh.indexData->getVertexBuffer(), mesh.vertexBuffer);
    endFrame(); // the mesh vertex data goes; the part stays
    EXPECT_EQ(mesh.indexData->getMeshVertexData(), nullptr);
    EXPECT_EQ(mesh.indexData->getVertexBuffer(), nullptr);
    EXPECT_TRUE(mesh.indexData->getMeshVertexAttribs().empty());
    mesh.indexData->release();
}

} // namespace tessel::test
