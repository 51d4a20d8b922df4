// Mesh commands drawn by the renderer: with a program state and state block, batched when their
// material ids match, and with the passes of a material.
#include "renderer/MeshCommand.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include "3d/MeshIndexData.h"
#include "DrawTestSupport.h"
#include "base/Macros.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/IndexBuffer.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/Renderer.h"
#include "renderer/Technique.h"
#include "renderer/VertexAttribBinding.h"
#include "renderer/VertexBuffer.h"

namespace tessel::test {

class MeshCommandTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        _program = buildProgram(kMeshVertexSource, kMeshFragmentSource, "mesh");
        ASSERT_NE(_program, nullptr);
        // Comes after the base SetUp and the program build, so the renderer is set up with GL
        // already working.
        _renderer.initGLView();
    }
    void TearDown() override {
        TS_SAFE_RELEASE(_program);
        GLStateCache::useProgram(0);
        DrawTest::TearDown();
    }

    // Mode B: the program state with the mesh layout's pointers.
    GLProgramState* stateFor(const SquareMesh& mesh) {
        GLProgramState* state = GLProgramState::create(_program);
        const GLsizei stride = mesh.vertexBuffer->getSizePerVertex();
        // The null pointer is an offset of 0 into the mesh's vertex buffer: the position opens
        // each vertex.
        state->setVertexAttribPointer(GLProgram::kAttributeNamePosition, 3, GL_FLOAT, GL_FALSE, stride,
                                      nullptr);
        // The texture coordinate is the last two floats of a vertex, 8 bytes, so it starts at
        // stride - 8: a stride of 20 gives offset 12. Counting from the end keeps this right when
        // other attributes lie in between. The cast is needed because GL takes the buffer offset
        // as a pointer.
        state->setVertexAttribPointer(GLProgram::kAttributeNameTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<const void*>(uintptr_t(stride - 8)));
        return state;
    }

    void initModeB(MeshCommand* command, const SquareMesh& mesh, GLProgramState* state,
                   RenderState::StateBlock* block, const Mat4& modelView) {
        // Six indices make the two triangles of one square.
        command->init(0, 0, state, block, mesh.vertexBuffer->getVBO(), mesh.indexBuffer->getVBO(),
                      GL_TRIANGLES, GL_UNSIGNED_SHORT, 6, modelView, RenderCommand::kFlagRender3D);
        // The id comes from the state, both buffers and the blend function, so commands given the
        // same mesh and state get equal ids and can be batched. The model-view is not part of it,
        // which lets batched meshes stand in different places.
        command->genMaterialID(0, state, mesh.vertexBuffer->getVBO(), mesh.indexBuffer->getVBO(),
                               BlendFunc::ALPHA_PREMULTIPLIED);
        command->setTransparent(false);
    }

    GLProgram* _program = nullptr;
    Renderer _renderer;
};

TEST_F(MeshCommandTest, MeshesOfOneMaterialIdShareTheirSetupAndEachIsDrawn) {
    SquareMesh red = makeSquareMesh(0, 0, 16, 0, Vec2(1, 0), false);
    SquareMesh green = makeSquareMesh(0, 0, 16, 0, Vec2(0, 1), false);
    GLProgramState* redState = stateFor(red);
    GLProgramState* greenState = stateFor(green);
    RenderState::StateBlock* block = RenderState::StateBlock::create();
    Mat4 right;
    // The squares are 16 wide, so a shift of 32 leaves a gap between them and puts the middle of
    // the shifted one at 32 + 8 = 40, the coordinate read below.
    Mat4::createTranslation(32, 0, 0, &right);
    Mat4 up;
    Mat4::createTranslation(0, 32, 0, &up);
    Mat4 both;
    Mat4::createTranslation(32, 32, 0, &both);

    MeshCommand first, second, other, alone;
    initModeB(&first, red, redState, block, Mat4());
    initModeB(&second, red, redState, block, right);
    initModeB(&other, green, greenState, block, up);
    initModeB(&alone, green, greenState, block, both);
    // This command is built from the same state and buffers as the one before it, so its id alone
    // would let it join that batch. The flag is what keeps it apart.
    alone.setSkipBatching(true);
    EXPECT_EQ(first.getMaterialID(), second.getMaterialID());
    EXPECT_NE(first.getMaterialID(), other.getMaterialID());
    // The two red commands are added one after the other, so the commands that share an id are
    // neighbours.
    for (MeshCommand* command : {&first, &second, &other, &alone}) {
        _renderer.addCommand(command);
    }
    _renderer.render();

    EXPECT_EQ(pixelAt(8, 8), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(40, 8), 0xFF0000FFu) << "the batched second mesh, at its own model-view";
    EXPECT_EQ(pixelAt(8, 40), 0x00FF00FFu);
    EXPECT_EQ(pixelAt(40, 40), 0x00FF00FFu) << "the mesh drawn on its own";
    // Sharing the setup does not merge draw calls: each of the four meshes still counts as one
    // batch, and 4 x 6 indices give 24 vertices.
    EXPECT_EQ(_renderer.getDrawnBatches(), 4u);
    EXPECT_EQ(_renderer.getDrawnVertices(), 24u);
    EXPECT_EQ(glInteger(GL_VERTEX_ARRAY_BINDING_OES), 0) << "the batch's VAO is unbound at its end";
    // Culling must not remain recorded as changed in the default block once the batch has ended.
    // The mask limits the check to that one setting.
    EXPECT_EQ(RenderState::getDefaultStateBlock()->getBits() & RenderState::StateBlock::kCullFace, 0);
}

TEST_F(MeshCommandTest, AMaterialDrawsOncePerPassOfItsCurrentTechnique) {
    SquareMesh mesh = makeSquareMesh(0, 0, 16, 0, Vec2(1, 1), false);
    GLProgramState* state = GLProgramState::create(_program);
    Material* material = Material::createWithGLStateProgram(state);
    Technique* technique = material->getTechnique();
    // The second pass reuses the state of the first, so both draw the same picture and only the
    // renderer's counters can tell one pass from two.
    technique->addPass(Pass::createWithGLProgramState(technique, state));
    VertexAttribBinding* binding = VertexAttribBinding::create(mesh.indexData, state);
    // Each pass needs a binding of its own to find the vertex data. Both can share one object
    // because they use the same mesh and state.
    for (Pass* pass : technique->getPasses()) {
        pass->setVertexAttribBinding(binding);
    }
    material->getStateBlock()->setCullFace(true);

    MeshCommand command;
    Mat4 right;
    Mat4::createTranslation(20, 0, 0, &right);
    // No program state or block is given here, since the material's passes supply them. The flags
    // are 0, so the 3D property checked next cannot come from them.
    command.init(0, material, mesh.vertexBuffer->getVBO(), mesh.indexBuffer->getVBO(), GL_TRIANGLES,
                 GL_UNSIGNED_SHORT, 6, right, 0);
    EXPECT_TRUE(command.is3D()) << "mesh commands are 3D whatever the flags";
    _renderer.addCommand(&command);
    _renderer.render();

    EXPECT_EQ(pixelAt(28, 8), 0xFFFF00FFu);
    // The square is shifted by 20 and covers 20 to 36, so x = 28 is its middle and x = 8 stays at
    // the clear colour. An ignored model-view would colour this pixel.
    EXPECT_EQ(pixelAt(8, 8), 0x00000000u);
    // Two passes draw the six indices once each: 2 batches and 2 x 6 = 12 vertices from a single
    // command.
    EXPECT_EQ(_renderer.getDrawnBatches(), 2u);
    EXPECT_EQ(_renderer.getDrawnVertices(), 12u);
}

} // namespace tessel::test
