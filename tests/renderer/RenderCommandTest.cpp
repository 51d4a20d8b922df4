// Render commands: their material ids (a state of fixed values shares its own), the cached id, the
// trimmed index count and what init does with the 3D flag and the depth.
#include "renderer/RenderCommand.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstring>

#include "DrawTestSupport.h"
#include "math/Vec4.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/MeshCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/TrianglesCommand.h"

namespace tessel::test {

namespace {

// The id worked out independently: XXH32 with seed 0 over four 32-bit words, in the order program,
// texture, source factor, destination factor. The 16 bytes have no padding, so only these values
// reach the hash.
uint32_t expectedQuadId(GLuint program, GLuint texture, const BlendFunc& blend) {
    const uint32_t key[4] = {program, texture, blend.src, blend.dst};
    return XXH32(key, sizeof(key), 0);
}

} // namespace

class RenderCommandTest : public DrawTest {};

TEST_F(RenderCommandTest, QuadAndTrianglesCommandsHashProgramTextureAndBlendIntoTheirMaterialId) {
    GLProgramState* state = texturedState();
    ASSERT_NE(state, nullptr);
    const GLuint program = state->getGLProgram()->getProgram();
    struct Row {
        const char* name;
        GLuint texture;
        BlendFunc blend;
    };
    // Each later row changes one part of the first, so a part left out of the hash would make two
    // ids equal. BlendFunc::DISABLE is (GL_ONE, GL_ZERO), so the last row too differs only in the
    // destination factor.
    const Row rows[] = {
        {"texture 3, premultiplied alpha", 3, BlendFunc::ALPHA_PREMULTIPLIED},
        {"only the destination factor differs", 3, {GL_ONE, GL_ONE}},
        {"another texture", 4, BlendFunc::ALPHA_PREMULTIPLIED},
        {"no blending", 3, BlendFunc::DISABLE},
    };
    std::vector<uint32_t> ids;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QuadCommand quad;
        // No geometry is given here or to the triangles: the id comes from the material alone.
        quad.init(0, row.texture, state, row.blend, nullptr, 0, Mat4(), 0);
        TrianglesCommand triangles;
        triangles.init(0, row.texture, state, row.blend, {}, Mat4(), 0);
        EXPECT_EQ(quad.getMaterialID(), expectedQuadId(program, row.texture, row.blend));
        EXPECT_EQ(triangles.getMaterialID(), quad.getMaterialID());
        EXPECT_FALSE(quad.isSkipBatching());
        // Compared with every earlier row: 0 + 1 + 2 + 3, six pairs for the four rows.
        for (uint32_t earlier : ids) {
            EXPECT_NE(quad.getMaterialID(), earlier);
        }
        ids.push_back(quad.getMaterialID());
    }
    QuadCommand again;
    again.init(0, 3, state, BlendFunc::ALPHA_PREMULTIPLIED, nullptr, 0, Mat4(), 0);
    EXPECT_EQ(again.getMaterialID(), ids[0]) << "same program, texture and blend: same id";
}

// The four-word key holds no uniform values, so commands with equal ids could still need different
// uniforms. Such a state therefore gives the id 0, and the quad command also marks itself as not
// to be batched.
TEST_F(RenderCommandTest, UserUniformsGiveIdZeroAndTheIdIsOnlyWorkedOutWhenItsPartsChange) {
    GLProgramState* uniforms =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionTextureUColor);
    ASSERT_NE(uniforms, nullptr);
    // Without a user uniform in this program, the state would not be of the kind that gives the id
    // 0.
    ASSERT_GT(uniforms->getUniformCount(), 0u);

    QuadCommand quad;
    quad.init(0, 3, uniforms, BlendFunc::DISABLE, nullptr, 0, Mat4(), 0);
    EXPECT_EQ(quad.getMaterialID(), 0u);
    EXPECT_TRUE(quad.isSkipBatching()) << "quads of such a state are drawn on their own";
    TrianglesCommand triangles;
    triangles.init(0, 3, uniforms, BlendFunc::DISABLE, {}, Mat4(), 0);
    EXPECT_EQ(triangles.getMaterialID(), 0u);
    EXPECT_FALSE(triangles.isSkipBatching()) << "triangles stay in the batch";

    // The next frame's init with the same parts keeps what was worked out (here: no skip, as set
    // since); a changed part works it out again.
    quad.setSkipBatching(false);
    // Only the order changes, from 0 to 1, so the flag cleared by hand survives. Had init worked
    // the material out again, it would be true.
    quad.init(1, 3, uniforms, BlendFunc::DISABLE, nullptr, 0, Mat4(), 0);
    EXPECT_FALSE(quad.isSkipBatching());
    // Texture 3 becomes 4, which is enough to work the material out again and overwrite the
    // caller's flag.
    quad.init(1, 4, uniforms, BlendFunc::DISABLE, nullptr, 0, Mat4(), 0);
    EXPECT_TRUE(quad.isSkipBatching());
    // Now only the state changes, to one whose id is hashed, so init must be able to clear the
    // flag as well as set it.
    quad.init(1, 4, texturedState(), BlendFunc::DISABLE, nullptr, 0, Mat4(), 0);
    EXPECT_FALSE(quad.isSkipBatching());
    EXPECT_NE(quad.getMaterialID(), 0u);
}

TEST_F(RenderCommandTest, AStateOfFixedValuesSharesItsMaterialIdOnlyWithItself) {
    GLProgram* program =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionTextureUColor)
            ->getGLProgram();
    GLProgramStateCache* cache = GLProgramStateCache::getInstance();
    GLProgramState* white = cache->getFixedGLProgramState(program, {{"u_color", Vec4(1, 1, 1, 1)}});
    GLProgramState* grey = cache->getFixedGLProgramState(program, {{"u_color", Vec4(0.5f, 0.5f, 0.5f, 1)}});
    ASSERT_NE(white, nullptr);
    ASSERT_NE(grey, nullptr);
    QuadCommand first, second, other;
    first.init(0, 3, white, BlendFunc::ALPHA_PREMULTIPLIED, nullptr, 0, Mat4(), 0);
    second.init(0, 3, cache->getFixedGLProgramState(program, {{"u_color", Vec4(1, 1, 1, 1)}}),
                BlendFunc::ALPHA_PREMULTIPLIED, nullptr, 0, Mat4(), 0);
    other.init(0, 3, grey, BlendFunc::ALPHA_PREMULTIPLIED, nullptr, 0, Mat4(), 0);
    // The program has a user uniform, and an ordinary state of it gives the id 0, as the test
    // above shows. With fixed values the id can be nonzero and the quads can stay in a batch.
    EXPECT_NE(first.getMaterialID(), 0u);
    EXPECT_FALSE(first.isSkipBatching());
    EXPECT_EQ(second.getMaterialID(), first.getMaterialID());
    EXPECT_NE(other.getMaterialID(), first.getMaterialID());
    // The plain hash of program, texture and blend would be the same for white and grey, so
    // commands of different colours would pass for one material.
    EXPECT_NE(first.getMaterialID(),
              expectedQuadId(program->getProgram(), 3, BlendFunc::ALPHA_PREMULTIPLIED));
    TrianglesCommand triangles;
    triangles.init(0, 3, white, BlendFunc::ALPHA_PREMULTIPLIED, {}, Mat4(), 0);
    EXPECT_EQ(triangles.getMaterialID(), first.getMaterialID());
}

// The index count is cut to a multiple of three: 7 indices hold two triangles and one left over,
// so 6 remain. The vertex count stays as given.
TEST_F(RenderCommandTest, TrianglesKeepWholeTrianglesOnly) {
    const uint16_t indices[7] = {0, 1, 2, 2, 1, 3, 0};
    TrianglesCommand command;
    command.init(0, 0, colouredState(), BlendFunc::DISABLE, {nullptr, indices, 4, 7}, Mat4(), 0);
    EXPECT_EQ(command.getIndexCount(), 6);
    EXPECT_EQ(command.getVertexCount(), 4);
}

// A triangles command re-initialised frame after frame: whichever path init takes (the usual 2D one
// with the material unchanged, or the one for 3D or a changed material), it takes every value given.
TEST_F(RenderCommandTest, TrianglesInitTakesOrderDepthTrianglesAndMaterialEveryTime) {
    FakeCameraHooks hooks;
    GLProgramState* state = texturedState();
    ASSERT_NE(state, nullptr);
    const GLuint program = state->getGLProgram()->getProgram();
    const uint16_t indices[9] = {0, 1, 2, 3, 2, 1, 0, 1, 2};
    // One init call and what it must leave behind. The depth is 0 in 2D and the negated z in 3D;
    // keptIndices is indexCount rounded down to a multiple of three, so 8 and 7 both give 6.
    struct Step {
        const char* name;
        float order;
        uint32_t flags;
        float z;
        GLuint texture;
        int64_t indexCount;
        bool is3D;
        float depth;
        int64_t keptIndices;
    };
    // The order of the steps matters: one command goes through them all, so a value left over from
    // the step before would show. Each of the two paths is taken at least once right after the
    // other.
    const Step steps[] = {
        {"2D, first material", 1.0f, 0, -7, 3, 6, false, 0.0f, 6},
        {"same material, new order and triangles", -2.0f, 0, -7, 3, 9, false, 0.0f, 9},
        {"3D with the material unchanged", 0.0f, RenderCommand::kFlagRender3D, -7, 3, 6, true, 7.0f, 6},
        {"3D again at another depth", 0.0f, RenderCommand::kFlagRender3D, -3, 3, 8, true, 3.0f, 6},
        {"back to 2D, same material", 4.0f, 0, -3, 3, 6, false, 0.0f, 6},
        {"another texture", 0.5f, 0, -3, 4, 7, false, 0.0f, 6},
        {"3D with another texture", 0.0f, RenderCommand::kFlagRender3D, -7, 3, 6, true, 7.0f, 6},
        {"2D with the same texture again", 0.0f, 0, -7, 3, 6, false, 0.0f, 6},
    };
    TrianglesCommand command;
    // Set by a caller in between, and left alone by init.
    command.setSkipBatching(true);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Mat4 modelView;
        // x and y are not zero, so a depth that took them in would miss the expected 7 or 3.
        Mat4::createTranslation(1, 2, step.z, &modelView);
        command.init(step.order, step.texture, state, BlendFunc::ALPHA_PREMULTIPLIED,
                     {nullptr, indices, 4, step.indexCount}, modelView, step.flags);
        EXPECT_EQ(command.getGlobalOrder(), step.order);
        EXPECT_EQ(command.is3D(), step.is3D);
        EXPECT_EQ(command.getDepth(), step.depth);
        EXPECT_EQ(command.getIndices(), indices);
        EXPECT_EQ(command.getIndexCount(), step.keptIndices);
        EXPECT_EQ(command.getVertexCount(), 4);
        EXPECT_EQ(std::memcmp(command.getModelView().m, modelView.m, sizeof(modelView.m)), 0);
        EXPECT_EQ(command.getTextureID(), step.texture);
        EXPECT_EQ(command.getMaterialID(),
                  expectedQuadId(program, step.texture, BlendFunc::ALPHA_PREMULTIPLIED));
        EXPECT_TRUE(command.isSkipBatching());
    }
}

TEST_F(RenderCommandTest, InitMarks3DAndTakesTheDepthFromTheVisitingCamera) {
    FakeCameraHooks hooks;
    Mat4 at7;
    Mat4::createTranslation(0, 0, -7, &at7);
    Mat4 at3;
    Mat4::createTranslation(0, 0, -3, &at3);

    CustomCommand command;
    command.init(0, at7, RenderCommand::kFlagRender3D);
    EXPECT_TRUE(command.is3D());
    EXPECT_FLOAT_EQ(command.getDepth(), 7.0f);

    // The next matrix has z -3, so a depth still taken from it would read 3 instead of the 7 kept
    // from the first init.
    hooks.cameraVisiting = false;
    command.init(0, at3, RenderCommand::kFlagRender3D);
    EXPECT_TRUE(command.is3D());
    EXPECT_FLOAT_EQ(command.getDepth(), 7.0f) << "no camera visiting: the depth keeps its value";

    command.init(2.5f);
    EXPECT_TRUE(command.is3D()) << "the order-only init leaves the 3D flag";
    EXPECT_FLOAT_EQ(command.getGlobalOrder(), 2.5f);

    // Flags of 0 reset both the 3D mark and the depth, and need no visiting camera for it.
    command.init(0, at3, 0);
    EXPECT_FALSE(command.is3D());
    EXPECT_FLOAT_EQ(command.getDepth(), 0.0f);
    EXPECT_EQ(command.getType(), RenderCommand::Type::Custom);
    EXPECT_TRUE(command.isTransparent()) << "3D commands are transparent unless told otherwise";
}

// A mesh id takes in the address of the program state, where the quad key has the program name.
// The expected hash therefore has to be built at run time from the same object.
TEST_F(RenderCommandTest, MeshIdsHashTextureProgramStateBuffersAndBlendPacked) {
    GLProgramState* state = colouredState();
    ASSERT_NE(state, nullptr);
    MeshCommand mesh;
    EXPECT_EQ(mesh.getType(), RenderCommand::Type::Mesh);
    mesh.genMaterialID(5, state, 6, 7, BlendFunc::ALPHA_PREMULTIPLIED);

    // The key is 4 + 8 + 16 = 28 bytes with the pointer at offset 4, which takes pointers to be 8
    // bytes wide. A struct of these members would normally gain padding before the pointer, hence
    // the copies into a byte array.
    uint8_t key[28];
    const uint32_t texture = 5;
    const void* address = state;
    const uint32_t tail[4] = {6, 7, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    std::memcpy(key, &texture, 4);
    std::memcpy(key + 4, &address, 8);
    std::memcpy(key + 12, tail, 16);
    EXPECT_EQ(mesh.getMaterialID(), XXH32(key, sizeof(key), 0));

    MeshCommand other;
    other.genMaterialID(5, texturedState(), 6, 7, BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_NE(other.getMaterialID(), mesh.getMaterialID()) << "another program state object";
    // The same command gets the first state back, so its id must follow the arguments and not keep
    // the previous result.
    other.genMaterialID(5, state, 6, 7, BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_EQ(other.getMaterialID(), mesh.getMaterialID());
}

} // namespace tessel::test
