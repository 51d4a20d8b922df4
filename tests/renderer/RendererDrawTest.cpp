// The renderer on the headless context: what it draws (read back from the surface), in which order, and
// how many draw calls and vertices it counts.
#include "renderer/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "DrawTestSupport.h"
#include "math/Size.h"
#include "math/Vec4.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/RenderState.h"
#include "renderer/TrianglesCommand.h"
#include "support/LogCapture.h"

namespace tessel::test {

namespace {

// Draws small scenes through a Renderer on a headless GL context and checks the result three ways:
// pixels read back with pixelAt, the counts of draw calls and vertices, and the order in which
// custom callbacks ran. A typical test inits commands with a global order, material, geometry and
// model-view, queues them with addCommand, calls render, and then reads the surface. Queued
// commands are held by pointer, so they must stay alive and in place until render returns. Colours
// are 32-bit words with red in the top byte and alpha in the lowest. Many tests loop over rows
// that share one surface, so each row clears it and makes its own renderer to start its counts
// from zero.
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0x00FF00FF;
constexpr uint32_t kBlue = 0x0000FFFF;
constexpr uint32_t kYellow = 0xFFFF00FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// A command that notes its name when drawn.
struct NamedCommand {
    // The constructor sets the callback but leaves init to the caller, which is where a test
    // chooses the global order, the transform and the 3D flag.
    CustomCommand command;
    // The callback holds its own copy of the name but just a pointer to the list, so the list has
    // to outlive the last render that can run this command.
    NamedCommand(const std::string& name, std::vector<std::string>* drawn) {
        command.func = [name, drawn] { drawn->push_back(name); };
    }
};

// A renderer ready to draw.
struct ViewRenderer : Renderer {
    // Without initGLView a renderer discards its queue instead of drawing it, as
    // BeforeTheViewExistsRenderOnlyDiscardsTheCommands checks, so tests that need pixels or
    // callbacks use this type in place of a bare Renderer.
    ViewRenderer() { initGLView(); }
};

} // namespace

// Gives the tests their suite name and adds nothing to the DrawTest fixture. GoogleTest builds a
// fresh fixture object for each test, so fixture members don't carry over from one test to the
// next.
class RendererDrawTest : public DrawTest {};

// The three coloured squares share the corner (0, 0) and shrink from 48 to 32 to 16 points, so
// every one stays partly visible only if the largest is painted first. The fourth quad stands
// apart and checks how a texture is laid onto a quad.
TEST_F(RendererDrawTest, DrawsColouredAndTexturedQuadsOfSeveralCommandsInGlobalOrder) {
    ViewRenderer renderer;
    // Texture row 0 (bottom): red, green; row 1: blue, white.
    const uint32_t texels[4] = {kRed, kGreen, kBlue, kWhite};
    GLuint checker = makeTexture(2, 2, texels);

    // The sample points follow from the sizes: (40, 40) lies in the 48-point square alone, (24,
    // 24) also in the 32-point one, and (8, 8) in all three, where the last one painted wins.
    const TexturedQuad big = makeQuad(0, 0, 48, 48, ColorRGBA::RED);
    const TexturedQuad middle = makeQuad(0, 0, 32, 32, ColorRGBA::GREEN);
    const TexturedQuad small = makeQuad(0, 0, 16, 16, ColorRGBA::BLUE);
    // White vertices leave the texel colours as they are. The 16-point quad spreads 2 x 2 texels,
    // so each texel covers 8 x 8 points and the samples at 52 and 60 fall in the middle of them.
    const TexturedQuad textured = makeQuad(48, 48, 16, 16, ColorRGBA::WHITE);
    const Mat4 identity;
    QuadCommand first, second, third, fourth;
    // Added last-drawn first: only the sort by global order can paint them in the right order.
    fourth.init(2, checker, texturedState(), BlendFunc::DISABLE, &textured, 1, identity, 0);
    third.init(1, 0, colouredState(), BlendFunc::DISABLE, &small, 1, identity, 0);
    second.init(0, 0, colouredState(), BlendFunc::DISABLE, &middle, 1, identity, 0);
    // A negative global order has to come before order 0, so the largest square, queued last, is
    // painted first.
    first.init(-1, 0, colouredState(), BlendFunc::DISABLE, &big, 1, identity, 0);
    renderer.addCommand(&fourth);
    renderer.addCommand(&third);
    renderer.addCommand(&second);
    renderer.addCommand(&first);
    renderer.render();

    EXPECT_EQ(pixelAt(40, 40), kRed);
    EXPECT_EQ(pixelAt(24, 24), kGreen);
    EXPECT_EQ(pixelAt(8, 8), kBlue);
    EXPECT_EQ(pixelAt(52, 52), kRed) << "texel (0, 0) at the quad's bottom left";
    EXPECT_EQ(pixelAt(60, 52), kGreen);
    EXPECT_EQ(pixelAt(52, 60), kBlue);
    EXPECT_EQ(pixelAt(60, 60), kWhite);
    EXPECT_EQ(pixelAt(60, 10), 0x00000000u) << "nothing drawn outside the quads";
    // Since the queue is emptied, a command must be added again for each frame in which it is to
    // appear.
    EXPECT_EQ(renderer.getRenderQueue(0).size(), 0u) << "render empties the queue";
    GLStateCache::deleteTexture(checker);
}

// A draw call can take in neighbouring quads as long as the material stays the same and nothing
// comes between them. Each row states how many calls its sequence needs, and the pixels then prove
// that merging did not give a quad its neighbour's texture.
TEST_F(RendererDrawTest, MergesConsecutiveQuadsOfOneMaterialIntoOneDrawCall) {
    struct Row {
        const char* name;
        std::vector<int> textureOfCommand; // index into {red, green}
        int customAfter;                   // a custom command after this many quads; -1: none
        bool userUniforms;                 // a program state with a user uniform: material id 0
        uint64_t draws;
    };
    // Materials are not regrouped to save calls: the sequence 0, 1, 0 costs three draws although
    // two of its quads match, because moving one could change what lies on top. Material id 0
    // never merges, not even with an equal neighbour, hence two draws for two quads with the same
    // texture and state.
    const Row rows[] = {
        {"two commands of one material", {0, 0}, -1, false, 1},
        {"two commands of two materials", {0, 1}, -1, false, 2},
        {"one material, another, the first again", {0, 1, 0}, -1, false, 3},
        {"ten sprites of one material", std::vector<int>(10, 0), -1, false, 1},
        {"ten sprites, a custom command after the fifth", std::vector<int>(10, 0), 5, false, 2},
        {"two commands of material id 0", {0, 0}, -1, true, 2},
    };
    GLuint textures[2] = {makeTexture(kRed), makeTexture(kGreen)};
    const uint32_t colours[2] = {kRed, kGreen};
    GLProgramState* uniformState =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionTextureUColor);
    ASSERT_NE(uniformState, nullptr);
    // White leaves the texture's colour unchanged, so the rows with and without the user uniform
    // can expect the same pixels.
    uniformState->setUniformVec4("u_color", Vec4(1, 1, 1, 1));

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ViewRenderer renderer;
        // The surface keeps its pixels between rows. Without this clear, a quad that failed to
        // draw could still pass on what the previous row left behind.
        glClear(GL_COLOR_BUFFER_BIT);
        const size_t count = row.textureOfCommand.size();
        std::vector<TexturedQuad> quads;
        for (size_t i = 0; i < count; ++i) {
            // Quads are 4 points wide on a step of 6, which leaves gaps of 2. Ten of them end at 9
            // * 6 + 4 = 58, inside the 64-point surface, and the sample at i * 6 + 2 hits the
            // middle of quad i.
            quads.push_back(makeQuad(float(i) * 6, 0, 4, 4, ColorRGBA::WHITE));
        }
        // Sized once before the loop because the renderer is handed pointers to the elements;
        // growing the vector after the first addCommand would leave those pointers dangling.
        std::vector<QuadCommand> commands(count);
        CustomCommand custom;
        for (size_t i = 0; i < count; ++i) {
            // The custom command has no callback and draws nothing, yet it splits the run of ten
            // into two groups of five. It adds nothing to the batch count, so the expected total
            // is 2 and not 3.
            if (int(i) == row.customAfter) {
                custom.init(0);
                renderer.addCommand(&custom);
            }
            GLProgramState* state = row.userUniforms ? uniformState : texturedState();
            commands[i].init(0, textures[row.textureOfCommand[i]], state, BlendFunc::DISABLE, &quads[i], 1,
                             Mat4(), 0);
            renderer.addCommand(&commands[i]);
        }
        renderer.render();

        EXPECT_EQ(renderer.getDrawnBatches(), row.draws);
        // The vertex count goes by indices: a quad has four corners but counts as 6, for its two
        // triangles. Ten quads give 60.
        EXPECT_EQ(renderer.getDrawnVertices(), 6 * count);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(pixelAt(int(i) * 6 + 2, 2), colours[row.textureOfCommand[i]]) << "quad " << i;
        }
    }
    GLStateCache::deleteTexture(textures[0]);
    GLStateCache::deleteTexture(textures[1]);
}

// Both commands use the indices 0 1 2 3 2 1 with four vertices each, so inside a shared batch the
// second set has to become 4 5 6 7 6 5. If it were left as it is, the left square would be drawn
// twice and the right one would be missing.
TEST_F(RendererDrawTest, BatchesTrianglesWithTheirIndicesMovedToTheirVertices) {
    // Two triangles commands whose indices both start at 0: in the batch the second's refer to its own
    // vertices, after the first's.
    const uint16_t indices[6] = {0, 1, 2, 3, 2, 1};
    const TexturedQuad left = makeQuad(0, 0, 16, 16, ColorRGBA::RED);
    const TexturedQuad right = makeQuad(32, 0, 16, 16, ColorRGBA::BLUE);
    // Passing the address of tl with a count of 4 relies on a TexturedQuad storing its corners one
    // after another as top left, bottom left, top right, bottom right. The index patterns in these
    // tests assume that order.
    TrianglesCommand::Triangles leftTriangles{&left.tl, indices, 4, 6};
    TrianglesCommand::Triangles rightTriangles{&right.tl, indices, 4, 6};
    GLProgramState* uniformState =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionUColor);
    ASSERT_NE(uniformState, nullptr);

    struct Row {
        const char* name;
        GLProgramState* state;
        float secondUp; // the second command's model-view moves it up this far
        uint64_t draws;
    };
    const Row rows[] = {
        {"one material", colouredState(), 20, 1},
        // Material id 0: still copied into the batch, but drawn on its own. (Its program takes the
        // model-view too, so the second command is not moved: the batch has moved it already.)
        {"a program state with user uniforms", uniformState, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ViewRenderer renderer;
        glClear(GL_COLOR_BUFFER_BIT);
        // The program state is fetched by name and shared rather than made for the row, so its
        // uniforms are set here before each draw. Green matches neither square's vertex colour,
        // which shows that the uniform decided the result.
        uniformState->setUniformVec4("u_color", Vec4(0, 1, 0, 1));
        uniformState->setUniformFloat("u_pointSize", 1.0f);
        TrianglesCommand a, b;
        a.init(0, 0, row.state, BlendFunc::DISABLE, leftTriangles, Mat4(), 0);
        Mat4 up;
        // The second square starts at x = 32 and goes up by secondUp, so with 20 it covers y from
        // 20 to 36 and is sampled at (40, 28). That proves the model-view was applied to its
        // vertices even though both commands share one draw call.
        Mat4::createTranslation(0, row.secondUp, 0, &up);
        b.init(0, 0, row.state, BlendFunc::DISABLE, rightTriangles, up, 0);
        renderer.addCommand(&a);
        renderer.addCommand(&b);
        renderer.render();

        EXPECT_EQ(renderer.getDrawnBatches(), row.draws);
        EXPECT_EQ(renderer.getDrawnVertices(), 12u);
        const uint32_t leftColour = row.state == uniformState ? kGreen : kRed;
        const uint32_t rightColour = row.state == uniformState ? kGreen : kBlue;
        EXPECT_EQ(pixelAt(8, 8), leftColour);
        EXPECT_EQ(pixelAt(40, int(row.secondUp) + 8), rightColour)
            << "the second command, on its own vertices";
        // This point lies in the gap between the left square, which ends at 16, and the right one,
        // which starts at 32. A triangle that mixed vertices of both commands would reach across
        // it.
        EXPECT_EQ(pixelAt(20, 8), 0u);
    }
}

// The rows differ in when the foreign indices arrive: never, in the middle or first. A switch
// halfway must also write out the indices of the quads already gathered, otherwise the shapes
// before the switch would be lost or garbled.
TEST_F(RendererDrawTest, QuadsAndOtherTrianglesShareABatchInEitherOrder) {
    // Sprite quads (indices 0 1 2 3 2 1) are drawn with the quad batch's own indices until a command with
    // other indices joins the batch; from then on every command's indices are written out. Each row puts
    // three commands of one material into one batch: one draw call, every shape where it belongs.
    const uint16_t quadIndices[6] = {0, 1, 2, 3, 2, 1};
    // The same two triangles as the quad pattern, with the same winding but in swapped order. The
    // square looks identical, so this row tests how the indices are handled without changing the
    // picture.
    const uint16_t otherOrder[6] = {3, 2, 1, 0, 1, 2};
    const uint16_t lowerLeftHalf[3] = {0, 1, 3};
    const TexturedQuad red = makeQuad(0, 0, 16, 16, ColorRGBA::RED);
    const TexturedQuad green = makeQuad(0, 0, 16, 16, ColorRGBA::GREEN);
    const TexturedQuad blue = makeQuad(0, 0, 16, 16, ColorRGBA::BLUE);
    struct Shape {
        const TexturedQuad* quad;
        const uint16_t* indices;
        int64_t indexCount;
    };
    struct Row {
        const char* name;
        Shape shapes[3];
    };
    const Row rows[] = {
        {"quads only", {{&red, quadIndices, 6}, {&green, quadIndices, 6}, {&blue, quadIndices, 6}}},
        {"a triangle after a quad",
         {{&red, quadIndices, 6}, {&green, lowerLeftHalf, 3}, {&blue, quadIndices, 6}}},
        {"other indices first", {{&red, otherOrder, 6}, {&green, quadIndices, 6}, {&blue, quadIndices, 6}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ViewRenderer renderer;
        glClear(GL_COLOR_BUFFER_BIT);
        TrianglesCommand commands[3];
        for (int i = 0; i < 3; ++i) {
            const Shape& shape = row.shapes[i];
            Mat4 place;
            // Steps of 24 put the 16-point squares at x = 0, 24 and 48, so the last ends exactly
            // at the surface edge of 64 and 8 points stay free between neighbours.
            Mat4::createTranslation(float(i) * 24.0f, 0, 0, &place);
            commands[i].init(0, 0, colouredState(), BlendFunc::DISABLE,
                             TrianglesCommand::Triangles{&shape.quad->tl, shape.indices, 4, shape.indexCount},
                             place, 0);
            renderer.addCommand(&commands[i]);
        }
        renderer.render();

        EXPECT_EQ(renderer.getDrawnBatches(), 1u);
        EXPECT_EQ(pixelAt(8, 8), kRed);
        // The triangle 0 1 3 (top left, bottom left, bottom right) covers the lower left of its square.
        EXPECT_EQ(pixelAt(24 + 4, 4), kGreen);
        EXPECT_EQ(pixelAt(48 + 8, 8), kBlue);
        // The diagonal runs from the top left to the bottom right corner, where x + y = 16 within
        // the square. The point (4, 4) sums to 8 and lies inside the triangle; (12, 12) sums to 24
        // and lies outside, so it stays empty unless a whole quad was drawn.
        if (row.shapes[1].indexCount == 3) {
            EXPECT_EQ(pixelAt(24 + 12, 12), 0u) << "the other half of the triangle's square";
        } else {
            EXPECT_EQ(pixelAt(24 + 12, 12), kGreen);
        }
    }
}

// Guards the test for whether a command is a plain sprite quad. Four vertices and six indices are
// not enough to decide it: each of the six positions must be compared, since a missed one would
// draw the full square in place of the half that was asked for.
TEST_F(RendererDrawTest, FourVerticesWhoseIndicesDifferFromTheQuadPatternInOnePlaceDrawTheirOwn) {
    // Each row makes one triangle of the pattern 0 1 2 3 2 1 degenerate by changing one index: between
    // two pattern quads, only the other triangle of the square may show.
    const uint16_t quadIndices[6] = {0, 1, 2, 3, 2, 1};
    const TexturedQuad red = makeQuad(0, 0, 16, 16, ColorRGBA::RED);
    const TexturedQuad green = makeQuad(0, 0, 16, 16, ColorRGBA::GREEN);
    const TexturedQuad blue = makeQuad(0, 0, 16, 16, ColorRGBA::BLUE);
    for (int changed = 0; changed < 6; ++changed) {
        SCOPED_TRACE(testing::Message() << "index " << changed << " changed");
        uint16_t indices[6] = {0, 1, 2, 3, 2, 1};
        // The neighbour within the same triangle: the triangle collapses onto an edge.
        indices[changed] = indices[changed % 3 == 0 ? changed + 1 : changed - 1];
        const TexturedQuad* quads[3] = {&red, &green, &blue};
        const uint16_t* indexSets[3] = {quadIndices, indices, quadIndices};
        ViewRenderer renderer;
        glClear(GL_COLOR_BUFFER_BIT);
        TrianglesCommand commands[3];
        for (int i = 0; i < 3; ++i) {
            Mat4 place;
            Mat4::createTranslation(float(i) * 24.0f, 0, 0, &place);
            commands[i].init(0, 0, colouredState(), BlendFunc::DISABLE,
                             TrianglesCommand::Triangles{&quads[i]->tl, indexSets[i], 4, 6}, place, 0);
            renderer.addCommand(&commands[i]);
        }
        renderer.render();

        EXPECT_EQ(renderer.getDrawnBatches(), 1u);
        EXPECT_EQ(pixelAt(8, 8), kRed);
        EXPECT_EQ(pixelAt(48 + 8, 8), kBlue);
        // 0 1 2 (top left, bottom left, top right) covers the upper left half, 3 2 1 the lower right.
        const bool firstKept = changed >= 3;
        // The halves meet on the diagonal from bottom left to top right. The point (3, 13) lies
        // above it and (13, 3) below, so exactly one of the two samples shows green.
        EXPECT_EQ(pixelAt(24 + 3, 13), firstKept ? kGreen : 0u);
        EXPECT_EQ(pixelAt(24 + 13, 3), firstKept ? 0u : kGreen);
    }
}

// Joining a run in one go is a shortcut that must not be noticeable: the draw calls, the vertex
// count and the pixels have to be what adding the commands singly would give, including the exact
// place where a run breaks off.
TEST_F(RendererDrawTest, ARunOfSpriteQuadsBatchesAsItsCommandsWouldOneAtATime) {
    // Long runs of one-quad commands of one material are joined into the batch in one go; a command that
    // skips batching, or one more quad than the batch holds, must still end the run where it did.
    const uint16_t quadIndices[6] = {0, 1, 2, 3, 2, 1};
    const TexturedQuad red = makeQuad(0, 0, 8, 8, ColorRGBA::RED);
    const TexturedQuad blue = makeQuad(0, 0, 8, 8, ColorRGBA::BLUE);
    struct Row {
        const char* name;
        int commandCount;
        int skipping; // the command that skips batching, or -1
        uint64_t draws;
    };
    // A command that skips batching gets a draw call of its own and also parts its neighbours:
    // with five commands and number 2 skipping, the calls are 0-1, 2 and 3-4. When the last one
    // skips there is nothing after it, so two calls are enough.
    const Row rows[] = {
        {"one run", 5, -1, 1},
        {"the third skips batching", 5, 2, 3},
        {"the last skips batching", 5, 4, 2},
        {"three more quads than a batch", Renderer::kQuadCapacity + 3, -1, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ViewRenderer renderer;
        glClear(GL_COLOR_BUFFER_BIT);
        std::vector<TrianglesCommand> commands(size_t(row.commandCount));
        for (int i = 0; i < row.commandCount; ++i) {
            // The first five side by side along the bottom, the rest stacked on the fifth, the last on top.
            Mat4 place;
            // The x position grows by 12 up to the fifth command and then stays at 48, which keeps
            // thousands of quads on the surface. The last command alone is raised to y = 20, clear
            // of the red row, so its blue pixel shows that the end of the run was not cut off.
            Mat4::createTranslation(float(std::min(i, 4)) * 12.0f, i == row.commandCount - 1 ? 20.0f : 0.0f,
                                    0, &place);
            const TexturedQuad& quad = i == row.commandCount - 1 ? blue : red;
            commands[size_t(i)].init(0, 0, colouredState(), BlendFunc::DISABLE,
                                     TrianglesCommand::Triangles{&quad.tl, quadIndices, 4, 6}, place, 0);
            commands[size_t(i)].setSkipBatching(i == row.skipping);
            renderer.addCommand(&commands[size_t(i)]);
        }
        renderer.render();

        EXPECT_EQ(renderer.getDrawnBatches(), row.draws);
        EXPECT_EQ(renderer.getDrawnVertices(), uint64_t(row.commandCount) * 6);
        // Just the first four places are checked for red: in the rows of five commands, the fifth
        // is also the last and therefore blue and raised.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(pixelAt(i * 12 + 4, 4), kRed) << "quad " << i;
        }
        EXPECT_EQ(pixelAt(4 * 12 + 4, 20 + 4), kBlue) << "the last quad";
    }
}

// Two limits are covered: commands that together exceed a batch, where what is gathered is drawn
// first, and one command that exceeds it alone and has to be cut into parts. No quad may be lost
// or counted twice at either cut.
TEST_F(RendererDrawTest, DrawsTheBatchBeforeItOverflowsAndACommandLargerThanTheBatchInParts) {
    // Quads of no area off to the side cost no fill; the last quad of each command shows where it lands.
    auto quadsEndingAt = [](size_t count, float x) {
        // The filler quads have zero width and height, so they take up room in the batch and raise
        // the vertex count without touching a pixel.
        std::vector<TexturedQuad> quads(count, makeQuad(-10, -10, 0, 0, ColorRGBA::WHITE));
        quads.back() = makeQuad(x, 0, 4, 4, ColorRGBA::YELLOW);
        return quads;
    };
    struct Row {
        const char* name;
        std::vector<size_t> quadCounts;
        uint64_t draws;
    };
    // The draw count is the quad total divided by 16384 and rounded up: 16385 needs 2, 16394 needs
    // 2, and 49152 needs exactly 3 with no empty fourth call.
    const Row rows[] = {
        {"exactly a full batch", {16384}, 1},
        {"a full batch and one quad more", {16384, 1}, 2},
        {"one command of more quads than the batch holds", {16384 + 10}, 2},
        {"one command of three batches' worth", {3 * 16384}, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ViewRenderer renderer;
        glClear(GL_COLOR_BUFFER_BIT);
        std::vector<std::vector<TexturedQuad>> quads;
        // The renderer is given the addresses of these commands while the loop is still running,
        // so the vector gets its full size up front and never grows.
        std::vector<QuadCommand> commands(row.quadCounts.size());
        uint64_t quadTotal = 0;
        for (size_t i = 0; i < row.quadCounts.size(); ++i) {
            // The commands hold pointers into the inner vectors. Growing the outer vector moves
            // the inner ones, and a moved vector keeps its heap buffer, so pointers taken in
            // earlier rounds stay valid. Copying the inner vectors instead would break them.
            quads.push_back(quadsEndingAt(row.quadCounts[i], float(i) * 8));
            commands[i].init(0, 0, colouredState(), BlendFunc::DISABLE, quads[i].data(),
                             int64_t(row.quadCounts[i]), Mat4(), 0);
            renderer.addCommand(&commands[i]);
            quadTotal += row.quadCounts[i];
        }
        renderer.render();
        EXPECT_EQ(renderer.getDrawnBatches(), row.draws);
        EXPECT_EQ(renderer.getDrawnVertices(), quadTotal * 6);
        for (size_t i = 0; i < row.quadCounts.size(); ++i) {
            EXPECT_EQ(pixelAt(int(i) * 8 + 2, 2), kYellow) << "last quad of command " << i;
        }
    }
}

// Triangles commands can exceed the vertex room and the index room separately, unlike quads, where
// both grow together. The rows push one limit at a time and check that the visible square, which
// depends on the very last indices, still appears.
TEST_F(RendererDrawTest, DrawsTrianglesBeyondTheBatchArraysInPartsAndFlushesBeforeOverflow) {
    const TexturedQuad visible = makeQuad(0, 0, 8, 8, ColorRGBA::YELLOW);
    struct Row {
        const char* name;
        int64_t leadingVertices; // a command of this many vertices first (0: none)
        int64_t vertices;
        int64_t indices;
        uint64_t draws;
    };
    // A batch takes 65536 vertices, which is also what a 16-bit index can address, 0 to 65535.
    // Three vertices already waiting leave too little room for that many, so they are drawn first,
    // making two calls. 98310 indices split into 98304 and 6. In the last row the 100 surplus
    // vertices cannot be reached by any index, so one call is enough.
    const Row rows[] = {
        {"65,536 vertices fit an empty batch", 0, 65536, 6, 1},
        {"one vertex already batched forces a draw first", 3, 65536, 6, 2},
        {"more indices than the batch holds", 0, 4, 98304 + 6, 2},
        {"more vertices than 16-bit indices reach", 0, 65536 + 100, 6, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ViewRenderer renderer;
        glClear(GL_COLOR_BUFFER_BIT);
        // Filled with the bottom left corner, so a stray index into the filler would distort the
        // square. The first four entries then get the corners in quad order; each row has at least
        // four vertices, so these writes stay in range.
        std::vector<TexturedVertex> vertices(size_t(row.vertices), visible.bl);
        vertices[0] = visible.tl;
        vertices[1] = visible.bl;
        vertices[2] = visible.tr;
        vertices[3] = visible.br;
        // Degenerate triangles of vertex 1 everywhere but the last six indices, which draw the square.
        std::vector<uint16_t> indices(size_t(row.indices), 1);
        const uint16_t square[6] = {0, 1, 2, 3, 2, 1};
        // With the square at the end, the row that splits its indices shows it only if the second
        // part is drawn with the right vertices; the first part consists of nothing but degenerate
        // triangles.
        std::copy(square, square + 6, indices.end() - 6);
        // All leading vertices are the same corner, so this command fills batch space and adds 3
        // to the vertex count but paints nothing.
        std::vector<TexturedVertex> leading(size_t(row.leadingVertices), visible.bl);
        const uint16_t leadingIndices[3] = {0, 1, 2};

        TrianglesCommand first, big;
        if (row.leadingVertices > 0) {
            first.init(0, 0, colouredState(), BlendFunc::DISABLE,
                       {leading.data(), leadingIndices, row.leadingVertices, 3}, Mat4(), 0);
            renderer.addCommand(&first);
        }
        big.init(0, 0, colouredState(), BlendFunc::DISABLE,
                 {vertices.data(), indices.data(), row.vertices, row.indices}, Mat4(), 0);
        renderer.addCommand(&big);
        renderer.render();
        EXPECT_EQ(renderer.getDrawnBatches(), row.draws);
        // Counts indices, not stored vertices: the row with 65536 vertices and 6 indices expects
        // 6, or 9 with the leading triangle.
        EXPECT_EQ(renderer.getDrawnVertices(), uint64_t(row.indices + (row.leadingVertices > 0 ? 3 : 0)));
        EXPECT_EQ(pixelAt(4, 4), kYellow);
    }
}

// A group is drawn at the place of its own command in the parent queue, with its children in
// between. The four squares shrink from 64 to 16 points and overlap at (0, 0), so a child drawn
// too early would be covered by a larger square.
TEST_F(RendererDrawTest, DrawsAGroupNestedInAnotherWhereItsCommandFalls) {
    ViewRenderer renderer;
    const TexturedQuad a = makeQuad(0, 0, 64, 64, ColorRGBA::RED);
    const TexturedQuad b = makeQuad(0, 0, 48, 48, ColorRGBA::GREEN);
    const TexturedQuad c = makeQuad(0, 0, 32, 32, ColorRGBA::BLUE);
    const TexturedQuad d = makeQuad(0, 0, 16, 16, ColorRGBA::YELLOW);
    QuadCommand qa, qb, qc, qd;
    GroupCommand outer(&renderer);
    GroupCommand inner(&renderer);
    // Queue 0 is the renderer's main queue, so groups are numbered from 1 in the order in which
    // they are made.
    EXPECT_EQ(outer.getRenderQueueID(), 1);
    EXPECT_EQ(inner.getRenderQueueID(), 2);
    const Mat4 identity;
    qa.init(0, 0, colouredState(), BlendFunc::DISABLE, &a, 1, identity, 0);
    qb.init(0, 0, colouredState(), BlendFunc::DISABLE, &b, 1, identity, 0);
    qc.init(0, 0, colouredState(), BlendFunc::DISABLE, &c, 1, identity, 0);
    qd.init(0, 0, colouredState(), BlendFunc::DISABLE, &d, 1, identity, 0);
    outer.init(0);
    inner.init(0);

    // Queue 0: a, outer, d. Outer's queue: b, inner. Inner's queue: c.
    renderer.addCommand(&qa);
    // The group command goes into the current queue before its own queue is pushed. Added after
    // pushGroup, it would land among its own children.
    renderer.addCommand(&outer);
    renderer.pushGroup(outer.getRenderQueueID());
    renderer.addCommand(&qb);
    renderer.addCommand(&inner);
    renderer.pushGroup(inner.getRenderQueueID());
    renderer.addCommand(&qc);
    // Each push needs its pop: the first returns to outer's queue and the second to queue 0. With
    // one missing, d would end up inside a group instead of after it.
    renderer.popGroup();
    renderer.popGroup();
    renderer.addCommand(&qd);
    renderer.render();

    EXPECT_EQ(pixelAt(56, 56), kRed);
    EXPECT_EQ(pixelAt(40, 40), kGreen);
    EXPECT_EQ(pixelAt(24, 24), kBlue);
    EXPECT_EQ(pixelAt(8, 8), kYellow) << "d comes after the whole group";
    // All four quads have the same material and would fit one draw call, so a count of 4 comes
    // from the group boundaries alone.
    EXPECT_EQ(renderer.getDrawnBatches(), 4u) << "each group boundary ends a batch";
    for (int id = 0; id < renderer.getRenderQueueCount(); ++id) {
        EXPECT_EQ(renderer.getRenderQueue(id).size(), 0u) << "queue " << id;
    }
}

// Covers the life of a queue id: handed out when the group is made, given back when it is
// destroyed, and reused. It also covers the two cases with no live renderer behind a group, one
// destroyed early and one never given.
TEST_F(RendererDrawTest, GroupIdsComeBackForReuseAndAGroupWithoutARendererIsHarmless) {
    // Held through a pointer so that the test can destroy the renderer while a group made with it
    // is still alive.
    auto renderer = std::make_unique<ViewRenderer>();
    {
        auto first = std::make_unique<GroupCommand>(renderer.get());
        GroupCommand second(renderer.get());
        EXPECT_EQ(first->getRenderQueueID(), 1);
        EXPECT_EQ(second.getRenderQueueID(), 2);
        first.reset();
        GroupCommand third(renderer.get());
        EXPECT_EQ(third.getRenderQueueID(), 1) << "a freed id is handed out again";
        // The count is queue 0 plus ids 1 and 2. Reusing the freed id means the third group adds
        // no queue, so making and destroying groups repeatedly does not pile up queues.
        EXPECT_EQ(renderer->getRenderQueueCount(), 3);
    }
    // A group command that outlives its renderer gives its id back without touching it.
    auto late = std::make_unique<GroupCommand>(renderer.get());
    renderer.reset();
    // Neither init nor the destructor may reach through the renderer pointer here, because the
    // renderer is already gone.
    late->init(0);
    late.reset();

    // Created before the orphan because the message is logged while the group command is being
    // constructed.
    LogCapture log;
    GroupCommand orphan(nullptr);
    EXPECT_EQ(orphan.getRenderQueueID(), 0);
    EXPECT_TRUE(log.sawLineContaining("group command made with no renderer"));
    ViewRenderer other;
    std::vector<std::string> drawn;
    NamedCommand child("child", &drawn);
    other.addCommand(&orphan);
    // The orphan's id is 0, so this pushes the main queue onto itself and the child lands beside
    // the orphan. If render treated the orphan as a normal group, it would walk queue 0 again from
    // within queue 0; the expected list with one entry rules that out.
    other.pushGroup(orphan.getRenderQueueID());
    other.addCommand(&child.command);
    other.popGroup();
    other.render();
    EXPECT_EQ(drawn, std::vector<std::string>{"child"}) << "its children are drawn once, in queue 0";
    EXPECT_TRUE(log.takeLines().empty());
}

// Ten commands go in shuffled, and the callbacks record the order they come out: negative orders
// sorted, opaque 3D, transparent 3D from far to near, order 0, then positive orders. Opaque 3D and
// order 0 keep the order in which they were added.
TEST_F(RendererDrawTest, PlacesCommandsInTheFiveListsAndSortsTheOrderedAndTransparentOnes) {
    FakeCameraHooks hooks;
    ViewRenderer renderer;
    std::vector<std::string> drawn;
    // Depth counts away from the viewer along negative z, so depth 5 is a translation to z = -5.
    // The Blends test below confirms the sign: a quad at z = -10 reports a depth of 10.
    auto at = [](float depth) {
        Mat4 transform;
        Mat4::createTranslation(0, 0, -depth, &transform);
        return transform;
    };
    NamedCommand transparentNear("transparent near", &drawn), transparentFar("transparent far", &drawn),
        opaqueA("opaque A", &drawn), opaqueB("opaque B", &drawn), zeroA("2D A", &drawn),
        zeroB("2D B", &drawn), notANumber("2D not a number", &drawn), negative("-1", &drawn),
        moreNegative("-2", &drawn), positive("+1", &drawn);
    transparentNear.command.init(0, at(5), RenderCommand::kFlagRender3D);
    transparentFar.command.init(0, at(10), RenderCommand::kFlagRender3D);
    // The opaque pair has depths 1 and 20 and stays in the order added. Sorting far to near, as
    // the transparent list does, would put B before A.
    opaqueA.command.init(0, at(1), RenderCommand::kFlagRender3D);
    opaqueA.command.setTransparent(false);
    opaqueB.command.init(0, at(20), RenderCommand::kFlagRender3D);
    opaqueB.command.setTransparent(false);
    // The depths 30 and 0 are there to show that they are ignored: without the 3D flag, commands
    // of order 0 are not sorted by distance.
    zeroA.command.init(0, at(30), 0);
    zeroB.command.init(0, at(0), 0);
    // NaN is neither below nor above zero, so the command belongs with order 0, at the place where
    // it was added. Inside a sorted list it would break the strict ordering that a sort depends
    // on.
    notANumber.command.init(std::numeric_limits<float>::quiet_NaN());
    negative.command.init(-1);
    moreNegative.command.init(-2);
    positive.command.init(1);

    for (NamedCommand* named : {&positive, &transparentNear, &zeroA, &opaqueA, &negative, &transparentFar,
                                &zeroB, &opaqueB, &notANumber, &moreNegative}) {
        renderer.addCommand(&named->command);
    }
    // Checked before render, because render empties the queues. Two entries mean that the opaque
    // commands were kept out of this list and that the ones without a setTransparent call count as
    // transparent.
    EXPECT_EQ(renderer.getRenderQueue(0).getSubQueueSize(RenderQueue::Group::Transparent3D), 2u);
    renderer.render();

    const std::vector<std::string> expected = {
        "-2",   "-1",   "opaque A",        "opaque B", "transparent far", "transparent near",
        "2D A", "2D B", "2D not a number", "+1"};
    EXPECT_EQ(drawn, expected);
}

// Alpha blending depends on the order, so the colour mix reveals which quad came first. The nearer
// green quad is queued first, which means queue order alone would give the wrong colour.
TEST_F(RendererDrawTest, BlendsTransparent3DQuadsFarToNear) {
    FakeCameraHooks hooks;
    ViewRenderer renderer;
    const ColorRGBA halfRed(255, 0, 0, 128);
    const ColorRGBA halfGreen(0, 255, 0, 128);
    const TexturedQuad redQuad = makeQuad(0, 0, 32, 32, halfRed);
    const TexturedQuad greenQuad = makeQuad(0, 0, 32, 32, halfGreen);
    Mat4 near, far;
    Mat4::createTranslation(0, 0, -5, &near);
    Mat4::createTranslation(0, 0, -10, &far);
    QuadCommand green, red;
    green.init(0, 0, colouredState(), BlendFunc::ALPHA_NON_PREMULTIPLIED, &greenQuad, 1, near,
               RenderCommand::kFlagRender3D);
    red.init(0, 0, colouredState(), BlendFunc::ALPHA_NON_PREMULTIPLIED, &redQuad, 1, far,
             RenderCommand::kFlagRender3D);
    EXPECT_FLOAT_EQ(red.getDepth(), 10.0f);
    renderer.addCommand(&green);
    renderer.addCommand(&red);
    renderer.render();

    // Red over black, then green over that: about (64, 128, 0); the other order gives (128, 64, 0).
    const uint32_t pixel = pixelAt(16, 16);
    // Alpha 128 is about 0.502. Red over black leaves 128 in the red channel; green over that
    // keeps 128 * 0.498, about 64, and adds 128 of green. The tolerance of 3 allows for rounding
    // in the two blend steps.
    EXPECT_NEAR(int(pixel >> 24), 64, 3);
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), 128, 3);
    EXPECT_EQ((pixel >> 8) & 0xFF, 0u);
}

// Leaving out a draw is allowed only if it could change neither colour nor stencil. With a source
// of (0, 0, 0, 0), source-over gives 0 + destination * (1 - 0), which is the destination. The
// later rows change one condition at a time and expect the shape to be drawn again.
TEST_F(RendererDrawTest, AFadedOutShapeThatWouldLeaveEveryPixelAsItIsIsLeftOutAndItsNeighboursBatch) {
    // Red, a shape of another texture whose vertices are all (0, 0, 0, 0), red: under source-over blending
    // the middle one changes nothing, so it is not drawn and the reds join in one draw call.
    struct Row {
        const char* name;
        bool triangles;
        BlendFunc middleBlend;
        bool stencilTest;
        uint64_t draws;
        uint32_t middlePixel;
    };
    const uint32_t kBackground = kBlue;
    // One draw means the middle shape was left out and the reds joined; three means it was drawn
    // and split them. Additive blending also leaves the background as it was but is still drawn,
    // so the draw count is what tells the cases apart there.
    const Row rows[] = {
        {"quads, premultiplied blending", false, BlendFunc::ALPHA_PREMULTIPLIED, false, 1, kBackground},
        {"quads, non-premultiplied blending", false, BlendFunc::ALPHA_NON_PREMULTIPLIED, false, 1,
         kBackground},
        {"triangles, premultiplied blending", true, BlendFunc::ALPHA_PREMULTIPLIED, false, 1, kBackground},
        {"without blending it replaces the pixels", false, BlendFunc::DISABLE, false, 3, 0},
        {"additive blending is drawn", false, BlendFunc::ADDITIVE, false, 3, kBackground},
        {"under a stencil test it draws the stencil", false, BlendFunc::ALPHA_PREMULTIPLIED, true, 3,
         kBackground},
    };
    GLuint red = makeTexture(kRed);
    GLuint green = makeTexture(kGreen);
    const uint16_t quadIndices[6] = {0, 1, 2, 3, 2, 1};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ViewRenderer renderer;
        // A blue background distinguishes an untouched pixel from one overwritten with zeros. The
        // clear colour goes back to transparent black straight afterwards, since it stays set in
        // the context and later clears would use it.
        glClearColor(0, 0, 1, 1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        if (row.stencilTest) {
            glEnable(GL_STENCIL_TEST);
            // The test passes everywhere and writes 1 wherever something is drawn, so a shape with
            // no visible colour still leaves a mark in the stencil buffer.
            glStencilFunc(GL_ALWAYS, 1, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        }
        const TexturedQuad quads[3] = {makeQuad(0, 0, 8, 8, ColorRGBA::WHITE),
                                       makeQuad(12, 0, 8, 8, ColorRGBA(0, 0, 0, 0)),
                                       makeQuad(24, 0, 8, 8, ColorRGBA::WHITE)};
        const GLuint textures[3] = {red, green, red};
        // The neighbours give up blending together with the middle shape in the unblended row. In
        // the others they use premultiplied source-over, so both reds have the same material and
        // can join once the middle is gone.
        const BlendFunc blends[3] = {
            row.middleBlend == BlendFunc::DISABLE ? BlendFunc::DISABLE : BlendFunc::ALPHA_PREMULTIPLIED,
            row.middleBlend,
            row.middleBlend == BlendFunc::DISABLE ? BlendFunc::DISABLE : BlendFunc::ALPHA_PREMULTIPLIED};
        QuadCommand quadCommands[3];
        TrianglesCommand triangleCommands[3];
        for (int i = 0; i < 3; ++i) {
            if (row.triangles) {
                triangleCommands[i].init(0, textures[i], texturedState(), blends[i],
                                         TrianglesCommand::Triangles{&quads[i].tl, quadIndices, 4, 6}, Mat4(),
                                         0);
                renderer.addCommand(&triangleCommands[i]);
            } else {
                quadCommands[i].init(0, textures[i], texturedState(), blends[i], &quads[i], 1, Mat4(), 0);
                renderer.addCommand(&quadCommands[i]);
            }
        }
        renderer.render();
        // Switched off before the checks and before the next row, because the flag belongs to the
        // context and outlives this renderer.
        glDisable(GL_STENCIL_TEST);

        EXPECT_EQ(renderer.getDrawnBatches(), row.draws);
        EXPECT_EQ(pixelAt(4, 4), kRed);
        EXPECT_EQ(pixelAt(16, 4), row.middlePixel);
        EXPECT_EQ(pixelAt(28, 4), kRed);
        if (row.stencilTest) {
            // The stencil holds the middle square too: only where the three were drawn does it pass.
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_EQUAL, 1, 0xFF);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            // The cover spans all three squares and the gaps between them. With the stencil
            // compared to 1 and no longer written, it turns white only where a square was drawn
            // before: at 16 inside the middle square, not at 10 between the first two.
            const TexturedQuad cover = makeQuad(0, 0, 32, 8, ColorRGBA::WHITE);
            QuadCommand whole;
            whole.init(0, 0, colouredState(), BlendFunc::DISABLE, &cover, 1, Mat4(), 0);
            renderer.addCommand(&whole);
            renderer.render();
            glDisable(GL_STENCIL_TEST);
            EXPECT_EQ(pixelAt(16, 4), kWhite);
            EXPECT_EQ(pixelAt(10, 4), kBlue) << "between the squares";
        }
    }
    GLStateCache::deleteTexture(red);
    GLStateCache::deleteTexture(green);
}

// Checks that turning blending off works even when the previous frame ended the same way. Blend
// state that is remembered across frames could seem up to date although GL_BLEND was switched on
// again in between.
TEST_F(RendererDrawTest, AnUnblendedQuadReplacesThePixelsInEveryFrame) {
    ViewRenderer renderer;
    const TexturedQuad blended = makeQuad(32, 32, 8, 8, ColorRGBA::WHITE);
    const TexturedQuad halfRed = makeQuad(0, 0, 8, 8, ColorRGBA(255, 0, 0, 128));
    QuadCommand first, second;
    // Frame 1 ends with blending off after blending with (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).
    first.init(0, 0, colouredState(), BlendFunc::ALPHA_NON_PREMULTIPLIED, &blended, 1, Mat4(), 0);
    second.init(0, 0, colouredState(), BlendFunc::DISABLE, &halfRed, 1, Mat4(), 0);
    renderer.addCommand(&first);
    renderer.addCommand(&second);
    renderer.render();

    // Frame 2 over white: the 2D lists turn GL_BLEND on, yet the quad asks for no blending.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    // The second frame contains only the unblended quad, so no other command can set the blend
    // state on its behalf.
    second.init(0, 0, colouredState(), BlendFunc::DISABLE, &halfRed, 1, Mat4(), 0);
    renderer.addCommand(&second);
    renderer.render();
    // The half-transparent red must arrive with its alpha of 0x80 intact. Blended over white with
    // the function of frame 1, green and blue would be about 127 instead of 0.
    EXPECT_EQ(pixelAt(4, 4), 0xFF000080u) << "replaced, not blended over the white";
}

// Drawing 2D content changes culling and depth state, and code outside the renderer expects its
// own settings back. The default state block mirrors those flags, so both GL and the mirror are
// checked: if they differed, later state changes could be skipped wrongly.
TEST_F(RendererDrawTest, RestoresTheCullAndDepthFlagsItFoundAndKeepsTheDefaultBlockInStep) {
    ViewRenderer renderer;
    // These are set directly in GL, bypassing the state block, so the test also shows that the
    // renderer picks up what it finds in the context.
    glEnable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    const TexturedQuad quad = makeQuad(0, 0, 8, 8, ColorRGBA::WHITE);
    QuadCommand command;
    command.init(0, 0, colouredState(), BlendFunc::DISABLE, &quad, 1, Mat4(), 0);
    renderer.addCommand(&command);
    renderer.render();

    EXPECT_TRUE(glEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glEnabled(GL_DEPTH_TEST));
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_TRUE);
    const RenderState::StateBlock* mirror = RenderState::getDefaultStateBlock();
    EXPECT_TRUE(mirror->isCullFace());
    EXPECT_FALSE(mirror->isDepthTest());
    EXPECT_TRUE(mirror->isDepthWrite());

    // clear leaves depth writing off, a lasting change in contrast to render, so the mirror has to
    // change with it.
    renderer.clear();
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_FALSE);
    EXPECT_FALSE(mirror->isDepthWrite());
    // Reverses the two flags set by hand at the start of the test, since they belong to the
    // context and not to the renderer.
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
}

// The callback runs in the middle of render and records the GL state that commands of a list meet.
// Reading the flags after render would miss this, because by then they have been restored.
TEST_F(RendererDrawTest, DepthTestFor2DIsAppliedToTheTwoDimensionalLists) {
    ViewRenderer renderer;
    renderer.setDepthTest(true);
    // LEQUAL lets 2D content at equal depth paint over what came before it. With LESS, a second
    // sprite at the same depth would fail the test and disappear.
    EXPECT_EQ(glInteger(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(RenderState::getDefaultStateBlock()->getDepthFunction(), GLenum(GL_LEQUAL));
    std::vector<std::string> seen;
    CustomCommand probe;
    probe.func = [&seen] {
        GLboolean depthWrite = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
        seen.push_back(std::string(glEnabled(GL_DEPTH_TEST) ? "test" : "no test") +
                       (depthWrite ? " write" : " no write") +
                       (glEnabled(GL_BLEND) ? " blend" : " no blend"));
    };
    probe.init(0);
    renderer.addCommand(&probe);
    renderer.render();
    renderer.setDepthTest(false);
    // Order 5 puts the probe in the list of positive orders, where the first frame used order 0,
    // so the two frames cover both lists as well as both settings.
    probe.init(5);
    renderer.addCommand(&probe);
    renderer.render();
    EXPECT_EQ(seen, (std::vector<std::string>{"test write blend", "no test no write blend"}));
    // The depth function and the depth flag belong to the context and would outlast this test's
    // renderer, so both are set again here.
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
}

// A command may keep its material id when its inputs are unchanged, which is correct only if every
// input that matters is compared. Each row changes a single one, so an input missing from such a
// comparison shows up as a wrong id, a wrong draw count or a wrong colour.
TEST_F(RendererDrawTest, ACommandInitialisedAgainWithOneInputChangedLeavesTheBatchOfItsNeighbour) {
    // Each frame inits both commands again, as nodes do: the second with one input changed in frame 2
    // and back in frame 3. Its material id must follow each change (as a fresh command's would), and the
    // batching with it, for a quad command and a triangles command alike.
    GLuint textures[2] = {makeTexture(kRed), makeTexture(kGreen)};
    GLProgramState* uniformState =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionTextureUColor);
    ASSERT_NE(uniformState, nullptr);
    uniformState->setUniformVec4("u_color", Vec4(1, 1, 1, 1));
    struct Inputs {
        float globalOrder = 0;
        GLuint texture = 0;
        GLProgramState* state = nullptr;
        BlendFunc blend = BlendFunc::DISABLE;
    };
    // The blend function is written out as factors rather than taken from a constant so that the
    // rows can change source and destination separately.
    const Inputs base{0, textures[0], texturedState(), {GL_ONE, GL_ZERO}};
    struct Row {
        const char* name;
        std::function<void(Inputs*)> change;
        uint64_t changedDraws;
        uint32_t changedColour;
    };
    // With the opaque red texture, both blend changes still give red, so there the draw count
    // carries the check. colouredState ignores the texture and shows the white vertices. A changed
    // global order moves the quad to another list, which separates it from its neighbour even with
    // the same material.
    const Row rows[] = {
        {"nothing changed", [](Inputs*) {}, 1, kRed},
        {"the texture", [&](Inputs* in) { in->texture = textures[1]; }, 2, kGreen},
        {"the blend source", [](Inputs* in) { in->blend.src = GL_SRC_ALPHA; }, 2, kRed},
        {"the blend destination", [](Inputs* in) { in->blend.dst = GL_ONE_MINUS_SRC_ALPHA; }, 2, kRed},
        {"the program state", [](Inputs* in) { in->state = colouredState(); }, 2, kWhite},
        {"a state with a user uniform", [&](Inputs* in) { in->state = uniformState; }, 2, kRed},
        {"the global order", [](Inputs* in) { in->globalOrder = 1; }, 2, kRed},
    };
    const uint16_t quadIndices[6] = {0, 1, 2, 3, 2, 1};
    const TexturedQuad quads[2] = {makeQuad(0, 0, 8, 8, ColorRGBA::WHITE),
                                   makeQuad(16, 0, 8, 8, ColorRGBA::WHITE)};
    for (const bool triangles : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(triangles ? "triangles: " : "quads: ") + row.name);
            ViewRenderer renderer;
            QuadCommand quadCommands[2];
            TrianglesCommand triangleCommands[2];
            // Inits the command kept from earlier frames instead of a new one, which is the point
            // of the test, and returns it as a base pointer so that one call can queue either
            // kind.
            auto init = [&](int i, const Inputs& in) -> RenderCommand* {
                if (triangles) {
                    triangleCommands[i].init(in.globalOrder, in.texture, in.state, in.blend,
                                             {&quads[i].tl, quadIndices, 4, 6}, Mat4(), 0);
                    return &triangleCommands[i];
                }
                quadCommands[i].init(in.globalOrder, in.texture, in.state, in.blend, &quads[i], 1, Mat4(), 0);
                return &quadCommands[i];
            };
            auto materialIdOf = [&](int i) {
                return triangles ? triangleCommands[i].getMaterialID() : quadCommands[i].getMaterialID();
            };
            Inputs changed = base;
            row.change(&changed);
            // The change and the way back are both tested: frame 3 fails if the command holds on
            // to the id from frame 2.
            const Inputs frames[3] = {base, changed, base};
            const uint64_t draws[3] = {1, row.changedDraws, 1};
            for (int frame = 0; frame < 3; ++frame) {
                SCOPED_TRACE(frame + 1);
                glClear(GL_COLOR_BUFFER_BIT);
                // One renderer serves three frames and its counts add up, so they are reset to
                // compare each frame on its own.
                renderer.clearDrawStats();
                renderer.addCommand(init(0, base));
                renderer.addCommand(init(1, frames[frame]));
                // What a command made for these inputs alone works out.
                QuadCommand freshQuad;
                TrianglesCommand freshTriangles;
                const Inputs& in = frames[frame];
                // The fresh commands are never queued; they serve only as the reference for the
                // material id and the skip flag, having no earlier inputs to remember.
                freshQuad.init(in.globalOrder, in.texture, in.state, in.blend, &quads[1], 1, Mat4(), 0);
                freshTriangles.init(in.globalOrder, in.texture, in.state, in.blend,
                                    {&quads[1].tl, quadIndices, 4, 6}, Mat4(), 0);
                EXPECT_EQ(materialIdOf(1),
                          triangles ? freshTriangles.getMaterialID() : freshQuad.getMaterialID());
                if (!triangles) {
                    EXPECT_EQ(quadCommands[1].isSkipBatching(), freshQuad.isSkipBatching());
                }
                renderer.render();
                EXPECT_EQ(renderer.getDrawnBatches(), draws[frame]);
                EXPECT_EQ(pixelAt(4, 4), kRed);
                EXPECT_EQ(pixelAt(20, 4), frame == 1 ? row.changedColour : kRed);
            }
        }
    }
    GLStateCache::deleteTexture(textures[0]);
    GLStateCache::deleteTexture(textures[1]);
}

// The three ways of handing vertices to GL must be interchangeable. The same two frames are drawn
// through each and the full surfaces compared; fixed spots then make sure that the common picture
// is also the right one.
TEST_F(RendererDrawTest,
       BatchesDrawnFromTheFrameArrayOrWrittenThroughMappedBuffersDrawWhatUploadedBatchesDraw) {
    // Every way into the two batches: sprite quads and a lone triangle in one triangle batch, a change of
    // material inside it, a custom command between batches, a quad command drawn in two parts, quads
    // moved by their model-view, and triangles again after quads. Two frames per path, the second moved
    // two points right, so stale vertices of the first would show.
    const uint16_t quadIndices[6] = {0, 1, 2, 3, 2, 1};
    const uint16_t lowerLeftHalf[3] = {0, 1, 3};
    GLuint blueTexture = makeTexture(kBlue);
    // Returns the surface after the second frame. Each call makes its own renderer, so the path
    // settings and buffers of one run do not reach the next.
    auto drawFrames = [&](bool fromFrame, bool mapping) {
        ViewRenderer renderer;
        EXPECT_TRUE(renderer.areBatchesDrawnFromFrameArray()) << "on by default";
        renderer.setBatchesDrawnFromFrameArray(fromFrame);
        EXPECT_EQ(renderer.areBatchesDrawnFromFrameArray(), fromFrame);
        renderer.setBatchMappingEnabled(mapping);
        EXPECT_EQ(renderer.isBatchMappingEnabled(), mapping);
        for (int frame = 0; frame < 2; ++frame) {
            // The offset is 0 in the first frame and 2 in the second. The strip from x = 0 to 2 is
            // therefore empty at the end unless vertices of the first frame were used again.
            const auto dx = float(frame * 2);
            glClear(GL_COLOR_BUFFER_BIT);
            const TexturedQuad red = makeQuad(dx, 0, 12, 12, ColorRGBA::RED);
            const TexturedQuad green = makeQuad(16 + dx, 0, 12, 12, ColorRGBA::GREEN);
            const TexturedQuad textured = makeQuad(32 + dx, 0, 12, 12, ColorRGBA::WHITE);
            const TexturedQuad last = makeQuad(48 + dx, 0, 12, 12, ColorRGBA::YELLOW);
            TrianglesCommand a, b, c, d;
            a.init(0, 0, colouredState(), BlendFunc::DISABLE, {&red.tl, quadIndices, 4, 6}, Mat4(), 0);
            b.init(0, 0, colouredState(), BlendFunc::DISABLE, {&green.tl, lowerLeftHalf, 4, 3}, Mat4(), 0);
            c.init(0, blueTexture, texturedState(), BlendFunc::DISABLE, {&textured.tl, quadIndices, 4, 6},
                   Mat4(), 0);
            d.init(0, 0, colouredState(), BlendFunc::DISABLE, {&last.tl, quadIndices, 4, 6}, Mat4(), 0);
            // More quads than a batch holds, of no area but the first and the last: one in each part.
            std::vector<TexturedQuad> many(size_t(Renderer::kQuadCapacity) + 10,
                                           makeQuad(-10, -10, 0, 0, ColorRGBA::WHITE));
            // The first quad falls into the first part and the last, at position capacity + 9,
            // into the second. If either part were lost or read from the wrong place, its square
            // at y = 20 would be missing.
            many.front() = makeQuad(dx, 20, 12, 12, ColorRGBA::YELLOW);
            many.back() = makeQuad(16 + dx, 20, 12, 12, ColorRGBA::WHITE);
            const TexturedQuad pair[2] = {makeQuad(dx, 0, 12, 12, ColorRGBA::BLUE),
                                          makeQuad(16 + dx, 0, 12, 12, ColorRGBA::RED)};
            Mat4 up;
            Mat4::createTranslation(0, 40, 0, &up);
            QuadCommand split, moved;
            split.init(0, 0, colouredState(), BlendFunc::DISABLE, many.data(), int64_t(many.size()), Mat4(),
                       0);
            moved.init(0, 0, colouredState(), BlendFunc::DISABLE, pair, 2, up, 0);
            CustomCommand custom;
            custom.init(0);
            for (RenderCommand* command :
                 std::initializer_list<RenderCommand*>{&a, &b, &c, &custom, &split, &moved, &d}) {
                renderer.addCommand(command);
            }
            renderer.render();
            // a b | c, then the split quads' two parts, the moved pair, and d.
            EXPECT_EQ(renderer.getDrawnBatches(), uint64_t(2 + 2 + 1 + 1) * uint64_t(frame + 1));
        }
        std::vector<uint32_t> image(64 * 64);
        // These are raw bytes in memory order, which on a little-endian machine puts red in the
        // lowest byte. They suit comparison with each other, but not with constants such as kRed.
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        return image;
    };
    const std::vector<uint32_t> fromFrame = drawFrames(true, true);
    const std::vector<uint32_t> mapped = drawFrames(false, true);
    // Drawn last, so this is the picture still on the surface when the spots are read below.
    const std::vector<uint32_t> uploaded = drawFrames(false, false);
    // Comparing inside EXPECT_TRUE keeps a failure to a single message, where EXPECT_EQ would
    // print the contents of both pixel vectors.
    EXPECT_TRUE(mapped == uploaded) << "the mapped and the uploaded path drew different pictures";
    EXPECT_TRUE(fromFrame == uploaded) << "the frame array and the uploaded path drew different pictures";

    // And the picture (the uploaded path's, on the surface now) is the second frame's.
    struct Spot {
        int x;
        int y;
        uint32_t colour;
    };
    // The coordinates include the second frame's shift of 2. The point (0, 6) was red in frame 1
    // and must now be empty. In the green half square, (3, 3) lies inside the triangle and (9, 9)
    // beyond its diagonal.
    const Spot spots[] = {
        {2 + 6, 6, kRed},        {0, 6, 0u},
        {16 + 2 + 3, 3, kGreen}, {16 + 2 + 9, 9, 0u},
        {32 + 2 + 6, 6, kBlue},  {48 + 2 + 6, 6, kYellow},
        {2 + 6, 26, kYellow},    {16 + 2 + 6, 26, kWhite},
        {2 + 6, 46, kBlue},      {16 + 2 + 6, 46, kRed},
    };
    for (const Spot& spot : spots) {
        EXPECT_EQ(pixelAt(spot.x, spot.y), spot.colour) << "at " << spot.x << ", " << spot.y;
    }
    GLStateCache::deleteTexture(blueTexture);
}

// Queueing must capture the state of a command, not just its address: the second init overwrites
// the same object before anything is drawn. If the renderer read the command at draw time, both
// entries would show the second model-view and the first place would stay empty.
TEST_F(RendererDrawTest, ACommandQueuedTwiceInAFrameDrawsWhereItWasEachTime) {
    // A node drawn into a render texture and then onto the screen queues its one command twice before
    // the frame is drawn, with two model-views, maybe two materials; and what is queued is drawn as it
    // was then, even when its vertices or indices change before the draw. The "two commands" row
    // batches two commands the sort put in the other order than they were queued, so the batch is
    // gathered from two places of the frame's vertices.
    const uint16_t quadIndices[6] = {0, 1, 2, 3, 2, 1};
    // The same square in another order than the quad pattern: its indices are the command's own.
    const uint16_t otherIndices[6] = {0, 1, 2, 1, 3, 2};
    GLuint textures[2] = {makeTexture(kRed), makeTexture(kGreen)};
    struct Row {
        const char* name;
        bool quadCommand;
        bool recolouredAfterQueueing;
        bool twoCommands;
        float orders[2];
        // Queued with the red texture, then with the green one.
        bool retextured;
        // Indices outside the quad pattern, all made 0 after queueing.
        bool indicesChangedAfterQueueing;
    };
    // The orders {2, 1} make the sort draw the second command first, while its vertices were
    // stored second. The rows that change data after queueing expect the old picture: red despite
    // the green vertices, and a full square despite indices that would now draw nothing.
    const Row rows[] = {
        {"a triangles command queued at two places", false, false, false, {0, 0}, false, false},
        {"a quad command queued at two places", true, false, false, {0, 0}, false, false},
        {"a triangles command recoloured after it was queued twice",
         false,
         true,
         false,
         {0, 0},
         false,
         false},
        {"two commands queued against their global order", false, false, true, {2, 1}, false, false},
        {"a triangles command queued with two textures", false, false, false, {0, 0}, true, false},
        {"a quad command queued with two textures", true, false, false, {0, 0}, true, false},
        {"a triangles command whose own indices change after queueing",
         false,
         false,
         false,
         {0, 0},
         false,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row runs through all three vertex paths, since each gathers the queued data in its
        // own way and could lose the captured state on its own.
        for (int path = 0; path < 3; ++path) {
            const bool mapping = path == 1;
            SCOPED_TRACE(path == 0 ? "frame array" : mapping ? "mapped" : "uploaded");
            ViewRenderer renderer;
            renderer.setBatchesDrawnFromFrameArray(path == 0);
            renderer.setBatchMappingEnabled(mapping);
            glClear(GL_COLOR_BUFFER_BIT);
            // White vertices let the texture colour through in the retextured rows; elsewhere the
            // red comes from the vertices.
            TexturedQuad quad = makeQuad(0, 0, 12, 12, row.retextured ? ColorRGBA::WHITE : ColorRGBA::RED);
            uint16_t indices[6];
            std::copy_n(row.indicesChangedAfterQueueing ? otherIndices : quadIndices, 6, indices);
            Mat4 modelViews[2];
            Mat4::createTranslation(20, 0, 0, &modelViews[0]);
            Mat4::createTranslation(0, 20, 0, &modelViews[1]);
            QuadCommand quadCommands[2];
            TrianglesCommand trianglesCommands[2];
            for (size_t i = 0; i < 2; ++i) {
                // Unless the row asks for two commands, both rounds use element 0, so the same
                // object is initialised and queued twice.
                const size_t used = row.twoCommands ? i : 0;
                GLProgramState* state = row.retextured ? texturedState() : colouredState();
                const GLuint texture = row.retextured ? textures[i] : 0;
                if (row.quadCommand) {
                    quadCommands[used].init(row.orders[i], texture, state, BlendFunc::DISABLE, &quad, 1,
                                            modelViews[i], 0);
                    renderer.addCommand(&quadCommands[used]);
                } else {
                    trianglesCommands[used].init(row.orders[i], texture, state, BlendFunc::DISABLE,
                                                 {&quad.tl, indices, 4, 6}, modelViews[i], 0);
                    renderer.addCommand(&trianglesCommands[used]);
                }
            }
            if (row.recolouredAfterQueueing) {
                for (TexturedVertex* v : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
                    v->colors = ColorRGBA::GREEN;
                }
            }
            if (row.indicesChangedAfterQueueing) {
                // Six equal indices make two triangles without area, so a path that read the
                // indices only at draw time would show no square at all.
                std::fill_n(indices, 6, uint16_t(0));
            }
            renderer.render();

            EXPECT_EQ(pixelAt(26, 6), kRed) << "the first place";
            EXPECT_EQ(pixelAt(6, 26), row.retextured ? kGreen : kRed) << "the second place";
            EXPECT_EQ(pixelAt(6, 6), 0u) << "nowhere else";
            // Two entries with the same material share a call even when they come from one
            // command. Different textures need a call each, though the vertex total stays at 12
            // either way.
            EXPECT_EQ(renderer.getDrawnBatches(), row.retextured ? 2u : 1u)
                << "in one batch, a draw call for each material";
            EXPECT_EQ(renderer.getDrawnVertices(), 12u);
        }
    }
    for (GLuint texture : textures) {
        GLStateCache::deleteTexture(texture);
    }
}

// Uses a bare Renderer with no initGLView. The command is dropped rather than kept for later, so
// the queue does not grow while the view is missing, and its callback does not run.
TEST_F(RendererDrawTest, BeforeTheViewExistsRenderOnlyDiscardsTheCommands) {
    Renderer renderer;
    std::vector<std::string> drawn;
    NamedCommand command("drawn", &drawn);
    command.command.init(0);
    renderer.addCommand(&command.command);
    renderer.render();
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(renderer.getRenderQueue(0).size(), 0u);
    EXPECT_EQ(renderer.getDrawnBatches(), 0u);
}

// Culling is limited to the case in which the visible area is known: the default camera is
// visiting. With a user camera or with none, everything counts as visible, because wrongly hiding
// a node is worse than drawing one too many.
TEST_F(RendererDrawTest, ChecksVisibilityOnlyForTheRunningScenesDefaultCamera) {
    FakeCameraHooks hooks;
    Renderer renderer;
    struct Row {
        const char* name;
        bool cameraVisiting;
        bool defaultCamera;
        float x;
        float y;
        float rotationDegrees;
        bool visible;
    };
    // An unturned 20-point node at x = -15 reaches to 5 and is visible; at -22 it ends at -2 and
    // is not. Turned by 45 degrees about its origin at x = -12, its centre is again at -12, but
    // one corner lies at -12 + 20 * 0.707, about 2.1, just inside the edge.
    const Row rows[] = {
        {"inside", true, true, 10, 10, 0, true},
        {"just off the left edge, still overlapping", true, true, -15, 10, 0, true},
        {"wholly off the left edge", true, true, -30, 10, 0, false},
        {"wholly above", true, true, 10, 100, 0, false},
        {"centre 12 points off the left edge", true, true, -22, 10, 0, false},
        {"the same centre turned 45 degrees: a corner reaches in", true, true, -12, 10, 45, true},
        {"far away, seen by a user camera", true, false, 5000, 5000, 0, true},
        {"far away, no camera visiting", false, false, 5000, 5000, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        hooks.cameraVisiting = row.cameraVisiting;
        hooks.visitingIsDefault = row.defaultCamera;
        // A 20 x 20 node at (x, y), turned about its origin.
        Mat4 transform;
        Mat4::createTranslation(row.x, row.y, 0, &transform);
        Mat4 rotation;
        Mat4::createRotation(Vec3(0, 0, 1), row.rotationDegrees * 3.14159265f / 180.0f, &rotation);
        // The product turns the node about its own origin first and then moves it. In the other
        // order, the position itself would swing around the view's origin.
        EXPECT_EQ(renderer.checkVisibility(transform * rotation, Size(20, 20)), row.visible);
    }
    // The hooks are installed globally, so the current pointer is kept and put back, leaving the
    // installation as it was before the check without hooks.
    RendererCameraHooks* installed = RendererCameraHooks::get();
    RendererCameraHooks::install(nullptr);
    EXPECT_TRUE(renderer.checkVisibility(Mat4(), Size(1, 1))) << "no hooks: nothing is culled";
    RendererCameraHooks::install(installed);
}

} // namespace tessel::test
